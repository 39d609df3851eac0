// `vorn list fetch` against the loopback servers: what it prints, and that failures exit 1 with a message.
#include "loopbackserver.h"
#include "qtprint.h"
#include "tinydisk.h"

#include "launcherlist/serverlistfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

using namespace vorn;

namespace {

// Outcome of one child process: its exit code, or -1 when it did not exit normally, and its
// standard output and error as text.
struct Result {
    int code;
    QString out, err;
};

// Runs the built executable with `args` and waits up to a minute for it to finish.
Result vorn(const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A two-second stall limit lets the /stall item end with its expected failure within the
    // test's wait.
    env.insert(QStringLiteral("VORN_DOWNLOAD_STALL_SECONDS"), QStringLiteral("2"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VORN_EXE), args);
    p.waitForFinished(60000);
    // A crash yields -1, which no real exit code can equal, so the checks on 0, 1 and 2 below fail
    // visibly.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()), QString::fromLocal8Bit(p.readAllStandardError())};
}

// Items are chosen by their 1-based position in the list: 1 is HTTP with the right digest, 2 is
// FTP with no code, 3 is a 404, 4 stalls, 5 carries a code that differs, and 6 does not exist.
TEST(ListFetch, DownloadsOverHttpAndFtpAndFailsCleanly)
{
    QTemporaryDir served, out;
    LoopbackServer http("http", served.path());
    LoopbackServer ftp("ftp", served.path());
    ASSERT_TRUE(http.running() && ftp.running());
    // Its length, 123456, is what the tool must print after "size:".
    const QByteArray body(123456, 'p');
    {
        QFile f(served.filePath(QStringLiteral("patch.bin")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    // Upper-case hex, the form the tool prints after "md5:" and compares a code against.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex().toUpper());

    TServerInfo info;
    // Every item names the same file, patch.bin; an empty `code` is printed as "not set".
    const auto add = [&](const QString &url, TupDownKind kind, const QString &code) {
        TUpdateItem *i = info.updateItems()->add();
        i->setUrl(url);
        i->setDownKind(kind);
        i->setFileName(QStringLiteral("patch.bin"));
        i->setCode(code);
    };
    add(http.url(QStringLiteral("/patch.bin")), TupDownKind::dkHttp, md5);
    add(ftp.url(QStringLiteral("/patch.bin")), TupDownKind::dkFtp, QString());
    add(http.url(QStringLiteral("/status/404")), TupDownKind::dkHttp, QString());
    add(http.url(QStringLiteral("/stall")), TupDownKind::dkHttp, QString());
    add(http.url(QStringLiteral("/patch.bin")), TupDownKind::dkHttp,
        QStringLiteral("00000000000000000000000000000000"));
    const QString list = out.filePath(QStringLiteral("list.txt"));
    // The list is written once and read by every run below.
    saveListFile(info, list);

    const QString saved = out.filePath(QStringLiteral("saved.bin"));
    Result r = vorn({QStringLiteral("list"), QStringLiteral("fetch"), list, QStringLiteral("--item"),
                     QStringLiteral("1"), QStringLiteral("-o"), saved});
    // Item 1 with -o prints the address, size, digest, the code verdict and the saved path, in
    // that order.
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("address: %1\nsize: 123456\nmd5: %2\ncode: matches\nsaved: %3\n")
                         .arg(http.url(QStringLiteral("/patch.bin")), md5, saved));
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), body);

    // Without -o the download is checked and described but kept nowhere, so no "saved:" line
    // appears.
    r = vorn({QStringLiteral("list"), QStringLiteral("fetch"), list, QStringLiteral("--item"), QStringLiteral("2")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("md5: ") + md5 + QStringLiteral("\ncode: not set\n")))
        << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("saved:")));

    struct Failure {
        const char *item;
        const char *message;
    };
    // Each failure must exit 1, name its cause on standard error and leave no file at the -o path.
    const Failure failures[] = {{"3", "HTTP 404"}, {"4", "超时"}, {"5", "不符"}, {"6", "there is no item 6"}};
    for (const Failure &x : failures) {
        SCOPED_TRACE(x.item);
        r = vorn({QStringLiteral("list"), QStringLiteral("fetch"), list, QStringLiteral("--item"),
                  QLatin1String(x.item), QStringLiteral("-o"), out.filePath(QStringLiteral("failed.bin"))});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(x.message))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(out.filePath(QStringLiteral("failed.bin"))));
    }
    // A mismatch still says what arrived.
    r = vorn({QStringLiteral("list"), QStringLiteral("fetch"), list, QStringLiteral("--item"), QStringLiteral("5")});
    EXPECT_TRUE(r.out.contains(QStringLiteral("md5: %1\ncode: differs (00000000000000000000000000000000)").arg(md5)))
        << r.out.toStdString();
    // Item 0 lies outside the 1-based range and exits 2, apart from the download failures' 1.
    r = vorn({QStringLiteral("list"), QStringLiteral("fetch"), list, QStringLiteral("--item"), QStringLiteral("0")});
    EXPECT_EQ(r.code, 2);
}

