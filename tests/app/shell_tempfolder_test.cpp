// A start of the desktop program writes nothing to disk: the default skin it opens comes from memory, and the
// temporary folder stays as it was, except that folders crashed runs left behind go.
#include "platform/processtempfolder.h"

#include "qtprint.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

struct Program {
    QTemporaryDir home; // runtime, settings and temporary folders of the started program
    QProcess process;

    QString temp() const { return home.filePath(QStringLiteral("tmp")); }

    // Runs vornbuilder until its first window is up (VORN_QUIT_WHEN_SHOWN) and returns its exit code, -1
    // when it did not end by itself.
    int run()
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
        env.insert(QStringLiteral("VORN_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(VORNBUILDER_EXE), {});
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Every file and folder under `folder`, relative to it.
    static QStringList entries(const QString &folder)
    {
        QStringList out;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(folder).relativeFilePath(it.next());
        out.sort();
        return out;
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

// Seconds and nanoseconds of a folder's last change; a file made there and removed again changes it too.
std::pair<qint64, long> changedAt(const QString &folder)
{
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return {-1, 0};
    return {qint64(st.st_mtim.tv_sec), st.st_mtim.tv_nsec};
}

TEST(DesktopStart, WritesNothingToTheTemporaryOrSettingsFolders)
{
    Program program;
    const QStringList folders = {program.home.path(), program.temp(), program.home.filePath(QStringLiteral("config"))};
    // The runtime folder is left out: the single-instance lock and socket belong there.
    for (const char *name : {"runtime", "tmp", "config"})
        ASSERT_TRUE(QDir(program.home.path()).mkpath(QString::fromLatin1(name)));
    for (const QString &folder : folders) {
        const timeval past[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimes(QFile::encodeName(folder).constData(), past), 0);
    }
    ASSERT_EQ(program.run(), 0) << program.process.readAllStandardError().toStdString();
    for (const QString &folder : folders)
        EXPECT_EQ(changedAt(folder), std::make_pair(qint64(1000000000), 0L)) << folder.toStdString();
    EXPECT_EQ(Program::entries(program.temp()), QStringList());
    EXPECT_EQ(Program::entries(program.home.filePath(QStringLiteral("config"))), QStringList());
}

TEST(DesktopStart, FoldersOfEndedProcessesAreRemoved)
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
    ASSERT_EQ(program.run(), 0);
    for (const Left &l : left)
        EXPECT_EQ(temp.exists(l.name), !l.removed) << l.name.toStdString();
}
