// Layered designs into launcher forms: the PSD and OpenRaster readers against files the tests write, the
// naming rules, and damaged or oversized files refused without crashing or allocating what they claim.
#include "designimport/designimport.h"
#include "designimport/orareader.h"
#include "designimport/pngcodec.h"
#include "designimport/psdreader.h"
#include "framework/error.h"
#include "framework/picture.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"
#include "skin/skinfile.h"

#include "designfiles.h"
#include "qtprint.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace vorn;
using namespace vorn::design;
using vorn::testfiles::TestLayer;
using vorn::testfiles::testPixel;

// Layer i's pixels as the readers must give them back.
RgbaImage expected(int layer, QSize size)
{
    // Pixels are pushed row by row, left to right, four bytes each in the order testPixel gives
    // them, so a w x h picture holds w × h × 4 bytes.
    RgbaImage image;
    image.width = size.width();
    image.height = size.height();
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            for (unsigned char v : testPixel(layer, x, y))
                image.pixels.push_back(v);
    return image;
}

QByteArray testPng(int layer, QSize size)
{
    return encodePng(expected(layer, size));
}

// The picture bytes of a state: a pixel of it as a QImage sees it.
QRgb pixelOf(const QByteArray &bytes, int x, int y)
{
    // On bytes it cannot read, decodeImage gives a null image. That is recorded as a failure and 0
    // is returned, so the caller's comparison fails instead of reading out of range.
    const QImage image = decodeImage(bytes);
    EXPECT_FALSE(image.isNull());
    return image.isNull() ? 0 : image.pixel(x, y);
}

QRgb qrgbOf(int layer, int x, int y)
{
    const auto p = testPixel(layer, x, y);
    // testPixel's four bytes are red, green, blue and alpha, in the order qRgba takes them.
    return qRgba(p[0], p[1], p[2], p[3]);
}

TEST(DesignPng, WritesWhatQtReadsAndReadsItBack)
{
    // A single pixel, an odd width of 37, and a strip 300 pixels wide and two rows high.
    for (const QSize size : {QSize(1, 1), QSize(37, 5), QSize(300, 2)}) {
        const RgbaImage source = expected(3, size);
        const QByteArray png = encodePng(source);
        EXPECT_EQ(pngSize(png), size);
        // The written file is read through QImage, so encodePng is checked against a decoder other
        // than decodePng.
        const QImage viaQt = decodeImage(png).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(viaQt.size(), size);
        // Compares the last pixel, where an error in row length or stride would show.
        EXPECT_EQ(viaQt.pixel(size.width() - 1, size.height() - 1), qrgbOf(3, size.width() - 1, size.height() - 1));
        // decodePng must give back exactly the bytes that went in.
        EXPECT_EQ(decodePng(png).pixels, source.pixels);
    }
    // An opaque picture is written without alpha, and still reads back the same.
    RgbaImage opaque = expected(0, {4, 4});
    // Every fourth byte from index 3 is the alpha of a pixel.
    for (size_t i = 3; i < opaque.pixels.size(); i += 4)
        opaque.pixels[i] = 255;
    const QByteArray png = encodePng(opaque);
    // Byte 25 is the IHDR colour type (8 signature, 4 length, 4 type, 4 width, 4 height, 1 bit
    // depth); 2 means RGB without alpha.
    EXPECT_EQ(png[25], 2);
    EXPECT_EQ(decodePng(png).pixels, opaque.pixels);
}

TEST(DesignPsd, ReadsLayersAtEveryDepthAndCompression)
{
    // The third layer starts at x = -3, left of the canvas, and is hidden; the reader must keep
    // its full 10 x 20 pixels rather than cut them.
    const std::vector<TestLayer> layers = {{QStringLiteral("背景"), {0, 0, 40, 30}},
                                           {QStringLiteral("Logo"), {5, 7, 13, 9}, false, 0, false},
                                           {QStringLiteral("旧按钮"), {-3, 20, 10, 20}, true}};
    // Four files: 8 and 16 bits, each with RLE and with raw channel data.
    for (const int depth : {8, 16})
        for (const bool rle : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1 bits, %2").arg(depth).arg(rle ? "RLE" : "raw").toStdString());
            const QByteArray file = testfiles::makePsd(40, 30, layers, depth, rle);
            const auto design = readPsd(file);
            EXPECT_EQ(design->width, 40);
            EXPECT_EQ(design->height, 30);
            ASSERT_EQ(design->layers.size(), 3u);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(design->layers[size_t(i)].name, layers[size_t(i)].name);
                EXPECT_EQ(design->layers[size_t(i)].bounds, layers[size_t(i)].bounds);
                EXPECT_EQ(design->layers[size_t(i)].hidden, layers[size_t(i)].hidden);
                // At 16 bits the pixels must still come back as the same 8-bit values.
                EXPECT_EQ(design->pixels(i).pixels, expected(i, layers[size_t(i)].bounds.size()).pixels);
            }
        }
}