// Runs a shell script in `folder` with $VORN set, for names that are bytes rather than text; TMPDIR is
// `temp` when given.
Result shell(const QString &folder, const QByteArray &script, const QString &temp = {})
{
    // The script is Latin-1, and names are built inside it with printf escapes, so the command
    // line stays ASCII.
    QProcess p;
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VORN"), QStringLiteral(VORN_EXE));
    env.insert(QStringLiteral("VORN_DOWNLOAD_STALL_SECONDS"), QStringLiteral("2"));
    if (!temp.isEmpty())
        env.insert(QStringLiteral("TMPDIR"), temp);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(script)});
    p.waitForFinished(60000);
    // Latin-1 maps each output byte to one character, so `toLatin1()` gives back the exact bytes
    // of a non-UTF-8 name.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLatin1(p.readAllStandardOutput()),
            QString::fromLatin1(p.readAllStandardError())};
}

// Everything in `folder`, hidden files included.
QStringList entries(const QString &folder)
{
    // Sorted by name, with hidden entries, so a leftover ".name.vorn-tmp-…" file shows up, and
    // ahead of "list.txt".
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
}

// Starts `vorn list fetch LIST --item N [-o OUT]` and kills it (SIGKILL) once `appeared` holds.
void killWhen(const QStringList &args, const QString &temp, const std::function<bool()> &appeared)
{
    // Unlike `vorn()`, this sets no two-second stall limit, and only TMPDIR is changed.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), temp);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VORN_EXE), args);
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms for at most 20 seconds; if the condition never holds, the check below
    // fails and the process is killed anyway.
    while (!appeared() && waited.elapsed() < 20000)
        QThread::msleep(20);
    EXPECT_TRUE(appeared());
    p.kill();
    p.waitForFinished();
}

// Serves a 123456-byte patch.bin and writes a list of three HTTP items, with no codes: 1 is
// /patch.bin, 2 is /stall and 3 is /big.
class ListFetchFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(http.running());
        QFile f(served.filePath(QStringLiteral("patch.bin")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
        f.close();
        TServerInfo info;
        for (const char *path : {"/patch.bin", "/stall", "/big"}) {
            TUpdateItem *i = info.updateItems()->add();
            i->setUrl(http.url(QString::fromLatin1(path)));
            i->setDownKind(TupDownKind::dkHttp);
            i->setFileName(QStringLiteral("patch.bin"));
        }
        saveListFile(info, out.filePath(QStringLiteral("list.txt")));
    }

    const QByteArray body = QByteArray(123456, 'p');
    QTemporaryDir served, out, temp;
    // Members are built in declaration order, so `served` exists before `http` reads its path;
    // `http` must stay declared after it.
    LoopbackServer http{"http", served.path()};
};

