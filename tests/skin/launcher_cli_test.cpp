// `vorn build` and `vorn launcher inspect` as scripts use them: files written, JSON printed, exit codes,
// messages on stderr, and no output file when a build fails.
#include "skin/channeloptions.h"
#include "skin/launcherclasses.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/skinfile.h"

#include "launchertestutil.h"
#include "qtprint.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorn;
using namespace testutil;

namespace {

// Holds one child run: `code` is the exit code, or -1 when the process did not exit normally, and
// `out` and `err` are the raw bytes of stdout and stderr.
struct Result {
    int code;
    QByteArray out, err;
};

// Runs `program` (default: the built vorn) with `extraEnv` ("NAME=VALUE", or "-NAME" to remove one).
Result runVorn(const QStringList &args, const QString &dir, const QStringList &extraEnv = {},
               const QString &program = QStringLiteral(VORN_EXE))
{
    // The child starts from this process's current environment. It always has the four key and
    // template variables removed, so outside settings cannot change what it builds. `extraEnv` is
    // applied after that, so a case can still set one of them.
    QProcess p;
    p.setWorkingDirectory(dir);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *v :
         {"VORN_KEY_SKIN", "VORN_KEY_TRAILER_INNER", "VORN_KEY_TRAILER_OUTER", "VORN_LAUNCHER_TEMPLATE"})
        env.remove(QString::fromLatin1(v));
    for (const QString &e : extraEnv) {
        // A leading '-' removes the variable. Otherwise the text is split at the first '=' only:
        // "HOME=/a=b" gives the name HOME and the value "/a=b", because section(u'=', 1) keeps
        // every field from the second one on.
        if (e.startsWith(u'-'))
            env.remove(e.mid(1));
        else
            env.insert(e.section(u'=', 0, 0), e.section(u'=', 1));
    }
    p.setProcessEnvironment(env);
    p.start(program, args);
    // Waits at most 120000 ms (two minutes) for the child to finish.
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

// Each test gets a fresh temporary folder holding s.vornskin, the embedded source a.txt and
// opt.txt, which carries channel 7 and the game name "my.game".
class LauncherCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These are unset in the test process itself, which also keeps them out of the environment
        // that runVorn copies for each child.
        for (const char *v : {"VORN_KEY_SKIN", "VORN_KEY_DES", "VORN_ANSI_CODEPAGE"})
            qunsetenv(v);
        // The launcher classes are registered before the form and its controls are created and
        // written to the skin file.
        registerLauncherClasses();
        auto form = newLauncherForm();
        auto *tree = new TuTreeView(form.get());
        tree->setName(QStringLiteral("Servers"));
        tree->setParent(form.get());
        auto *start = new TuStartBtton(form.get());
        start->setName(QStringLiteral("Start"));
        start->setParent(form.get());
        // One embedded entry with the launcher path "data\\a.txt", read from a.txt in the
        // temporary folder and flagged for zlib. Inspect later reports it with zlibHeader true.
        TEmbeddedFileItem *item = form->embeddedFiles()->add();
        item->setPath(QStringLiteral("data\\a.txt"));
        item->setFileName(m_dir.filePath(QStringLiteral("a.txt")));
        item->setZLib(true);
        ASSERT_TRUE(writeFile(m_dir.filePath(QStringLiteral("a.txt")), QByteArray(10000, 'a')));
        writeSkinFile(*form, m_dir.filePath(QStringLiteral("s.vornskin")));
        writeOptions(7, QStringLiteral("my.game"));
    }

    // Writes the encoded channel options into the temporary folder. Because this helper returns
    // void, a failing ASSERT_TRUE ends only the helper, not the calling test.
    void writeOptions(int channel, const QString &name, const QString &file = QStringLiteral("opt.txt"))
    {
        TOptInfoRec o;
        o.channel = channel;
        // The extension value 2 comes back from inspect as the gameRecord "promotion" field.
        o.extension = 2;
        o.gamelsturl = QStringLiteral("http://list.example/%s.txt");
        o.gamename = name;
        ASSERT_TRUE(writeFile(m_dir.filePath(file), encodeChannelOptions(o)));
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LauncherCli, BuildThenInspect)
{
    // With no -o, the build writes "<game name>.exe" into the working folder and prints its full
    // path on stdout.
    Result r = runVorn({"build", "s.vornskin", "--opt", "opt.txt"}, m_dir.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), m_dir.filePath(QStringLiteral("my.game.exe")).toUtf8());
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();

    r = runVorn({"launcher", "inspect", "my.game.exe"}, m_dir.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o[QStringLiteral("footer")][QStringLiteral("marker")].toInt(), 99999999);
    const QJsonObject trailer = o[QStringLiteral("trailer")].toObject();
    // The title is the game name up to its first dot: "my.game" gives "my", and the later "传奇.v2"
    // gives "传奇".
    EXPECT_EQ(trailer[QStringLiteral("title")].toString(), QStringLiteral("my"));
    EXPECT_EQ(trailer[QStringLiteral("listAddresses")].toArray()[0].toString(),
              QStringLiteral("http://list.example/7.txt"));
    EXPECT_EQ(trailer[QStringLiteral("gameRecord")][QStringLiteral("channel")].toInt(), 7);
    EXPECT_EQ(trailer[QStringLiteral("gameRecord")][QStringLiteral("promotion")].toInt(), 2);
    // The skin data begins exactly where the template ends, so its offset equals the template size
    // recorded in the footer.
    EXPECT_EQ(trailer[QStringLiteral("skinOffset")].toInt(),
              o[QStringLiteral("footer")][QStringLiteral("templateSize")].toInt());
    EXPECT_TRUE(o[QStringLiteral("skin")][QStringLiteral("decodes")].toBool());
    const QJsonArray entries = o[QStringLiteral("embeddedFiles")].toArray();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0][QStringLiteral("path")].toString(), QStringLiteral("data\\a.txt"));
    EXPECT_TRUE(entries[0][QStringLiteral("zlibHeader")].toBool());

    // A confirmed name is trimmed; it names the file and the title.
    r = runVorn({"build", "s.vornskin", "--opt", "opt.txt", "--name", "  传奇.v2  "}, m_dir.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(m_dir.filePath(QStringLiteral("传奇.v2.exe"))));
    r = runVorn({"launcher", "inspect", "传奇.v2.exe"}, m_dir.path());
    EXPECT_EQ(QJsonDocument::fromJson(r.out)[QStringLiteral("trailer")][QStringLiteral("title")].toString(),
              QStringLiteral("传奇"));
}

