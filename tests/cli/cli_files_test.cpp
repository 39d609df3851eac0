// What the `vorn` commands do with the files they are given: outputs that are not regular files, outputs
// that are inputs, standard output, temporaries left by killed saves, long names, a full disk, and inputs
// that are devices, FIFOs, folders, damaged text or names that are not UTF-8.
#include "launcherlist/serverlistfile.h"
#include "platform/atomicfile.h"
#include "skin/skinfile.h"

#include "qtprint.h"
#include "tinydisk.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Outcome of one vorn run. code is the exit code. It is -1 when the process did not end normally,
// for instance after a crash or a kill, and -2 when vorn() gave up after the timeout. out and err
// hold everything the process wrote to standard output and standard error.
struct Result {
    int code;
    QByteArray out, err;
};

// Each case gets its own temporary folder, filled by SetUp. vorn() and shell() start the program
// with that folder as the working directory, so the relative names the cases pass, such as
// s.vornskin, opt.txt, fifo or folder, all resolve inside it.
class CliFiles : public ::testing::Test {
protected:
    // The steps depend on each other: the skin must exist before it is dumped, opt.json before it
    // is encoded, and list.txt before it is decoded. An ASSERT that fails here stops the case
    // before its body runs.
    void SetUp() override
    {
        // Without a valid folder every path built from dir below would point nowhere.
        ASSERT_TRUE(dir.isValid());
        // These variables would change what vorn does. vorn() copies the test process's
        // environment at each run, so clearing them here gives every run the same defaults.
        for (const char *v : {"VORN_KEY_SKIN", "VORN_KEY_DES", "VORN_ANSI_CODEPAGE", "VORN_LAUNCHER_TEMPLATE"})
            qunsetenv(v);
        // s.vornskin is the skin input of most commands below.
        ASSERT_EQ(vorn({"skin", "default", "-o", "s.vornskin"}).code, 0);
        // The options carry a channel, an extension, a list address, a signing key and a game
        // name. opt.txt, their encoded form, is what build takes with --opt.
        write("opt.json", R"({"channel": 7, "extension": 2, "gamelsturl": "http://l.example/%s.txt",)"
                          R"( "signkey": "k", "gamename": "g"})");
        ASSERT_EQ(vorn({"opt", "encode", "opt.json", "-o", "opt.txt"}).code, 0);
        // The first dump only checks that the command succeeds. The second one below keeps its
        // standard output as s.txt, the text that pack reads and that later dumps are compared
        // against.
        ASSERT_EQ(vorn({"skin", "dump", "s.vornskin"}).code, 0);
        write("s.txt", vorn({"skin", "dump", "s.vornskin"}).out);
        // list.xml is the decoded form of a new, empty list. Cases that decode a list compare
        // their output with it.
        ASSERT_EQ(vorn({"list", "new", "-o", "list.txt"}).code, 0);
        write("list.xml", vorn({"list", "decode", "list.txt"}).out);
        // A list whose one update item no server answers: enough to see where a download would go.
        vorn::TServerInfo info;
        vorn::TUpdateItem *item = info.updateItems()->add();
        item->setUrl(QStringLiteral("http://127.0.0.1:1/patch.bin"));
        item->setDownKind(vorn::TupDownKind::dkHttp);
        item->setFileName(QStringLiteral("patch.bin"));
        // The list is saved straight from the test, so fetch.txt exists before any vorn run. Its
        // single item is the one that "--item 1" in kWriters names.
        vorn::saveListFile(info, dir.filePath(QStringLiteral("fetch.txt")));
        QDir(dir.path()).mkdir(QStringLiteral("folder"));
        // Nothing ever opens this FIFO for writing, so a command that opened it for reading would
        // block. The timeout in vorn() turns such a hang into a failed case.
        ASSERT_EQ(::mkfifo(path("fifo").constData(), 0600), 0);
        // A socket file: bound and left behind, as a crashed server leaves it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray socketPath = path("socket");
        // sun_path must also hold the terminating zero. address was zero-initialised, so copying
        // the path leaves a zero after it only when the path is strictly shorter than the field. A
        // long temporary path fails here instead of being cut off.
        ASSERT_LT(size_t(socketPath.size()), sizeof address.sun_path);
        std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        // bind creates the socket node on disk. Closing fd leaves that node in place, so "socket"
        // stays a file of type S_IFSOCK that nothing listens on.
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    }