TEST(DesignPsd, HidesTheLayersOfAHiddenGroup)
{
    // Bottom first: background, the group's end marker, a layer inside, the group's own (hidden) entry.
    const QByteArray file = testfiles::makePsd(20, 20,
                                               {{QStringLiteral("bg"), {0, 0, 20, 20}},
                                                {QStringLiteral("</Layer group>"), {}, false, 3},
                                                {QStringLiteral("inside"), {1, 1, 4, 4}},
                                                {QStringLiteral("old"), {}, true, 1}});
    const auto design = readPsd(file);
    EXPECT_TRUE(design->layers[1].group);
    // "inside" has no hidden flag of its own; it is hidden because the group entry above it is.
    EXPECT_TRUE(design->layers[2].hidden);
    // Both the end marker and the group entry are reported as groups.
    EXPECT_TRUE(design->layers[3].group);
    EXPECT_FALSE(design->layers[0].hidden);
}

// A document from another writer: ImageMagick writes named, offset layers after the composite, with RLE
// data at 8 or 16 bits.
TEST(DesignPsd, ReadsWhatImageMagickWrites)
{
    QTemporaryDir dir;
    for (const char *depth : {"8", "16"}) {
        SCOPED_TRACE(depth);
        const QString path = dir.filePath(QStringLiteral("im%1.psd").arg(depth));
        QProcess convert;
        // VORN_CONVERT gives the convert program's path. The command draws the background and two
        // offset, labelled images, then inserts a flattened copy at index 0 as the composite.
        convert.start(QStringLiteral(VORN_CONVERT), {"-depth",
                                                     depth,
                                                     "-size",
                                                     "40x30",
                                                     "xc:#3080c0",
                                                     "-set",
                                                     "label",
                                                     "底图",
                                                     "(",
                                                     "-size",
                                                     "10x8",
                                                     "xc:#ff0000",
                                                     "-set",
                                                     "label",
                                                     "退出按钮@normal",
                                                     "-repage",
                                                     "+5+6",
                                                     ")",
                                                     "(",
                                                     "-size",
                                                     "12x9",
                                                     "xc:#00ff0080",
                                                     "-set",
                                                     "label",
                                                     "Logo",
                                                     "-repage",
                                                     "+20+10",
                                                     ")",
                                                     "(",
                                                     "-clone",
                                                     "0--1",
                                                     "-background",
                                                     "none",
                                                     "-flatten",
                                                     ")",
                                                     "-insert",
                                                     "0",
                                                     path});
        // Waits at most 60 seconds; if convert fails, its error output is printed.
        ASSERT_TRUE(convert.waitForFinished(60000));
        ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const auto design = readPsd(bytes);
        // The composite written first is not counted, so the three labelled images are the layers.
        ASSERT_EQ(design->layers.size(), 3u);
        EXPECT_EQ(design->layers[0].bounds, QRect(0, 0, 40, 30));
        EXPECT_EQ(design->layers[1].name, QStringLiteral("退出按钮@normal"));
        EXPECT_EQ(design->layers[1].bounds, QRect(5, 6, 10, 8));
        EXPECT_EQ(design->layers[2].name, QStringLiteral("Logo"));
        EXPECT_EQ(design->layers[2].bounds, QRect(20, 10, 12, 9));
        const RgbaImage bg = design->pixels(0), button = design->pixels(1), logo = design->pixels(2);
        // Bytes 39 × 4 to 40 × 4 of row 29 are the bottom-right pixel of the 40 x 30 background,
        // #3080c0 and opaque.
        EXPECT_EQ(std::vector<unsigned char>(bg.row(29) + 39 * 4, bg.row(29) + 40 * 4),
                  std::vector<unsigned char>({0x30, 0x80, 0xc0, 0xff}));
        EXPECT_EQ(std::vector<unsigned char>(button.row(7), button.row(7) + 4),
                  std::vector<unsigned char>({0xff, 0, 0, 0xff}));
        // The logo was drawn as #00ff00 with alpha 0x80 and keeps that alpha; at 16 bits every
        // value must still reduce to these 8-bit bytes.
        EXPECT_EQ(std::vector<unsigned char>(logo.row(0), logo.row(0) + 4),
                  std::vector<unsigned char>({0, 0xff, 0, 0x80}));
    }
}

