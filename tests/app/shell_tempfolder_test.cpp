// The default skin the desktop program opens lives in a folder of the process's own, which goes with the
// program however it ends by a signal, and which a later start removes when a crash left it behind.
#include "platform/processtempfolder.h"

#include "qtprint.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

struct Program {
    QTemporaryDir home; // runtime, settings and temporary folders of the started program
    QProcess process;

    QString temp() const { return home.filePath(QStringLiteral("tmp")); }
    QString folderOf(qint64 pid) const
    {
        return QDir(temp()).filePath(vorn::ProcessTempFolder::namePrefix() + QString::number(pid));
    }

    // Starts vornbuilder and waits until its default skin file is there.
    bool start()
    {
        QDir(home.path()).mkpath(QStringLiteral("tmp"));
        QDir(home.path()).mkpath(QStringLiteral("runtime"));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temp());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VORNBUILDER_EXE), {});
        if (!process.waitForStarted(10000))
            return false;
        const QString skin = QDir(folderOf(process.processId())).filePath(QStringLiteral("default.vornskin"));
        QDeadlineTimer deadline(20000);
        while (!QFile::exists(skin) && !deadline.hasExpired())
            QTest::qWait(20);
        return QFile::exists(skin);
    }
};

qint64 endedProcessId()
{
    QProcess p;
    p.start(QStringLiteral("/bin/true"), {});
    p.waitForStarted();
    const qint64 pid = p.processId();
    p.waitForFinished();
    return pid;
}

} // namespace

TEST(DefaultSkinFolder, GoesWithTheProgramOnEachEndingSignal)
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        Program program;
        ASSERT_TRUE(program.start());
        const QString folder = program.folderOf(program.process.processId());
        ASSERT_EQ(::kill(pid_t(program.process.processId()), signal), 0);
        EXPECT_TRUE(program.process.waitForFinished(20000));
        EXPECT_EQ(program.process.exitStatus(), QProcess::CrashExit); // ended by the signal, as before
        EXPECT_FALSE(QFileInfo::exists(folder));
        EXPECT_EQ(QDir(program.temp()).entryList({QStringLiteral("vorn-*")}, QDir::AllEntries | QDir::Hidden),
                  QStringList());
    }
}

TEST(DefaultSkinFolder, FoldersOfEndedProcessesAreRemovedAtStart)
{
    Program program;
    QDir(program.home.path()).mkpath(QStringLiteral("tmp"));
    const QDir temp(program.temp());
    const QString prefix = vorn::ProcessTempFolder::namePrefix();
    struct Left {
        QString name;
        bool removed;
    } left[] = {
        {prefix + QString::number(endedProcessId()), true},
        {prefix + QString::number(::getpid()), false},                              // this test is still running
        {QStringLiteral("vorn-99999-") + QString::number(endedProcessId()), false}, // another user's
        {prefix + QStringLiteral("notanumber"), false},
    };
    for (const Left &l : left) {
        ASSERT_TRUE(temp.mkpath(l.name));
        QFile f(temp.filePath(l.name + QStringLiteral("/default.vornskin")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(program.start());
    for (const Left &l : left)
        EXPECT_EQ(temp.exists(l.name), !l.removed) << l.name.toStdString();
    ::kill(pid_t(program.process.processId()), SIGTERM);
    program.process.waitForFinished(20000);
}