TEST_F(LauncherCli, FailuresGiveMessagesAndNoFile)
{
    // Adds an options file with channel 0 and one whose game name contains a slash, for the
    // failure cases below.
    writeOptions(0, QStringLiteral("zero"), QStringLiteral("zero.txt"));
    writeOptions(7, QStringLiteral("a/b"), QStringLiteral("slash.txt"));
    ASSERT_TRUE(writeFile(m_dir.filePath(QStringLiteral("notexe.bin")), "hello"));
    // Builds that fail while aimed at `-o keep.exe` must leave this content untouched, which is
    // checked after the loop.
    ASSERT_TRUE(writeFile(m_dir.filePath(QStringLiteral("keep.exe")), "previous"));
    struct Case {
        QStringList args;
        int code;
        const char *message;
    } cases[] = {
        {{"build"}, 2, "one skin file expected"},
        {{"build", "s.vornskin", "--bogus"}, 2, "unknown option"},
        {{"build", "missing.vornskin", "--opt", "opt.txt"}, 1, "cannot open"},
        {{"build", "s.vornskin", "--opt", "nothere.txt"}, 1, "does not exist"},
        {{"build", "s.vornskin", "--opt", "zero.txt", "-o", "keep.exe"}, 1, "渠道号异常，请联系管理员。"},
        {{"build", "s.vornskin", "--opt", "slash.txt"}, 1, "cannot be a file name"},
        {{"build", "s.vornskin", "--opt", "opt.txt", "--icon", "none.ico", "-o", "keep.exe"}, 1, "does not exist"},
        {{"build", "s.vornskin", "--opt", "opt.txt", "--template", "notexe.bin", "-o", "keep.exe"},
         1,
         "not a Windows executable"},
        {{"launcher"}, 2, "missing command"},
        {{"launcher", "inspect", "s.vornskin"}, 1, "not a launcher"},
        {{"launcher", "inspect", "keep.exe"}, 1, "not a launcher"},
    };
    for (const Case &c : cases) {
        const Result r = runVorn(c.args, m_dir.path());
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString() << "\n" << r.err.toStdString();
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(QString::fromUtf8(c.message)))
            << c.args.join(' ').toStdString() << "\n"
            << r.err.toStdString();
    }
    EXPECT_EQ(readFile(m_dir.filePath(QStringLiteral("keep.exe"))), QByteArray("previous"));
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath(QStringLiteral("zero.exe"))));
    // The pattern also matches names that continue past ".exe", so any partial output left by a
    // failed build would make the list differ from just keep.exe.
    const QStringList exes = QDir(m_dir.path()).entryList({QStringLiteral("*.exe*")}, QDir::Files);
    EXPECT_EQ(exes, QStringList{QStringLiteral("keep.exe")});
}