    // `env` holds "NAME=VALUE" to set and "-NAME" to remove.
    Result vorn(const QStringList &args, const QByteArray &input = {}, const QStringList &env = {})
    {
        // The flow is: copy the current environment, apply the edits, start the program, write the
        // input, close the write channel, then wait up to 60 s.
        QProcess p;
        p.setWorkingDirectory(dir.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // For "A=b=c" the name is the text before the first '=', and section(u'=', 1) takes
        // everything after it, so A is set to "b=c".
        for (const QString &e : env)
            if (e.startsWith(u'-'))
                environment.remove(e.mid(1));
            else
                environment.insert(e.section(u'=', 0, 0), e.section(u'=', 1));
        p.setProcessEnvironment(environment);
        p.start(QStringLiteral(VORN_EXE), args);
        // The input is written even when it is empty. Closing the channel afterwards gives a
        // command that reads "-" an end of input instead of a wait.
        p.write(input);
        p.closeWriteChannel();
        // On timeout waitForFinished only returns false. The state check below is what tells a
        // hang apart from a finished run.
        p.waitForFinished(60000);
        if (p.state() != QProcess::NotRunning) {
            p.kill(); // a command that hangs fails the case instead of the whole run
            p.waitForFinished();
            return {-2, {}, "still running after 60 s"};
        }
        // exitCode means something only after a normal exit, so a crash is reported as -1.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                p.readAllStandardError()};
    }

    // Runs vorn through the shell, for file names that are bytes rather than text.
    Result shell(const QByteArray &script)
    {
        // The scripts refer to the program as "$VORN", so they can quote it next to names that
        // printf builds inside the shell.
        QProcess p;
        p.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VORN"), QStringLiteral(VORN_EXE));
        p.setProcessEnvironment(env);
        // The scripts themselves are plain ASCII. Bytes that are not UTF-8 are produced by printf
        // escapes inside the shell, so they never pass through a QString.
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(script)});
        p.waitForFinished(60000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                p.readAllStandardError()};
    }

    // The file's name as bytes, which need not be UTF-8.
    QByteArray path(const char *name) const { return QFile::encodeName(dir.path()) + '/' + name; }
    // A failed ASSERT inside this void helper only returns from the helper. The calling case goes
    // on, already marked as failed.
    void write(const char *name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // An empty file and a file that cannot be opened both give an empty array, so a missing input
    // compares equal to an empty one.
    QByteArray read(const char *name) const
    {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // lstat does not follow links, so a link reports S_IFLNK and a dangling link is seen at all.
    // Masking with S_IFMT keeps only the type bits, which compare directly with S_IFIFO or
    // S_IFREG. The result is 0 when the name does not exist.
    mode_t type(const char *name) const
    {
        struct stat st;
        return ::lstat(path(name).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
    }

    // QTemporaryDir removes the folder and everything in it when the fixture is destroyed.
    QTemporaryDir dir;
};

// Every command that writes a file, with its arguments before "-o" (render only where vorn can draw).
const QList<QStringList> kWriters = {
    {"skin", "pack", "s.txt"},
    {"skin", "default"},
    {"opt", "encode", "opt.json"},
    {"list", "encode", "list.xml"},
    {"list", "new"},
    {"build", "s.vornskin", "--opt", "opt.txt"},
    {"list", "fetch", "fetch.txt", "--item", "1"},
#if VORN_TEST_RENDER
    {"skin", "render", "s.vornskin"},
#endif
};

} // namespace

// Each writer is run against each target that is not a regular file. Each run must exit with 1,
// name the kind of file in its message, and leave the node's type unchanged.
TEST_F(CliFiles, OnlyARegularFileIsEverReplaced)
{
    struct Target {
        const char *name;
        mode_t type;
        const char *message;
    };
    // The dangling link points into a folder that does not exist, so not even its target could be
    // created. With 8 writers (render built) and 5 targets (device made), the loop below runs 40
    // commands.
    std::vector<Target> targets = {
        {"fifo", S_IFIFO, "is a FIFO"},
        {"socket", S_IFSOCK, "is a socket"},
        {"folder", S_IFDIR, "is a directory"},
        {"dangling", S_IFLNK, "symbolic link to a file that cannot be reached"},
    };
    ASSERT_EQ(::symlink("nowhere/x", path("dangling").constData()), 0);
    // A character device, where the test may make one (root outside a container).
    if (::mknod(path("null").constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        targets.push_back({"null", S_IFCHR, "is a character device"});
    for (const QStringList &writer : kWriters)
        for (const Target &t : targets) {
            SCOPED_TRACE(writer.join(u' ').toStdString() + " -o " + t.name);
            // Adding the two lists puts "-o NAME" after the writer's own arguments.
            const Result r = vorn(writer + QStringList{"-o", QString::fromLatin1(t.name)});
            EXPECT_EQ(r.code, 1) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(t.message)) << r.err.toStdString();
            // A writer that renamed a regular file over the target would change this type even if
            // it printed the right message.
            EXPECT_EQ(type(t.name), t.type);
        }
    // A symbolic link to a regular file stays a link; the file it points to is replaced.
    ASSERT_EQ(::symlink("list.txt", path("link").constData()), 0);
    // The link points to list.txt, a regular file, so the write succeeds. The check below shows
    // that the link itself was not swapped for a regular file.
    EXPECT_EQ(vorn({"list", "new", "-o", "link"}).code, 0);
    EXPECT_EQ(type("link"), mode_t(S_IFLNK));
}

// "-" as an output must send the bytes to standard output and must never create a file named "-"
// in the folder.
TEST_F(CliFiles, StreamOutputsGoToStandardOutput)
{
    const QList<QStringList> cases = {
        {"skin", "default", "-o", "-"},
        {"list", "new", "-o", "-"},
        {"opt", "encode", "opt.json", "-o", "-"},
#if VORN_TEST_RENDER
        {"skin", "render", "s.vornskin", "-o", "-"},
#endif
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const Result r = vorn(args);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_FALSE(r.out.isEmpty());
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("-"))));
    }
    // What went to standard output reads back like the file would.
    write("from-stdout.vornskin", vorn({"skin", "pack", "s.txt", "-o", "-"}).out);
    EXPECT_EQ(vorn({"skin", "dump", "from-stdout.vornskin"}).out, read("s.txt"));
    write("from-stdout.txt", vorn({"list", "new", "-o", "-"}).out);
    EXPECT_EQ(vorn({"list", "decode", "from-stdout.txt"}).out, read("list.xml"));
    // A launcher is written with seeks: it has no stream form.
    const Result build = vorn({"build", "s.vornskin", "--opt", "opt.txt", "-o", "-"});
    // Exit code 2 marks a refused combination of arguments, as in the usage errors, apart from the
    // 1 that file errors give.
    EXPECT_EQ(build.code, 2);
    EXPECT_TRUE(build.err.contains("standard output")) << build.err.toStdString();
}

