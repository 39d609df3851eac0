// `vorn skin images`, `skin import` and `skin render` against what a careless user or an attacker hands
// them: folders named in bytes that are not UTF-8, missing or wrong folders, symbolic links inside the
// folder, damaged PNG files, crafted designs and windows of absurd size. Each fails (or warns) in our own
// words and never writes or reads outside the folder it was given.
#include "designimport/pngcodec.h"
#include "framework/picture.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/skinfile.h"

#include "designfiles.h"
#include "qtprint.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace vorn;

// Builds one skin in SetUp, with a PNG Background picture and a Start button in its normal and
// hover states. The tests then drive vorn through /bin/sh, so folder names can be raw bytes and
// files can be symbolic links. shell() adds $VORN and any NAME=value pairs to the environment, and
// path(), write(), read() and isLink() work on byte paths inside the temporary folder. Outcome
// holds the exit code and both streams, with -1 for an abnormal exit. Most checks match a message
// on standard error and whether an output file was left behind.
struct Outcome {
    int code;
    QByteArray out, err;
};

class SkinPictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skin with a picture component and a button with two states.
        auto form = newLauncherForm();
        auto *bg = new TuImage(form.get());
        bg->setName(QStringLiteral("Background"));
        bg->setParent(form.get());
        // Kept in png so exported and restored bytes can be compared against it.
        png = design::encodePng({6, 4, std::vector<unsigned char>(6 * 4 * 4, 99)});
        bg->picture()->setGraphic(QStringLiteral("TPngImage"), png);
        auto *start = new TuStartBtton(form.get());
        start->setName(QStringLiteral("Start"));
        start->setParent(form.get());
        start->picture()->setData(png);
        start->pictureHot()->setData(png);
        writeSkinFile(*form, dir.filePath(QStringLiteral("s.vornskin")));
    }

    // Runs a shell script with $VORN set: file names may be bytes rather than text.
    Outcome shell(const QByteArray &script, const QStringList &env = {})
    {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VORN"), QStringLiteral(VORN_EXE));
        for (const QString &e : env)
            environment.insert(e.section(u'=', 0, 0), e.section(u'=', 1));
        p.setProcessEnvironment(environment);
        // The script is passed as Latin-1, so it stays ASCII; raw bytes are produced by printf
        // inside the shell.
        p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(script)});
        p.waitForFinished(120000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                p.readAllStandardError()};
    }
    // Joins the folder's locally encoded path and the name as bytes, the form that lstat takes.
    QByteArray path(const char *name) const { return QFile::encodeName(dir.path()) + '/' + name; }
    void write(const char *name, const QByteArray &bytes)
    {
        QFile f(QFile::decodeName(path(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const char *name) const
    {
        QFile f(QFile::decodeName(path(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool isLink(const char *name) const
    {
        struct stat st;
        // lstat reports on the link itself, not on its target.
        return ::lstat(path(name).constData(), &st) == 0 && S_ISLNK(st.st_mode);
    }

    QTemporaryDir dir;
    QByteArray png;
};

TEST_F(SkinPictures, AFolderNamedInBytesThatAreNotUtf8IsThatFolder)
{
    // d is pics followed by the byte 0xFF. The export goes into $d/sub, ls lists it, then the
    // replace reads from it.
    const Outcome r = shell("d=$(printf 'pics\\377') && \"$VORN\" skin images s.vornskin -o \"$d/sub\" && "
                            "ls \"$d/sub\" && \"$VORN\" skin images s.vornskin --replace \"$d/sub\" -o new.vornskin");
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("Start.hover.png")) << r.out.toStdString();
    // The exported files are unedited, so the replace counts none as replaced.
    EXPECT_TRUE(r.err.contains("0 pictures replaced")) << r.err.toStdString();
    // The folder has its own name, and no stray folder named with U+FFFD stands beside it.
    EXPECT_EQ(shell("ls -1d */").out, QByteArray("pics\xff/\n"));
    // Removes the byte-named folder so nothing stays behind for later tests in the folder.
    shell("rm -rf pics*");
}

TEST_F(SkinPictures, ReplaceNeedsAFolderWithPicturesOfTheSkin)
{
    write("file", "x");
    // A regular file, an empty folder and a folder holding only a file that is not a picture,
    // alongside a name with no folder at all.
    shell("mkdir empty other && echo x > other/readme.txt");
    struct Case {
        const char *folder;
        const char *message;
    };
    const Case cases[] = {
        {"nodir", "there is no folder nodir"},
        {"file", "file is a regular file, not a folder"},
        {"empty", "empty holds no picture of the skin"},
        {"other", "other holds no picture of the skin"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        const Outcome r =
            shell("\"$VORN\" skin images s.vornskin --replace " + QByteArray(c.folder) + " -o new.vornskin");
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        // new.vornskin never exists after a refusal, so each case checks afresh.
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("new.vornskin"))));
    }
}

TEST_F(SkinPictures, SymbolicLinksInTheFolderAreNeitherFollowedNorRead)
{
    // Export: links placed where the pictures and the index go are replaced by files; what they pointed to
    // stays as it was.
    shell("mkdir pics outside && echo keep > outside/victim && ln -s ../outside/victim pics/Start.normal.png && "
          "ln -s ../outside/victim pics/index.json && ln -s ../outside pics/Background.picture.png");
    // Two links point at one file outside, and one points at a whole folder outside.
    Outcome r = shell("\"$VORN\" skin images s.vornskin -o pics");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The file the links pointed to keeps its content.
    EXPECT_EQ(read("outside/victim"), QByteArray("keep\n"));
    for (const char *name : {"pics/Start.normal.png", "pics/index.json", "pics/Background.picture.png"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(isLink(name));
    }
    EXPECT_EQ(read("pics/Start.normal.png"), png);
    // Nothing was written into the linked folder either.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("outside"))).entryList(QDir::Files), QStringList{"victim"});

    // Replace: a link named like a picture is left out with a warning, not read.
    const QByteArray edited = design::encodePng({6, 4, std::vector<unsigned char>(6 * 4 * 4, 7)});
    write("outside/edited.png", edited);
    // The link points at a PNG of the same 6×4 size, which would be accepted if it were read.
    shell("rm pics/Start.hover.png && ln -s ../outside/edited.png pics/Start.hover.png");
    r = shell("\"$VORN\" skin images s.vornskin --replace pics -o new.vornskin");
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("Start.hover.png is a symbolic link")) << r.err.toStdString();
    auto form = loadSkinFile(dir.filePath(QStringLiteral("new.vornskin")));
    // The hover picture keeps its original bytes.
    EXPECT_EQ(static_cast<TuStartBtton *>(form->findComponent(QStringLiteral("Start")))->pictureHot()->data(), png);
}

TEST_F(SkinPictures, DamagedPngFilesAreReportedInOurWords)
{
    ASSERT_EQ(shell("\"$VORN\" skin images s.vornskin -o pics").code, 0);
    QByteArray badCrc = design::encodePng({6, 4, std::vector<unsigned char>(6 * 4 * 4, 5)});
    // Byte 29 is the first byte of the IHDR CRC: 8 signature bytes come first, then 4 length, 4
    // type and 13 data bytes. Flipping one bit makes the check fail.
    badCrc[29] = char(badCrc[29] ^ 1);
    // 45 bytes are the signature, the 33-byte end of IHDR and 12 bytes into the next chunk.
    // cut.left(33) stops right after IHDR.
    const QByteArray cut = design::encodePng({6, 4, std::vector<unsigned char>(6 * 4 * 4, 5)}).left(45);
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *message;
    };
    const Case cases[] = {
        {"header CRC", badCrc, "IHDR: CRC error"},
        {"cut off", cut, "damaged PNG picture"},
        {"header only", cut.left(33), "ends before its end chunk"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write("pics/Start.normal.png", c.bytes);
        const Outcome r = shell("\"$VORN\" skin images s.vornskin --replace pics -o new.vornskin");
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains("Start.normal.png: ")) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        // No libpng wording reaches standard error.
        EXPECT_FALSE(r.err.contains("libpng")) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("new.vornskin"))));
    }

    // A damaged picture stored in a skin is written out as it is, with a warning naming it.
    auto form = loadSkinFile(dir.filePath(QStringLiteral("s.vornskin")));
    // The damaged bytes are stored directly through the API, without going through replace.
    static_cast<TuStartBtton *>(form->findComponent(QStringLiteral("Start")))->pictureHot()->setData(badCrc);
    writeSkinFile(*form, dir.filePath(QStringLiteral("damaged.vornskin")));
    const Outcome r = shell("\"$VORN\" skin images damaged.vornskin -o out");
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("the hover picture of Start cannot be read")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("libpng")) << r.err.toStdString();
    // The export writes the damaged bytes unchanged.
    EXPECT_EQ(read("out/Start.hover.png"), badCrc);
}

