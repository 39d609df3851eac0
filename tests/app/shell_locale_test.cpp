// The desktop program speaks Chinese whatever the system language: the probe starts the program's
// application object under each LANG (and an LC_ALL that overrides it) and reports the locale, Qt's system
// locale (which dates the file dialog's files), a text of Qt's file dialog and the kind it gives folders.
#include <QMap>
#include <QProcess>
#include <gtest/gtest.h>

TEST(ChineseLocale, WhateverTheSystemLanguage)
{
    const QStringList environments[] = {
        {QStringLiteral("LANG=C.UTF-8")},
        {QStringLiteral("LANG=en_US.UTF-8")},
        {QStringLiteral("LANG=de_DE.UTF-8"), QStringLiteral("LC_ALL=en_GB.UTF-8")},
        {},
    };
    for (const QStringList &environment : environments) {
        SCOPED_TRACE(environment.join(u' ').toStdString());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"LANG", "LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_TIME", "LC_NUMERIC"})
            env.remove(QString::fromLatin1(name));
        for (const QString &e : environment)
            env.insert(e.section(u'=', 0, 0), e.section(u'=', 1));
        QProcess probe;
        probe.setProcessEnvironment(env);
        probe.start(QStringLiteral(VORN_LOCALE_PROBE), {});
        ASSERT_TRUE(probe.waitForFinished(60000));
        ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
        QMap<QString, QString> facts;
        for (const QString &line : QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            facts.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
        EXPECT_EQ(facts.value(QStringLiteral("default")), QStringLiteral("zh_CN"));
        EXPECT_EQ(facts.value(QStringLiteral("system")), QStringLiteral("zh_CN"));
        EXPECT_TRUE(facts.value(QStringLiteral("systemDate")).contains(QStringLiteral("3月")))
            << facts.value(QStringLiteral("systemDate")).toStdString();
        // Qt's translation is loaded (Debian's qt6-translations-l10n), and the kind of a folder is ours.
        EXPECT_EQ(facts.value(QStringLiteral("qtText")), QStringLiteral("查找范围："));
        EXPECT_EQ(facts.value(QStringLiteral("folderKind")), QStringLiteral("文件夹"));
        // The environment the program hands on to what it starts is the user's.
        const QString lcAll = environment.filter(QStringLiteral("LC_ALL=")).value(0).section(u'=', 1);
        EXPECT_EQ(facts.value(QStringLiteral("LC_ALL")), lcAll.isEmpty() ? QStringLiteral("(unset)") : lcAll);
    }
}