TEST(DesignNames, StateNamesFollowTheRules)
{
    struct Case {
        const char *name;
        const char *cls; // null: not taken as a state picture
        const char *group;
        int state;
    };
    // A name before @ may be the Chinese name or the class name, matched regardless of case. An
    // optional #key joins the group name, spaces may surround @, and state words of either
    // language map to the numbers shown.
    const Case cases[] = {
        {"开始游戏按钮@normal", "TuStartBtton", "TuStartBtton", 0},
        {"开始游戏按钮@悬停", "TuStartBtton", "TuStartBtton", 1},
        {"TuStartBtton@Down", "TuStartBtton", "TuStartBtton", 2},
        {"tustartbtton@禁用", "TuStartBtton", "TuStartBtton", 3},
        {"退出按钮#2@按下", "TuCloseButton", "TuCloseButton#2", 2},
        {"TuCloseButton#2@normal", "TuCloseButton", "TuCloseButton#2", 0},
        {"超链接按钮 @ hover", "TuURLButton", "TuURLButton", 1},
        {"最小化按钮@正常", "TuMinimizeButton", "TuMinimizeButton", 0},
        {"开始游戏按钮@pressed", nullptr, "", -1}, // unknown state
        {"没有这个按钮@normal", nullptr, "", -1},  // unknown class
        {"图片组件@normal", nullptr, "", -1},      // a class without states
        {"logo", nullptr, "", -1},
        {"mail@example.com", nullptr, "", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const StateName n = parseStateName(QString::fromUtf8(c.name));
        EXPECT_EQ(n.cls ? n.cls->name : QString(), QString::fromLatin1(c.cls ? c.cls : ""));
        EXPECT_EQ(n.group, QString::fromUtf8(c.group));
        EXPECT_EQ(n.state, c.state);
        EXPECT_EQ(n.problem.isEmpty(), c.cls || !QString::fromUtf8(c.name).contains(u'@'));
    }
}

TEST(DesignNames, PictureNamesAreValidAndUnique)
{
    auto form = newLauncherForm();
    // The form already owns a TuImage named Logo, so a layer called Logo must get another name.
    auto *taken = new TuImage(form.get());
    taken->setName(QStringLiteral("Logo"));
    // A taken name gets 2 appended and a space becomes an underscore. An all-Chinese name becomes
    // Image. A leading digit gets Image_ in front, with - turned into _. Non-ASCII characters and
    // punctuation are dropped.
    const std::pair<const char *, const char *> cases[] = {{"Logo", "Logo2"},
                                                           {"top bar", "top_bar"},
                                                           {"标题", "Image"},
                                                           {"1st-layer", "Image_1st_layer"},
                                                           {"标题 Title!", "Title"}};
    for (const auto &[text, name] : cases)
        EXPECT_EQ(componentNameFor(*form, QString::fromUtf8(text)), QString::fromLatin1(name)) << text;
}

// A design that exercises every rule: background, a button of two states drawn at different bounds, two
// buttons of one class told apart by a key, a hidden layer, plain pictures (one cut by the canvas) and
// names that look like states but are not.
std::vector<TestLayer> ruleLayers()
{
    // Index 8 repeats the name of index 1 at another place, and index 6 reaches above and to the
    // right of the 64 x 48 canvas.
    return {{QStringLiteral("底图"), {0, 0, 64, 48}},
            {QStringLiteral("开始游戏按钮@normal"), {40, 30, 20, 10}},
            {QStringLiteral("开始游戏按钮@悬停"), {38, 29, 22, 12}},
            {QStringLiteral("退出按钮@normal"), {2, 2, 6, 6}},
            {QStringLiteral("退出按钮#2@down"), {10, 2, 6, 6}},
            {QStringLiteral("旧标志"), {5, 5, 10, 10}, true},
            {QStringLiteral("logo"), {50, -4, 20, 10}},
            {QStringLiteral("图片组件@normal"), {1, 40, 4, 4}},
            {QStringLiteral("开始游戏按钮@normal"), {0, 0, 3, 3}}};
}

void checkRuleImport(const LayeredDesign &design)
{
    ImportReport report;
    auto form = importDesign(design, &report);
    // The client area takes the design's canvas size.
    EXPECT_EQ(form->clientWidth(), 64);
    EXPECT_EQ(form->clientHeight(), 48);
    // Stacking order: the background at the back, the rest as their bottom layers lie.
    QStringList order;
    for (Control *c : form->controls())
        order << c->name() + QLatin1Char(':') + c->classInfo().name;
    // Nine layers give six controls. The two start states merge into one button, the hidden layer
    // and the repeated name are dropped, and the background comes first. The image-component layer
    // keeps only "normal", its ASCII part.
    EXPECT_EQ(order, QStringList({"Background:TuImage", "uStartBtton1:TuStartBtton", "uCloseButton1:TuCloseButton",
                                  "uCloseButton2:TuCloseButton", "logo:TuImage", "normal:TuImage"}));

    auto *background = dynamic_cast<TuImage *>(form->findComponent(QStringLiteral("Background")));
    ASSERT_TRUE(background);
    EXPECT_EQ(background->boundsRect(), QRect(0, 0, 64, 48));
    EXPECT_EQ(background->picture()->graphicClass(), QStringLiteral("TPngImage"));
    EXPECT_EQ(pixelOf(background->picture()->graphicData(), 63, 47), qrgbOf(0, 63, 47));

    auto *start = dynamic_cast<TuImageButton *>(form->findComponent(QStringLiteral("uStartBtton1")));
    ASSERT_TRUE(start);
    // Normal (40,30,20,10) covers x 40..59 and y 30..39; hover (38,29,22,12) covers x 38..59 and y
    // 29..40. Their union is (38,29,22,12).
    EXPECT_EQ(start->boundsRect(), QRect(38, 29, 22, 12)); // the union of its states
    // The normal state was drawn at (40,30): padded into the union, transparent around it.
    EXPECT_EQ(decodeImage(start->picture()->data()).size(), QSize(22, 12));
    // Inside the union, the normal picture sits at (40 − 38, 30 − 29) = (2,1), so that pixel is
    // layer 1's first pixel.
    EXPECT_EQ(pixelOf(start->picture()->data(), 2, 1), qrgbOf(1, 0, 0));
    EXPECT_EQ(qAlpha(pixelOf(start->picture()->data(), 0, 0)), 0);
    // Hover fills the union exactly, so its (0,0) is layer 2's own (0,0).
    EXPECT_EQ(pixelOf(start->pictureHot()->data(), 0, 0), qrgbOf(2, 0, 0));
    // No down layer was given, so that state stays empty.
    EXPECT_TRUE(start->pictureDown()->isEmpty());

    auto *close2 = dynamic_cast<TuImageButton *>(form->findComponent(QStringLiteral("uCloseButton2")));
    ASSERT_TRUE(close2);
    // Only "#2@down" names this button, so its normal picture is empty and its down picture is
    // set.
    EXPECT_TRUE(close2->picture()->isEmpty());
    EXPECT_FALSE(close2->pictureDown()->isEmpty());

    auto *logo = dynamic_cast<TuImage *>(form->findComponent(QStringLiteral("logo")));
    ASSERT_TRUE(logo);
    // logo at (50,-4,20,10) spans x 50..69 and y -4..5. Cut to the 64 x 48 canvas, it keeps x
    // 50..63 and y 0..5, which is (50,0,14,6).
    EXPECT_EQ(logo->boundsRect(), QRect(50, 0, 14, 6)); // cut to the canvas
    // The cut picture's first row is the source's row 4, so its (0,0) matches layer 6's (0,4).
    EXPECT_EQ(pixelOf(logo->picture()->graphicData(), 0, 0), qrgbOf(6, 0, 4));

    ASSERT_EQ(report.layers.size(), 9u);
    const QStringList became = [&] {
        QStringList l;
        for (const ImportedLayer &i : report.layers)
            l << i.became;
        return l;
    }();
    // One entry per layer, in layer order. The image-component layer still becomes a picture but
    // carries a reason, since its class has no states.
    EXPECT_EQ(became, QStringList({"background", "state", "state", "state", "state", "skipped", "picture", "picture",
                                   "skipped"}));
    EXPECT_EQ(report.layers[5].reason, QStringLiteral("hidden"));
    EXPECT_TRUE(report.layers[7].reason.contains(QStringLiteral("no state pictures")));
    // The later repeat of index 1's name is skipped because the layer below already supplies that
    // state.
    EXPECT_TRUE(report.layers[8].reason.contains(QStringLiteral("below already gives this picture")));
    EXPECT_TRUE(report.layers[6].notes.contains(QStringLiteral("cut to the canvas")));
    const QJsonObject json = QJsonDocument::fromJson(reportJson(report)).object();
    EXPECT_EQ(json[QStringLiteral("components")].toInt(), 6);
    // The text report quotes the layer name and joins outcome and reason with colons.
    EXPECT_TRUE(reportText(report).contains(QStringLiteral("\"旧标志\": skipped: hidden")));

    // What the import makes is a skin that saves and reads back.
    auto again = loadSkin(skinBytes(*form));
    // Saving the form and loading it back keeps every component.
    EXPECT_EQ(again->components().size(), form->components().size());
}

TEST(DesignImport, PsdFollowsTheNamingRules)
{
    const std::vector<TestLayer> layers = ruleLayers();
    // The same layers go in as 8-bit RLE through readPsd and as 16-bit raw through readDesign,
    // which must recognise the format by itself.
    checkRuleImport(*readPsd(testfiles::makePsd(64, 48, layers)));
    checkRuleImport(*readDesign(testfiles::makePsd(64, 48, layers, 16, false)));
}

TEST(DesignImport, OraFollowsTheNamingRulesAndKeepsItsPngBytes)
{
    const std::vector<TestLayer> layers = ruleLayers();
    // Layer i's picture, encoded at its own bounds size, is what the archive stores.
    const auto png = [&](int i) { return testPng(i, layers[size_t(i)].bounds.size()); };
    const QByteArray file = testfiles::makeOra(64, 48, layers, png);
    checkRuleImport(*readOra(file));
    // A picture that needs no cutting or padding is the archive's own file.
    auto form = importDesign(*readDesign(file), nullptr);
    auto *close = dynamic_cast<TuImageButton *>(form->findComponent(QStringLiteral("uCloseButton1")));
    ASSERT_TRUE(close);
    // Layer 3 lies wholly inside the canvas and is the button's only state, so its stored bytes
    // pass through unchanged.
    EXPECT_EQ(close->picture()->data(), png(3));
}

TEST(DesignImport, OraHiddenStackAndProgress)
{
    const std::vector<TestLayer> layers = {
        {QStringLiteral("bg"), {0, 0, 8, 8}}, {QStringLiteral("a"), {0, 0, 2, 2}}, {QStringLiteral("b"), {1, 1, 2, 2}}};
    const QByteArray file = testfiles::makeOra(
        8, 8, layers, [&](int i) { return testPng(i, layers[size_t(i)].bounds.size()); }, {QStringLiteral("a")});
    const auto design = readOra(file);
    // The hidden stack lies above the visible layers.
    ASSERT_EQ(design->layers[2].name, QStringLiteral("a"));
    EXPECT_TRUE(design->layers[2].hidden);
    EXPECT_FALSE(design->layers[1].hidden);
    int calls = 0;
    // Every call sees a total of three, and done counts 1 then 2. Returning false at done = 2
    // stops the import, which must throw an Error.
    EXPECT_THROW(importDesign(*design, nullptr,
                              [&](int done, int total) {
                                  EXPECT_EQ(total, 3);
                                  EXPECT_EQ(done, ++calls);
                                  return done < 2;
                              }),
                 Error);
    // The callback is not called again after it returns false.
    EXPECT_EQ(calls, 2);
}

// Every prefix of a valid file and a spread of single-byte changes: an error or a result, never a crash.
void survivesDamage(const QByteArray &file)
{
    // Every prefix up to 400 bytes, then every 37th, so headers are cut at each byte while larger
    // files stay quick.
    for (qsizetype n = 0; n < file.size(); n += n < 400 ? 1 : 37) {
        QByteArray cut = file.left(n);
        try {
            const auto d = readDesign(cut);
            for (size_t i = 0; i < d->layers.size(); ++i)
                (void)d->png(int(i));
        } catch (const Error &) {
        }
        QByteArray changed = file;
        // XOR with 0xA5 flips four of the eight bits, so the byte at each tried position always
        // differs from the original.
        changed[n] = char(changed[n] ^ 0xA5);
        try {
            const auto d = readDesign(changed);
            // The altered copy goes through the whole import, not only the reader. Only Error is
            // caught, so any other exception or a crash fails the test.
            importDesign(*d, nullptr);
        } catch (const Error &) {
        }
    }
}

TEST(DesignDamage, DamagedFilesFailWithAMessage)
{
    const std::vector<TestLayer> layers = {{QStringLiteral("bg"), {0, 0, 12, 9}},
                                           {QStringLiteral("退出按钮@normal"), {2, 3, 5, 4}}};
    survivesDamage(testfiles::makePsd(12, 9, layers));
    survivesDamage(
        testfiles::makeOra(12, 9, layers, [&](int i) { return testPng(i, layers[size_t(i)].bounds.size()); }));
    // Six bytes with a GIF signature match neither format.
    EXPECT_THROW(readDesign(QByteArray("GIF89a")), Error);
}

// Header fields that claim more than the file holds: refused before anything of that size is allocated.
TEST(DesignDamage, HugeClaimsAreRefused)
{
    QByteArray canvas = testfiles::makePsd(4, 4, {});
    // Offsets 14 and 18 are the PSD header's height and width; 30000 × 30000 = 900 million pixels.
    qToBigEndian<quint32>(30000, canvas.data() + 14);
    qToBigEndian<quint32>(30000, canvas.data() + 18);
    EXPECT_THROW(readPsd(canvas), Error); // 900 megapixels

    // A layer whose bounds claim 8000 x 8000 pixels but whose channels hold a few bytes.
    QByteArray layer = testfiles::makePsd(16, 16, {{QStringLiteral("x"), {0, 0, 2, 2}}});
    const qsizetype record = layer.indexOf(QByteArray::fromHex("0000000000000000000000020000000200"));
    // The test stops if the pattern is not found.
    ASSERT_GT(record, 0);
    qToBigEndian<qint32>(8000, layer.data() + record + 8);
    qToBigEndian<qint32>(8000, layer.data() + record + 12);
    try {
        readPsd(layer);
        FAIL() << "accepted";
    } catch (const Error &e) {
        // The reader must report the data as too short rather than work at the claimed size.
        EXPECT_TRUE(e.message().contains(QStringLiteral("too short"))) << e.message().toStdString();
    }

    // A zip member that claims gigabytes; a PNG header that claims 100000 x 100000 pixels.
    const QByteArray png = testPng(0, {2, 2});
    QByteArray bigPng = png;
    // Offsets 16 and 20 are the width and height in the PNG's IHDR; 100000 × 100000 = 10 billion
    // pixels.
    qToBigEndian<quint32>(100000, bigPng.data() + 16);
    qToBigEndian<quint32>(100000, bigPng.data() + 20);
    EXPECT_THROW(decodePng(bigPng), Error);
    const QByteArray ora =
        testfiles::makeOra(2, 2, {{QStringLiteral("bg"), {0, 0, 2, 2}}}, [&](int) { return bigPng; });
    // The same picture inside an archive must already be refused by readOra, before any import.
    EXPECT_THROW(readOra(ora), Error);
    QByteArray claim = testfiles::makeZip({{QStringLiteral("stack.xml"), "<image/>", true}});
    // A central directory entry starts with PK\1\2, and its uncompressed size field lies 24 bytes
    // in.
    const qsizetype central = claim.indexOf("PK\x01\x02");
    // A claimed size of 0x7FFFFFFF, about 2 GiB, for a member that holds eight bytes.
    qToLittleEndian<quint32>(0x7FFFFFFF, claim.data() + central + 24);
    EXPECT_THROW(readOra(claim), Error);
}

} // namespace