TEST_F(SkinPictures, CraftedDesignsFailOrWarnInOurWords)
{
    using testfiles::ZipMember;
    // 4×4 white, opaque RGBA pixels: 64 bytes.
    const QByteArray layerPng = design::encodePng({4, 4, std::vector<unsigned char>(64, 255)});
    const auto ora = [&](const QString &layers) {
        // An 8×8 canvas with the layers the case gives.
        const QString xml = QStringLiteral("<image w=\"8\" h=\"8\"><stack>%1</stack></image>").arg(layers);
        return testfiles::makeZip({{QStringLiteral("mimetype"), "image/openraster"},
                                   {QStringLiteral("a.png"), layerPng},
                                   {QStringLiteral("h.png"), layerPng.left(33)},
                                   {QStringLiteral("stack.xml"), xml.toUtf8(), true}});
    };
    struct Case {
        const char *name;
        QByteArray design;
        int code;
        const char *message;
    };
    // -2147483648 is the smallest 32-bit int, which places the layer far to the left of the
    // 8-pixel canvas.
    const Case cases[] = {
        {"smallest x", ora(QStringLiteral("<layer name=\"far\" src=\"a.png\" x=\"-2147483648\"/>")), 1,
         "layer \"far\" lies far outside the canvas"},
        {"picture that is only a PNG header", ora(QStringLiteral("<layer name=\"head\" src=\"h.png\"/>")), 1,
         "layer \"head\": PNG: the file ends inside a chunk"},
        {"all hidden", ora(QStringLiteral("<layer name=\"a\" src=\"a.png\" visibility=\"hidden\"/>")), 0,
         "warning: no layer of the design is shown"},
        {"no layers", ora({}), 0, "warning: the design has no layers"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write("d.ora", c.design);
        // Keeps the exit status of import while removing its output, so every case starts without
        // d.vornskin.
        const Outcome r = shell("\"$VORN\" skin import d.ora -o d.vornskin; s=$?; rm -f d.vornskin; exit $s");
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
}

#if VORN_TEST_RENDER
// Compiled only when VORN_TEST_RENDER is set.
TEST_F(SkinPictures, AWindowTooLargeToDrawIsRefused)
{
    struct Case {
        int width, height;
        QStringList env;
        int code;
        const char *message;
    };
    // 16385 is one over the 16384 limit on the width alone. The last two cases share a picture
    // budget set through the environment, which refuses 3000×3000 and lets 300×200 through.
    const Case cases[] = {
        {20000, 20000, {}, 1, "at most 16384 pixels on a side"},
        {16385, 10, {}, 1, "at most 16384 pixels on a side"},
        {3000, 3000, {QStringLiteral("VORN_PICTURE_BUDGET_BYTES=100000000")}, 1, "图片过大"},
        {300, 200, {QStringLiteral("VORN_PICTURE_BUDGET_BYTES=100000000")}, 0, ""},
    };
    for (const Case &c : cases) {
        // The width labels each case, and all four widths differ.
        SCOPED_TRACE(c.width);
        auto form = newLauncherForm();
        form->setClientWidth(c.width);
        form->setClientHeight(c.height);
        writeSkinFile(*form, dir.filePath(QStringLiteral("w.vornskin")));
        const Outcome r = shell("\"$VORN\" skin render w.vornskin -o w.png", c.env);
        EXPECT_EQ(r.code, c.code) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
        // w.png exists exactly when the render exited 0.
        EXPECT_EQ(QFile::exists(dir.filePath(QStringLiteral("w.png"))), c.code == 0);
    }
}
#endif

} // namespace