// Each case names an input as the output. The input may be reached by its own name, through a
// link, with "./" in front, or without appearing on the command line at all.
TEST_F(CliFiles, AnOutputThatIsAnInputIsRefused)
{
    ASSERT_EQ(::symlink("s.txt", path("text-link").constData()), 0);
    // Two files whose names differ only in letter case, so "-o ICON.ico" tests the exact name the
    // build reads on its own, not icon.ico.
    write("icon.ico", QByteArray("\0\0\1\0", 4));
    write("ICON.ico", QByteArray("\0\0\1\0", 4));
    struct Case {
        QStringList args;
        const char *input;
        QStringList env = {};
    } cases[] =
    { {{"skin", "pack", "s.txt", "-o", "s.txt"}, "s.txt"},
      {{"skin", "pack", "s.txt", "-o", "text-link"}, "s.txt"},
#if VORN_TEST_RENDER
      {{"skin", "render", "s.vornskin", "-o", "s.vornskin"}, "s.vornskin"},
#endif
      {{"opt", "encode", "opt.json", "-o", "opt.json"}, "opt.json"},
      {{"list", "encode", "list.xml", "-o", "./list.xml"}, "list.xml"},
      {{"build", "s.vornskin", "--opt", "opt.txt", "-o", "s.vornskin"}, "s.vornskin"},
      {{"build", "s.vornskin", "--opt", "opt.txt", "-o", "opt.txt"}, "opt.txt"},
      {{"build", "s.vornskin", "--opt", "opt.txt", "--icon", "icon.ico", "-o", "icon.ico"}, "icon.ico"},
      {{"build", "s.vornskin", "--opt", "opt.txt", "--template", "list.txt", "-o", "list.txt"}, "list.txt"},
      {{"list", "fetch", "fetch.txt", "--item", "1", "-o", "fetch.txt"}, "fetch.txt"},
      // Inputs the build reads without being named: ICON.ico here, the template of the environment.
      {{"build", "s.vornskin", "--opt", "opt.txt", "-o", "ICON.ico"}, "ICON.ico"},
      {{"build", "s.vornskin", "--opt", "opt.txt", "-o", "list.txt"}, "list.txt", {"VORN_LAUNCHER_TEMPLATE=list.txt"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        // The input's bytes are kept before the run. After the refusal they must be identical,
        // which catches a command that truncated the input before it noticed the clash.
        const QByteArray before = read(c.input);
        const Result r = vorn(c.args, {}, c.env);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains("is the input")) << r.err.toStdString();
        EXPECT_EQ(read(c.input), before);
    }
}

TEST_F(CliFiles, TemporariesOfEndedRunsGoAtTheNextSaveInTheirFolder)
{
    // For out.txt the prefix is a dot, the name, then ".vorn-tmp-". The names below add the
    // writer's process id, a '-' and six characters, or just six characters in the older form.
    const QString prefix = vorn::AtomicFile::temporaryPrefix(dir.filePath(QStringLiteral("out.txt")));
    EXPECT_EQ(prefix, QStringLiteral(".out.txt.vorn-tmp-"));
    // A process that has ended, and one that runs (this test).
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const QString dead = QString::number(ended) + u'-';
    const QString live = QString::number(::getpid()) + u'-';
    // Twice kStaleSeconds in the past is stale beyond any doubt, whatever margin the check uses.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-2 * vorn::AtomicFile::kStaleSeconds);
    struct Leftover {
        QString name;
        bool old;
        bool removed;
    } leftovers[] = {
        {prefix + dead + QStringLiteral("AAAAAA"), false, true}, // its writer was killed
        {QStringLiteral(".other.txt.vorn-tmp-") + dead + QStringLiteral("BBBBBB"), false, true}, // any target
        {prefix + live + QStringLiteral("CCCCCC"), false, false},                                // a save still running
        {prefix + live + QStringLiteral("DDDDDD"), true, true}, // an hour unwritten: the id was reused
        {prefix + QStringLiteral("EEEEEE"), true, true},        // the older form, after an hour
        {prefix + QStringLiteral("FFFFFF"), false, false},
        {QStringLiteral(".other.txt.vorn-tmp-GGGGGG"), true, false},
        {prefix + dead + QStringLiteral("HHHHHHH"), false, false}, // not a name the writer makes
        {prefix + QStringLiteral("x") + dead + QStringLiteral("IIIIII"), false, false},
    };
    for (const Leftover &l : leftovers) {
        QFile f(dir.filePath(l.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("complete data of a killed save");
        // flush writes the data now, so closing the file later does not move the modification time
        // set below.
        f.flush();
        if (l.old) {
            ASSERT_TRUE(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
    }
    // A single save into out.txt is what triggers the clean-up of the whole folder.
    ASSERT_EQ(vorn({"list", "new", "-o", "out.txt"}).code, 0);
    for (const Leftover &l : leftovers) {
        EXPECT_EQ(QFile::exists(dir.filePath(l.name)), !l.removed) << l.name.toStdString();
    }
    // A successful save leaves no temporary of its own.
    QStringList kept;
    // The expected listing is exactly the kept names, sorted. Any temporary the save itself left
    // behind would show up as an extra entry.
    for (const Leftover &l : leftovers)
        if (!l.removed)
            kept << l.name;
    kept.sort();
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral(".*vorn-tmp-*")}, QDir::Files | QDir::Hidden, QDir::Name),
              kept);
}

TEST_F(CliFiles, LongestLegalNamesAreWritten)
{
    // The temporary beside the output adds to the name; it is shortened, the output's name never.
    for (const int length : {240, 255}) {
        // The name is length - 4 copies of 'n' plus ".out", all ASCII. For 255 that is 251 + 4 =
        // 255 bytes, so its temporary would need a longer name unless it is shortened.
        const QString name = QString(length - 4, u'n') + QStringLiteral(".out");
        for (const QStringList &writer : kWriters) {
            if (writer.contains(QStringLiteral("fetch")))
                continue; // needs a server: see the download tests
            SCOPED_TRACE(writer.join(u' ').toStdString() + " -o " + std::to_string(length) + " bytes");
            const Result r = vorn(writer + QStringList{"-o", name});
            EXPECT_EQ(r.code, 0) << r.err.toStdString();
            EXPECT_EQ(type(name.toLatin1().constData()), mode_t(S_IFREG));
            // Each output is removed so the next writer starts without an existing file.
            QFile::remove(dir.filePath(name));
        }
    }
    // After all the writes, no temporary may remain in the folder.
    const QStringList left = QDir(dir.path()).entryList({QStringLiteral(".*vorn-tmp-*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
}

TEST_F(CliFiles, AFullDiskIsNamedAndTheOldFileStays)
{
    TinyDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    const QString target = disk.filePath(QStringLiteral("out"));
    {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Once the disk is full, each writer must fail with the message, leave "old" in place, and
    // leave nothing in the folder but filler and out: no temporary.
    ASSERT_TRUE(disk.fill());
    for (const QStringList &writer : kWriters) {
        if (writer.contains(QStringLiteral("fetch")))
            continue; // needs a server: see the download tests
        SCOPED_TRACE(writer.join(u' ').toStdString());
        const Result r = vorn(writer + QStringList{"-o", target});
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains("no space left on the device")) << r.err.toStdString();
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old"));
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral("filler"), QStringLiteral("out")}));
    }
}

TEST_F(CliFiles, InputsThatAreNotRegularFilesAreNamedAndNeverRead)
{
    // A FIFO without a writer would block a reader for ever; /dev/zero would never end.
    struct Case {
        QStringList args;
        const char *message;
    } cases[] = {
        {{"skin", "dump", "fifo"}, "is a FIFO"},
        {{"skin", "dump", "/dev/zero"}, "is a character device"},
        {{"skin", "dump", "folder"}, "is a directory"},
        {{"skin", "pack", "fifo", "-o", "x"}, "is a FIFO"},
        {{"list", "decode", "fifo"}, "is a FIFO"},
        {{"list", "encode", "socket", "-o", "x"}, "is a socket"},
        {{"opt", "decode", "fifo"}, "is a FIFO"},
        {{"opt", "encode", "/dev/zero", "-o", "x"}, "is a character device"},
        {{"launcher", "inspect", "fifo"}, "is a FIFO"},
        {{"launcher", "inspect", "/dev/zero"}, "is a character device"},
        {{"build", "fifo", "--opt", "opt.txt", "-o", "x"}, "is a FIFO"},
        {{"build", "s.vornskin", "--opt", "fifo", "-o", "x"}, "is a FIFO"},
        {{"build", "s.vornskin", "--opt", "opt.txt", "--template", "/dev/zero", "-o", "x"}, "is a character device"},
        {{"build", "s.vornskin", "--opt", "opt.txt", "--icon", "folder", "-o", "x"}, "is a directory"},
        {{"build", "s.vornskin", "--opt", "opt.txt", "--icon", "fifo", "-o", "x"}, "is a FIFO"},
        {{"build", "s.vornskin", "--opt", "opt.txt", "--icon", "/dev/zero", "-o", "x"}, "is a character device"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        // None of these commands may read its input. The FIFO case would hang until the timeout,
        // and /dev/zero would never reach an end.
        const Result r = vorn(c.args);
        EXPECT_EQ(r.code, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        // Every case that takes an output uses "x". Its absence shows that the refusal came before
        // anything was created.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x"))));
    }
    // "-" is standard input where the command says so.
    EXPECT_EQ(vorn({"list", "decode", "-"}, read("list.txt")).out, read("list.xml"));
}

TEST_F(CliFiles, AnEmbeddedFileThatIsNotARegularFileFailsTheBuild)
{
    struct Case {
        const char *file;
        int code;
        const char *message;
    } cases[] = {
        {"fifo", 1, "is a FIFO"},
        {"folder", 1, "is a directory"},
        {"/dev/zero", 1, "is a character device"},
        {"missing", 0, "does not exist"}, // left out with a note, as a file moved away always was
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        // Absolute paths are used as they are. Other names are resolved inside the folder, because
        // FileName in the skin text is the path the build opens.
        const QString file = QString::fromUtf8(c.file).startsWith(u'/') ? QString::fromUtf8(c.file)
                                                                        : dir.filePath(QString::fromUtf8(c.file));
        QByteArray text = read("s.txt");
        // The default skin's text has an empty EmbeddedFiles list. The ASSERT makes sure the
        // replacement below really happens.
        ASSERT_TRUE(text.contains("  EmbeddedFiles = <>\n"));
        text.replace("  EmbeddedFiles = <>\n", "  EmbeddedFiles = <\n    item\n      FileName = '" + file.toUtf8() +
                                                   "'\n      Path = 'data\\x'\n    end>\n");
        write("e.txt", text);
        ASSERT_EQ(vorn({"skin", "pack", "e.txt", "-o", "e.vornskin"}).code, 0);
        const Result r = vorn({"build", "e.vornskin", "--opt", "opt.txt", "-o", "e.exe"});
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        // Only the missing file lets the build finish with exit 0. Its message still appears on
        // standard error, and only then does e.exe exist.
        EXPECT_EQ(QFile::exists(dir.filePath(QStringLiteral("e.exe"))), c.code == 0);
        // e.exe is removed so the next case starts without it.
        QFile::remove(dir.filePath(QStringLiteral("e.exe")));
    }
}

// One rule for bytes after the root component, whichever command reads the skin: refused with the same
// message, and nothing written.
TEST_F(CliFiles, BytesAfterTheRootFailEveryCommandThatReadsTheSkin)
{
    // The decoded layers get one extra byte, "x", at their end before they are encoded again into
    // t.vornskin.
    write("t.vornskin", vorn::encodeSkinLayers(vorn::decodeSkinLayers(read("s.vornskin")) + "x"));
    const QList<QStringList> commands = {
        {"skin", "dump", "t.vornskin"},
        {"build", "t.vornskin", "--opt", "opt.txt", "-o", "t.exe"},
#if VORN_TEST_RENDER
        {"skin", "render", "t.vornskin", "-o", "t.png"},
#endif
    };
    for (const QStringList &command : commands) {
        SCOPED_TRACE(command.join(u' ').toStdString());
        const Result r = vorn(command);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains("unexpected bytes after the root component")) << r.err.toStdString();
        // Nothing may reach standard output, not even the start of a dump.
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("t.exe"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("t.png"))));
}

#if VORN_TEST_RENDER
// A picture that does not fit into the picture budget fails the render by name instead of leaving a hole.
TEST_F(CliFiles, RenderFailsWhenAPictureIsTooLargeForTheBudget)
{
    // The variable is set in the test process, whose environment vorn() copies. It is cleared
    // right after the run so later runs use the default budget.
    qputenv("VORN_PICTURE_BUDGET_BYTES", "1000");
    const Result r = vorn({"skin", "render", "s.vornskin", "-o", "s.png"});
    qunsetenv("VORN_PICTURE_BUDGET_BYTES");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("vorn skin: 图片过大")) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("s.png"))));
    // The same command succeeds once the budget is back to its default, so the failure above came
    // from the budget alone.
    EXPECT_EQ(vorn({"skin", "render", "s.vornskin", "-o", "s.png"}).code, 0); // within the default budget
}
#endif

