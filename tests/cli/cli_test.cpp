// The `vorn` command line as scripts use it: exit codes, files written, errors on stderr.
#include "neededlibraries.h"
#include "qtprint.h"
#include "vornversion.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Result {
    int code;
    QByteArray out, err;
};

Result vorn(const QStringList &args, const QString &dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral(VORN_EXE), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(Cli, SkinPackAndDumpRoundTrip)
{
    QTemporaryDir dir;
    const QByteArray text = "object LoginForm: TuForm\n"
                            "  Caption = '\xE6\xB5\x8B\xE8\xAF\x95'\n"
                            "  ClientHeight = 400\n"
                            "  ClientWidth = 640\n"
                            "  FutureProperty = 5\n"
                            "  object Go: TuStartBtton\n"
                            "    Left = 10\n"
                            "    Picture.Data = {\n"
                            "      0102}\n"
                            "  end\n"
                            "end\n";
    write(dir.filePath("in.txt"), text);
    Result r = vorn({"skin", "pack", "in.txt", "-o", "a.vornskin"}, dir.path());
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("FutureProperty")); // reported, kept
    r = vorn({"skin", "dump", "a.vornskin"}, dir.path());
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, text);
}

TEST(Cli, ErrorsGiveMessagesAndExitCodes)
{
    QTemporaryDir dir;
    write(dir.filePath("short.vornskin"), "abc");
    write(dir.filePath("bad.txt"), "object X: TNoSuchClass\nend\n");
    write(dir.filePath("broken.txt"), "object LoginForm: TuForm\n  Caption = 'x\nend\n");
    struct Case {
        QStringList args;
        int code;
        const char *message;
    } cases[] = {
        {{}, 2, "missing command"},
        {{"nosuch"}, 2, "unknown command group"},
        {{"skin", "dump"}, 2, "one skin file expected"},
        {{"skin", "dump", "missing.vornskin"}, 1, "cannot open"},
        {{"skin", "dump", "short.vornskin"}, 1, "too few"},
        {{"skin", "pack", "bad.txt", "-o", "x.vornskin"}, 1, "TNoSuchClass"},
        {{"skin", "pack", "broken.txt", "-o", "x.vornskin"}, 1, "line 2"},
        {{"skin", "pack", "bad.txt"}, 2, "-o FILE"},
        {{"opt", "decode", "missing.txt"}, 1, "does not exist"},
    };
    for (const Case &c : cases) {
        const Result r = vorn(c.args, dir.path());
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("x.vornskin")));
    EXPECT_EQ(vorn({"skin", "--help"}, dir.path()).code, 0);
    const Result version = vorn({"--version"}, dir.path());
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, "vorn " VORN_VERSION "\n"); // the version of the build system
}

// Drawing and reading pictures need the widget and image libraries, which would make every other command
// start several times slower: vorn leaves them to vorn-full, with the same arguments and exit code. A
// download needs no more than vorn has, unless its address hides in an album's picture.
TEST(Cli, DrawingAndDownloadsAreHandedToTheFullProgram)
{
    QTemporaryDir dir;
    Result r = vorn({"skin", "default", "-o", "s.vornskin"}, dir.path());
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
#if VORN_TEST_RENDER
    r = vorn({"skin", "render", "s.vornskin", "-o", "-"}, dir.path());
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("\x89PNG"));
#endif
    r = vorn({"list", "fetch", "--help"}, dir.path());
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.contains("--item"));
    r = vorn({"list", "fetch"}, dir.path()); // usage errors keep their code through the hand-off
    EXPECT_EQ(r.code, 2);

    // Alone in a folder, vorn says which program it misses.
    const QString alone = dir.filePath("vorn");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VORN_EXE), alone));
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(alone, {"skin", "render", "s.vornskin", "-o", "x.png"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("vorn-full")) << "no word of the missing program";
    EXPECT_FALSE(QFile::exists(dir.filePath("x.png")));

    // The list's first item is an album's, the second a plain HTTP address nobody answers at.
    const QString xml =
        QStringLiteral("<TServerInfo><UpdateItems>(TUpdateItems)"
                       "<TUpdateItem><Url>http://127.0.0.1:1/a</Url><DownKind>dkAlbum</DownKind></TUpdateItem>"
                       "<TUpdateItem><Url>http://127.0.0.1:1/b</Url><DownKind>dkHttp</DownKind></TUpdateItem>"
                       "</UpdateItems></TServerInfo>");
    QFile xmlFile(dir.filePath("list.xml"));
    ASSERT_TRUE(xmlFile.open(QIODevice::WriteOnly) && xmlFile.write(xml.toUtf8()) > 0);
    xmlFile.close();
    ASSERT_EQ(vorn({"list", "encode", "list.xml", "-o", "list.txt"}, dir.path()).code, 0);
    for (const auto &[item, handedOff] : {std::pair{"1", true}, std::pair{"2", false}}) {
        p.start(alone, {"list", "fetch", "list.txt", "--item", item});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QByteArray err = p.readAllStandardError();
        EXPECT_EQ(p.exitCode(), 1) << item;
        EXPECT_EQ(err.contains("cannot start"), handedOff) << item << ": " << err.toStdString();
    }

#ifdef __linux__
    // The libraries vorn loads: none of the widget, picture or network ones.
    const std::optional<QByteArray> libraries = neededLibraries(QStringLiteral(VORN_EXE));
    if (!libraries)
        GTEST_SKIP() << "readelf is not available";
    const QByteArray &needed = *libraries;
    ASSERT_TRUE(needed.contains("libQt6Core"));
    for (const char *heavy : {"libQt6Gui", "libQt6Widgets", "libQt6Network", "libcurl"})
        EXPECT_FALSE(needed.contains(heavy)) << "vorn loads " << heavy;
#endif
}