TEST_F(LauncherCli, ChannelOptionsComeFromBesideTheProgramThenFromTheConfigurationFolder)
{
    // A copy of vorn in a folder of its own stands for the installed program; the user's configuration
    // folder is $XDG_CONFIG_HOME, else ~/.config.
    const QString bin = m_dir.filePath(QStringLiteral("bin")), vorn = bin + QStringLiteral("/vorn");
    ASSERT_TRUE(QDir().mkpath(bin));
    // Running a copy in bin/ makes bin/opt.txt the options file found "beside the program".
    ASSERT_TRUE(QFile::copy(QStringLiteral(VORN_EXE), vorn));
    const QString beside = bin + QStringLiteral("/opt.txt");
    const QString config = m_dir.filePath(QStringLiteral("config/vorn/opt.txt"));
    const QString home = m_dir.filePath(QStringLiteral("home/.config/vorn/opt.txt"));
    // `xdg` points XDG_CONFIG_HOME at config/. `noXdg` removes that variable and sets HOME
    // instead, so home/.config is searched.
    const QStringList xdg{QStringLiteral("XDG_CONFIG_HOME=") + m_dir.filePath(QStringLiteral("config"))};
    const QStringList noXdg{QStringLiteral("-XDG_CONFIG_HOME"), QStringLiteral("HOME=") + m_dir.filePath("home")};
    ASSERT_TRUE(QDir().mkpath(QFileInfo(config).absolutePath()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(home).absolutePath()));
    // The file is written as tmp.txt and moved into place, because writeOptions writes only inside
    // the temporary folder. The target is removed first because QFile::rename does not overwrite
    // an existing file.
    auto put = [&](const QString &file, int channel) {
        writeOptions(channel, QStringLiteral("g%1").arg(channel), QStringLiteral("tmp.txt"));
        QFile::remove(file);
        ASSERT_TRUE(QFile::rename(m_dir.filePath(QStringLiteral("tmp.txt")), file));
    };
    const auto text = [](const QString &t) { return t.toUtf8(); };

    struct Case {
        const char *what;
        QStringList files; // written with channels 5, 6, ... in this order
        QStringList env;
        QStringList args;
        int code;
        QByteArray expected;     // in stdout on success, in stderr on failure
        int launcherChannel = 0; // a launcher was built: the channel it carries
    } cases[] = {
        {"none", {}, xdg, {"opt", "decode"}, 1, text("no opt.txt found (looked at " + beside + ", " + config + ")")},
        {"none, build",
         {},
         xdg,
         {"build", "s.vornskin", "-o", "x.exe"},
         1,
         text("渠道号异常，请联系管理员。 (no opt.txt found (looked at " + beside + ", " + config + "))")},
        {"configuration folder", {config}, xdg, {"opt", "decode"}, 0, "\"channel\": 5"},
        {"~/.config", {home}, noXdg, {"opt", "decode"}, 0, "\"channel\": 5"},
        {"beside first", {beside, config}, xdg, {"opt", "decode"}, 0, "\"channel\": 5"},
        {"--opt first",
         {config, beside},
         xdg,
         {"build", "s.vornskin", "--opt", "opt.txt", "-o", "x.exe"},
         0,
         "x.exe",
         7},
        {"build from the configuration folder", {config}, xdg, {"build", "s.vornskin", "-o", "x.exe"}, 0, "x.exe", 5},
        {"a damaged file is named", {config}, xdg, {"opt", "decode"}, 1, text(config + ": The channel options")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every candidate file and x.exe is cleared before each case, so nothing from an earlier
        // case can be found.
        for (const QString &f : {beside, config, home, m_dir.filePath(QStringLiteral("x.exe"))})
            QFile::remove(f);
        int channel = 5;
        for (const QString &f : c.files)
            put(f, channel++);
        // The damaged case first writes a valid config file through put, then overwrites it with
        // text that cannot decode.
        if (QByteArray(c.what).startsWith("a damaged")) {
            ASSERT_TRUE(writeFile(config, "not base64 at all\r\n"));
        }
        const Result r = runVorn(c.args, m_dir.path(), c.env, vorn);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_TRUE((c.code == 0 ? r.out : r.err).contains(c.expected)) << r.out.toStdString() << r.err.toStdString();
        if (c.launcherChannel) {
            // Inspects with the default executable, not the copy, and reads the channel stored in
            // the built launcher.
            const Result inspect = runVorn({"launcher", "inspect", "x.exe"}, m_dir.path());
            const QJsonObject game =
                QJsonDocument::fromJson(inspect.out)[QStringLiteral("trailer")][QStringLiteral("gameRecord")]
                    .toObject();
            EXPECT_EQ(game[QStringLiteral("channel")].toInt(), c.launcherChannel);
        }
    }
}