TEST_F(ListFetchFiles, AnyLegalNameIsSavedAndPrintedAsItsBytes)
{
    struct Case {
        const char *what;
        QByteArray name;
    } cases[] = {
        {"not UTF-8", "out-\xff.bin"},
        {"250 bytes", QByteArray(246, 'n') + ".bin"},
        {"255 bytes", QByteArray(251, 'n') + ".bin"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The shell makes the name: QProcess would pass an argument as UTF-8 text.
        QByteArray octal;
        // Each byte becomes a printf octal escape; the `uchar` cast keeps 0xff as "\377" instead
        // of a negative number.
        for (const char ch : c.name)
            octal += "\\" + QByteArray::number(uchar(ch), 8);
        const QByteArray script = "\"$VORN\" list fetch list.txt --item 1 -o \"$(printf '" + octal + "')\"";
        const Result r = shell(out.path(), script, temp.path());
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        // The printed path must be the name's raw bytes, not text re-encoded from them.
        EXPECT_TRUE(r.out.toLatin1().contains("\nsaved: " + c.name + "\n")) << r.out.toStdString();
        // `md5sum` prints lower-case hex first, so the first 32 characters are compared with the
        // lower-case digest of the body.
        EXPECT_EQ(shell(out.path(), "cat \"$(printf '" + octal + "')\" | md5sum").out.left(32),
                  QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Md5).toHex()));
        shell(out.path(), "rm -f \"$(printf '" + octal + "')\"");
        // Once the saved file is removed, only list.txt remains: the save left no partial file
        // beside it.
        EXPECT_EQ(entries(out.path()), QStringList{QStringLiteral("list.txt")});
    }
    // TMPDIR pointed here for every run, and nothing may remain in it.
    EXPECT_TRUE(entries(temp.path()).isEmpty()) << entries(temp.path()).join(u' ').toStdString();
}

TEST_F(ListFetchFiles, KilledDownloadsLeaveNothingTheNextRunKeeps)
{
    const QString list = out.filePath(QStringLiteral("list.txt"));
    // Without -o: the download sits in the process's own temporary folder, which the next run removes.
    killWhen({QStringLiteral("list"), QStringLiteral("fetch"), list, QStringLiteral("--item"), QStringLiteral("2")},
             temp.path(), [&] { return !entries(temp.path()).isEmpty(); });
    // A later, successful run must clear what the killed one left in the temporary folder.
    EXPECT_EQ(shell(out.path(), "\"$VORN\" list fetch list.txt --item 1", temp.path()).code, 0);
    EXPECT_TRUE(entries(temp.path()).isEmpty()) << entries(temp.path()).join(u' ').toStdString();

    // With -o: the partial file beside the target goes at the next save of any file in that folder.
    const QString target = out.filePath(QStringLiteral("s.bin"));
    killWhen({QStringLiteral("list"), QStringLiteral("fetch"), list, QStringLiteral("--item"), QStringLiteral("2"),
              QStringLiteral("-o"), target},
             temp.path(), [&] { return entries(out.path()).size() > 1; });
    ASSERT_EQ(entries(out.path()).size(), 2);
    // The partial file is hidden and named after the target; as a dot name it sorts first.
    EXPECT_TRUE(entries(out.path()).first().startsWith(QStringLiteral(".s.bin.vorn-tmp-")));
    // Saving any other file into the same folder must remove the stale partial file.
    EXPECT_EQ(shell(out.path(), "\"$VORN\" list new -o other.txt").code, 0);
    EXPECT_EQ(entries(out.path()), (QStringList{QStringLiteral("list.txt"), QStringLiteral("other.txt")}));
}

TEST_F(ListFetchFiles, AFullDiskIsNamedAndTheOldFileStays)
{
    TinyDisk disk;
    // The test needs its own small, full filesystem; without the mount it is skipped rather than
    // failed.
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const QString target = disk.filePath(QStringLiteral("patch.bin"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // With the disk full, even the 123456-byte item cannot be written.
    ASSERT_TRUE(disk.fill());
    const Result r = vorn({QStringLiteral("list"), QStringLiteral("fetch"), out.filePath(QStringLiteral("list.txt")),
                           QStringLiteral("--item"), QStringLiteral("1"), QStringLiteral("-o"), target});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("no space left on the device"))) << r.err.toStdString();
    // Item 3 is 10 MB: the disk refuses a block while the transfer still runs, which stops it.
    const Result big = vorn({QStringLiteral("list"), QStringLiteral("fetch"), out.filePath(QStringLiteral("list.txt")),
                             QStringLiteral("--item"), QStringLiteral("3"), QStringLiteral("-o"), target});
    EXPECT_EQ(big.code, 1);
    EXPECT_TRUE(big.err.contains(QStringLiteral("no space left on the device"))) << big.err.toStdString();
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A failed fetch must not replace or truncate the existing target.
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    // Besides the filler and the old file, no partial download may remain on the full disk.
    EXPECT_EQ(entries(disk.path()), (QStringList{QStringLiteral("filler"), QStringLiteral("patch.bin")}));
}

} // namespace
