// `vorn skin import` and `vorn skin images` as scripts run them: the report, the skin written, and the
// picture round trip (byte for byte when nothing was edited, size changes refused unless --resize).
#include "designimport/pngcodec.h"
#include "framework/picture.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/skinfile.h"

#include "designfiles.h"
#include "qtprint.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace vorn;

// Runs vorn skin import on a generated PSD and vorn skin images on a skin built in code. The
// written skins are then loaded with loadSkinFile to check their components and stored picture
// bytes. The SkinDesign fixture runs the executable in its temporary folder and reads and writes
// files there; Outcome carries the exit code and both streams, with -1 for an abnormal exit. The
// picture test runs in order: export, replace unedited, replace with an edit of the same size,
// then a larger picture that is refused without --resize and taken with it.
struct Outcome {
    int code;
    QByteArray out, err;
};

class SkinDesign : public ::testing::Test {
protected:
    Outcome vorn(const QStringList &args)
    {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(VORN_EXE), args);
        p.waitForFinished(60000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
                p.readAllStandardError()};
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString &name)
    {
        QFile f(path(name));
        // A file that cannot be opened reads as empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
};

// Encodes a solid-coloured image of the given size as BMP bytes through Qt, giving a stored
// picture that is not a PNG.
QByteArray bmpOf(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

TEST_F(SkinDesign, ImportReportsEveryLayer)
{
    using vorn::testfiles::TestLayer;
    // Four layers: a background, the normal and hover states of one button named with @state, and
    // a fourth flagged true, which the report must list as skipped because it is hidden.
    write(QStringLiteral("login.psd"),
          vorn::testfiles::makePsd(80, 60,
                                   {{QStringLiteral("bg"), {0, 0, 80, 60}},
                                    {QStringLiteral("开始游戏按钮@normal"), {50, 40, 20, 10}},
                                    {QStringLiteral("开始游戏按钮@hover"), {50, 40, 20, 10}},
                                    {QStringLiteral("old"), {1, 1, 5, 5}, true}}));
    const Outcome run = vorn({"skin", "import", "login.psd", "-o", "login.vornskin", "--json"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QJsonObject report = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(report[QStringLiteral("width")].toInt(), 80);
    const QJsonArray layers = report[QStringLiteral("layers")].toArray();
    ASSERT_EQ(layers.size(), 4);
    // The button layer becomes the component uStartBtton1, which the written skin must also
    // contain.
    EXPECT_EQ(layers[1][QStringLiteral("component")].toString(), QStringLiteral("uStartBtton1"));
    EXPECT_EQ(layers[2][QStringLiteral("state")].toString(), QStringLiteral("hover"));
    EXPECT_EQ(layers[3][QStringLiteral("reason")].toString(), QStringLiteral("hidden"));
    auto form = loadSkinFile(path(QStringLiteral("login.vornskin")));
    // The form's client width follows the 80-pixel canvas.
    EXPECT_EQ(form->clientWidth(), 80);
    EXPECT_TRUE(form->findComponent(QStringLiteral("uStartBtton1")));

    const Outcome text = vorn({"skin", "import", "login.psd", "-o", "-"});
    ASSERT_EQ(text.code, 0);
    EXPECT_TRUE(text.err.contains("skipped: hidden")); // the skin took standard output
    // Importing a file that is not a design, or writing over the input, exits 1.
    EXPECT_EQ(vorn({"skin", "import", "login.vornskin", "-o", "x.vornskin"}).code, 1);
    EXPECT_EQ(vorn({"skin", "import", "login.psd", "-o", "login.psd"}).code, 1);
}

TEST_F(SkinDesign, PicturesRoundTripByteForByte)
{
    // A skin with a PNG picture, a BMP one and a button with two of its four states.
    auto form = newLauncherForm();
    auto *bg = new TuImage(form.get());
    bg->setName(QStringLiteral("Background"));
    bg->setParent(form.get());
    // 6×4 pixels of 4 bytes each, every byte 99.
    design::RgbaImage pixels{6, 4, std::vector<unsigned char>(6 * 4 * 4, 99)};
    const QByteArray png = design::encodePng(pixels);
    bg->picture()->setGraphic(QStringLiteral("TPngImage"), png);
    auto *logo = new TuImage(form.get());
    logo->setName(QStringLiteral("Logo"));
    logo->setParent(form.get());
    const QByteArray bmp = bmpOf({5, 3});
    logo->picture()->setGraphic(QStringLiteral("TBitmap"), bmp);
    auto *start = new TuStartBtton(form.get());
    start->setName(QStringLiteral("Start"));
    start->setParent(form.get());
    // Button states take raw data with no graphic class, unlike the TuImage pictures above.
    start->picture()->setData(png);
    start->pictureDown()->setData(bmp);
    writeSkinFile(*form, path(QStringLiteral("s.vornskin")));

    const Outcome out = vorn({"skin", "images", "s.vornskin", "-o", "pics"});
    ASSERT_EQ(out.code, 0) << out.err.toStdString();
    QStringList files = QDir(path(QStringLiteral("pics"))).entryList(QDir::Files);
    files.sort();
    // Files are named after the component and the picture or state. Every picture is written as
    // PNG, and index.json sits beside them. Sorting makes the comparison independent of directory
    // order.
    EXPECT_EQ(files, QStringList({"Background.picture.png", "Logo.picture.png", "Start.down.png", "Start.normal.png",
                                  "index.json"}));
    // A stored PNG is written out byte for byte.
    EXPECT_EQ(read(QStringLiteral("pics/Background.picture.png")), png);
    // The BMP is converted to PNG and keeps its 5×3 size.
    EXPECT_EQ(QImage::fromData(read(QStringLiteral("pics/Logo.picture.png"))).size(), QSize(5, 3));
    const QJsonArray index = QJsonDocument::fromJson(read(QStringLiteral("pics/index.json"))).array();
    ASSERT_EQ(index.size(), 4);
    // The index has one entry per picture. The BMP is the only picture that needs conversion, so
    // entry 1 is expected to be the Logo's.
    EXPECT_TRUE(index[1][QStringLiteral("converted")].toBool());

    // Unedited: every stored picture comes back as it was, the BMP included.
    ASSERT_EQ(vorn({"skin", "images", "s.vornskin", "--replace", "pics", "-o", "same.vornskin"}).code, 0);
    auto same = loadSkinFile(path(QStringLiteral("same.vornskin")));
    // An unedited file brings back the original BMP bytes and class, not the PNG that was
    // exported.
    EXPECT_EQ(static_cast<TuImage *>(same->findComponent(QStringLiteral("Logo")))->picture()->graphicData(), bmp);
    EXPECT_EQ(static_cast<TuImage *>(same->findComponent(QStringLiteral("Logo")))->picture()->graphicClass(),
              QStringLiteral("TBitmap"));
    EXPECT_EQ(static_cast<TuStartBtton *>(same->findComponent(QStringLiteral("Start")))->pictureDown()->data(), bmp);

    // An edited picture of the same size goes in; one of another size only with --resize.
    pixels.pixels.assign(pixels.pixels.size(), 7);
    const QByteArray edited = design::encodePng(pixels);
    write(QStringLiteral("pics/Start.normal.png"), edited);
    ASSERT_EQ(vorn({"skin", "images", "s.vornskin", "--replace", "pics", "-o", "edited.vornskin"}).code, 0);
    auto changed = loadSkinFile(path(QStringLiteral("edited.vornskin")));
    EXPECT_EQ(static_cast<TuStartBtton *>(changed->findComponent(QStringLiteral("Start")))->picture()->data(), edited);

    // 7×4 pixels put in place of the Logo's 5×3 is a size change.
    const QByteArray bigger = design::encodePng({7, 4, std::vector<unsigned char>(7 * 4 * 4, 1)});
    write(QStringLiteral("pics/Logo.picture.png"), bigger);
    const Outcome refused = vorn({"skin", "images", "s.vornskin", "--replace", "pics", "-o", "resized.vornskin"});
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains("--resize")) << refused.err.toStdString();
    // A refused replace writes no output file.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("resized.vornskin"))));
    ASSERT_EQ(vorn({"skin", "images", "s.vornskin", "--replace", "pics", "-o", "resized.vornskin", "--resize"}).code,
              0);
    auto resized = loadSkinFile(path(QStringLiteral("resized.vornskin")));
    const Picture *logoPicture = static_cast<TuImage *>(resized->findComponent(QStringLiteral("Logo")))->picture();
    EXPECT_EQ(logoPicture->graphicData(), bigger);
    // With --resize, the PNG bytes are stored as they are and the class becomes TPngImage.
    EXPECT_EQ(logoPicture->graphicClass(), QStringLiteral("TPngImage"));
}

} // namespace