TEST_F(CliFiles, DamagedTextIsRefusedWithItsLine)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *message;
    } cases[] = {
        {"a lone continuation byte", "object F: TuForm\n  Caption = 'a\x80'\nend\n", "line 2 is not valid UTF-8"},
        {"a cut sequence", "object F: TuForm\n\n  Caption = '\xE6\xB5'\nend\n", "line 3 is not valid UTF-8"},
        {"an overlong form", "\xC0\xAF", "line 1 is not valid UTF-8"},
        {"a surrogate", "object F: TuForm\n  Hint = '\xED\xA0\x80'\nend\n", "line 2 is not valid UTF-8"},
        {"in a name", "object F: TuForm\n  Ca\xFFption = 'a'\nend\n", "line 2 is not valid UTF-8"},
        {"among hex digits", "object F: TuForm\n  Icon.Data = {\n    00\xE6\n    11}\nend\n",
         "line 3 is not valid UTF-8"},
        {"behind a syntax error", "object F: TuForm\n  Caption = \n  Hint = '\xFF'\nend\n",
         "line 3 is not valid UTF-8"},
        {"after the last end", "object F: TuForm\nend\n\xFF", "line 3 is not valid UTF-8"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Opening the file for writing truncates it, so each case replaces bad.txt completely.
        write("bad.txt", c.bytes);
        const Result r = vorn({"skin", "pack", "bad.txt", "-o", "bad.vornskin"});
        EXPECT_EQ(r.code, 1);
        // The message must give the line that holds the bad bytes, even when a syntax error comes
        // earlier or the bytes follow the last "end".
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("bad.vornskin"))));
    }
}

TEST_F(CliFiles, FileNamesThatAreNotUtf8AreReadAndWritten)
{
    // The chain writes a skin under a name that is not UTF-8, dumps it, packs it back under the
    // same name, builds a launcher with a non-UTF-8 name and inspects it. Each step runs only if
    // the one before succeeded.
    const Result r =
        shell("name=$(printf 'k\\377\\376.vornskin') && \"$VORN\" skin default -o \"$name\" && "
              "\"$VORN\" skin dump \"$name\" > dumped.txt && \"$VORN\" skin pack dumped.txt -o \"$name\" && "
              "\"$VORN\" build \"$name\" --opt opt.txt -o \"$(printf 'l\\377.exe')\" && "
              "\"$VORN\" launcher inspect \"$(printf 'l\\377.exe')\" > /dev/null");
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // Both texts come from the default skin, so the dump made through the odd name must equal
    // s.txt.
    EXPECT_EQ(read("dumped.txt"), read("s.txt"));
    // type() is given the raw bytes, so this proves the file was created under exactly those
    // bytes.
    EXPECT_EQ(type("k\xff\xfe.vornskin"), mode_t(S_IFREG));
    // Printed paths are the bytes of the name, and channel options are read under any name.
    struct Case {
        const char *script;
        int code;
        QByteArray out, err;
    } cases[] = {
        {"\"$VORN\" build k*.vornskin --opt opt.txt -o \"$(printf 'm\\377.exe')\"", 0, "m\xff.exe\n", ""},
        {"cp opt.txt \"$(printf 'o\\377.txt')\" && \"$VORN\" opt decode \"$(printf 'o\\377.txt')\"", 0,
         "\"gamename\": \"g\"", ""},
        {"\"$VORN\" skin dump \"$(printf 'gone\\377')\"", 1, "", "gone\xff: "},
        {"\"$VORN\" list new -o \"$(printf 'folder/../fifo\\377/x')\"", 1, "", "fifo\xff/x: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        const Result s = shell(c.script);
        EXPECT_EQ(s.code, c.code) << s.err.toStdString();
        // Contains with an empty array is always true, so an empty out or err in a case means that
        // stream is not checked.
        EXPECT_TRUE(s.out.contains(c.out)) << s.out.toStdString();
        EXPECT_TRUE(s.err.contains(c.err)) << s.err.toStdString();
    }
    shell("rm -f k*.vornskin l*.exe m*.exe o*.txt"); // names QDir cannot remove
}

#if VORN_TEST_RENDER
TEST_F(CliFiles, RenderSpeaksOnlyForItselfOnStandardError)
{
    // Without XDG_RUNTIME_DIR Qt would remark on it before anything else.
    const QStringList env{QStringLiteral("-XDG_RUNTIME_DIR")};
    // The run must succeed and print nothing at all on standard error, not even a remark from Qt.
    Result r = vorn({"skin", "render", "s.vornskin", "-o", "s.png"}, {}, env);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, QByteArray());
    r = vorn({"skin", "render", "missing.vornskin", "-o", "m.png"}, {}, env);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.startsWith("vorn skin: ")) << r.err.toStdString();
    // Exactly one newline means the failure is one line, with nothing from Qt before or after it.
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
}
#endif
