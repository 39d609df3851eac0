// Designs crafted to break the import: coordinates at the ends of the integer range, layers that share one
// member, thousands of layers without data, layers that would take absurd work, pictures that only look
// like PNG files, and files changed while they are read.
#include "designimport/designimport.h"
#include "designimport/orareader.h"
#include "designimport/pngcodec.h"
#include "designimport/psdreader.h"
#include "framework/error.h"
#include "framework/picture.h"
#include "skin/launchercontrols.h"
#include "skin/launcherform.h"

#include "designfiles.h"
#include "qtprint.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

namespace {

using namespace vorn;
using namespace vorn::design;
using testfiles::ZipMember;

// Encodes a size.width() x size.height() RGBA picture whose every byte, alpha included, is value,
// so the default of 90 gives a translucent picture and 255 an opaque one; a 4 x 4 picture holds 4
// × 4 × 4 = 64 bytes before encoding.
QByteArray solidPng(QSize size, unsigned char value = 90)
{
    return encodePng(
        {size.width(), size.height(), std::vector<unsigned char>(size_t(size.width() * size.height() * 4), value)});
}

// A picture that does not compress, so that its size is known.
QByteArray noisePng(QSize size)
{
    // A fixed seed, so the noise, and with it the encoded size, is the same on every run.
    std::mt19937 random(7);
    RgbaImage image{size.width(), size.height(), std::vector<unsigned char>(size_t(size.width() * size.height() * 4))};
    for (unsigned char &v : image.pixels)
        v = (unsigned char)random();
    return encodePng(image, 0);
}

// Runs the callable and returns the message of an Error it throws, or an empty string if it
// returns normally; other exception types are not caught here. An ASSERT inside run returns only
// from run, so its failure is recorded but errorOf still returns an empty string.
QString errorOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const Error &e) {
        return e.message();
    }
    return {};
}

TEST(DesignBounds, OraCoordinatesAreCheckedInWideArithmetic)
{
    struct Case {
        const char *x, *y; // nullptr: the attribute is left out
        bool read;
    };
    // Values at or past the 32-bit limits, a twenty-digit number and exponent notation must all be
    // refused. 120000 and -120000 are read while 120001 is refused, so the accepted range ends
    // between them. A layer with no coordinates is read too.
    const Case cases[] = {
        {"-2147483648", "0", false},          {"0", "-2147483648", false}, {"-2147483648", "-2147483648", false},
        {"2147483647", "0", false},           {"0", "2147483647", false},  {"-2147483649", "0", false},
        {"99999999999999999999", "0", false}, {"120001", "0", false},      {"1e3", "0", false},
        {"120000", "-120000", true},          {"-3", "14", true},          {nullptr, nullptr, true},
    };
    const QByteArray png = solidPng({4, 4});
    for (const Case &c : cases) {
        // A left-out attribute prints as "-", so each failure shows which pair it came from.
        SCOPED_TRACE(std::string(c.x ? c.x : "-") + "," + (c.y ? c.y : "-"));
        QString place;
        if (c.x)
            place += QStringLiteral(" x=\"%1\"").arg(QLatin1String(c.x));
        if (c.y)
            place += QStringLiteral(" y=\"%1\"").arg(QLatin1String(c.y));
        // "far" is listed before "bg" and uses the 4 x 4 picture; bg is 16 x 16.
        const QByteArray file =
            testfiles::makeOraXml(QStringLiteral("<layer name=\"far\" src=\"a.png\"%1/>"
                                                 "<layer name=\"bg\" src=\"bg.png\"/>")
                                      .arg(place),
                                  {{QStringLiteral("a.png"), png}, {QStringLiteral("bg.png"), solidPng({16, 16})}});
        const QString error = errorOf([&] {
            ImportReport report;
            const auto design = readDesign(file);
            auto form = importDesign(*design, &report);
            // Reached only when the read succeeds. The second report entry must then be skipped or
            // lie inside the 16 x 16 rectangle. For example, a 4 x 4 picture at -3,14 spans x
            // -3..0 and y 14..17, so only (0,14,1,2) of it could remain.
            ASSERT_EQ(report.layers.size(), 2u);
            const QRect kept = report.layers[1].bounds;
            EXPECT_TRUE(report.layers[1].became == QLatin1String("skipped") || QRect(0, 0, 16, 16).contains(kept));
        });
        // Readable cases must not throw at all; the others must throw an Error whose message names
        // the layer in quotes.
        if (c.read)
            EXPECT_EQ(error, QString());
        else
            EXPECT_TRUE(error.contains(QStringLiteral("\"far\""))) << error.toStdString();
    }
}

TEST(DesignBounds, LayersNamingOneMemberShareItAndAllCountAgainstThePictureBudget)
{
    // Noise keeps the PNG near its raw 64 × 64 × 4 bytes, so the budget arithmetic below is not
    // thrown off by compression.
    const QByteArray png = noisePng({64, 64}); // about 16 KB
    QString xml;
    // Eight layers, L0 to L7 in stack order, all naming the same member.
    for (int i = 0; i < 8; ++i)
        xml += QStringLiteral("<layer name=\"L%1\" src=\"data/one.png\"/>").arg(i);
    // The member's third field is passed false and then true, so sharing must hold either way the
    // member is packed.
    for (const bool deflated : {false, true}) {
        SCOPED_TRACE(deflated);
        const QByteArray file = testfiles::makeOraXml(xml, {{QStringLiteral("data/one.png"), png, deflated}}, {64, 64});
        const auto design = readDesign(file);
        auto form = importDesign(*design, nullptr);
        std::vector<const char *> data;
        for (Component *c : form->components())
            if (auto *image = dynamic_cast<TuImage *>(c)) {
                EXPECT_EQ(image->picture()->graphicData(), png);
                data.push_back(image->picture()->graphicData().constData());
            }
        ASSERT_EQ(data.size(), 8u);
        // All eight data pointers compare equal, so every picture refers to the same byte buffer.
        EXPECT_EQ(std::count(data.begin(), data.end(), data[0]), 8) << "each layer holds a copy";

        // Eight layers of one member are eight pictures of the skin: five fit, eight do not.
        qputenv("VORN_PICTURE_BUDGET_BYTES", QByteArray::number(png.size() * 5 + 100));
        // The guard unsets the variable when each pass of the loop ends, even if an expectation
        // fails, so later tests run without a budget.
        const auto restore = qScopeGuard([] { qunsetenv("VORN_PICTURE_BUDGET_BYTES"); });
        // A fresh read and import made after the variable is set.
        const QString error = errorOf([&] { importDesign(*readDesign(file), nullptr); });
        EXPECT_TRUE(error.startsWith(kPictureTooBig)) << error.toStdString();
        // With png.size() × 5 + 100 bytes, five pictures fit and the sixth does not. Counting up
        // from the bottom layer, L7, L6, L5, L4 and L3 fit and L2 is the first over. This holds
        // only if layers are charged bottom first and each shared picture is charged in full.
        EXPECT_TRUE(error.contains(QStringLiteral("\"L2\""))) << error.toStdString(); // the sixth from the bottom
    }
}

TEST(DesignBounds, LayersWithoutDataMakeNoPicture)
{
    // Ten thousand layers of 8192 x 8192 that keep no samples (a mask channel at most): nothing to decode.
    std::vector<testfiles::RawLayer> layers(10000, testfiles::RawLayer{{0, 0, 8192, 8192}, {}});
    // Layer 1 gets only a channel with id -2 that is two bytes long and carries no samples; every
    // other layer has no channels at all.
    layers[1].channels = {{-2, QByteArray(2, '\0')}};
    ImportReport report;
    // Ten thousand layers of 8192 × 8192 claim about 671 billion pixels, so the import must decide
    // from the missing channels, not from the bounds.
    auto form = importDesign(*readPsd(testfiles::makeRawPsd(800, 600, layers)), &report);
    // Nothing is made, yet the import returns a form instead of throwing.
    EXPECT_EQ(form->components().size(), 0u);
    EXPECT_EQ(report.layers[0].reason, QStringLiteral("no pixel data in the file"));
    EXPECT_EQ(report.layers[1].reason, QStringLiteral("no pixel data in the file"));
    // One warning for the whole design, not one per layer.
    ASSERT_EQ(report.warnings.size(), 1);
    EXPECT_TRUE(report.warnings[0].contains(QStringLiteral("no layer of the design is shown")));
}

TEST(DesignBounds, AbsurdWorkIsRefusedBeforeTheFirstLayerIsDecoded)
{
    // Seventy layers of 8192 x 8192 whose transparency is 64 MiB of zeros deflated to about 64 KB: a 4.5 MB
    // file asking for 4.5 Gi pixels of decoding and encoding.
    const QByteArray zeros(qsizetype(8192) * 8192, '\0');
    QByteArray packed(qsizetype(compressBound(uLong(zeros.size()))), Qt::Uninitialized);
    uLongf packedSize = uLongf(packed.size());
    // Deflate at level 9 turns the zeros into the small packed channel; the test stops if zlib
    // fails.
    ASSERT_EQ(compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                        reinterpret_cast<const Bytef *>(zeros.constData()), uLong(zeros.size()), 9),
              Z_OK);
    packed.truncate(qsizetype(packedSize));
    // The PSD channel compression field, set to 2 (zip without prediction), comes before the
    // deflated data.
    const QByteArray channel = QByteArray::fromHex("0002") + packed;
    // Seventy identical layers, each with only a -1 channel: 70 × 67,108,864 ≈ 4.7 billion pixels.
    const std::vector<testfiles::RawLayer> layers(70, testfiles::RawLayer{{0, 0, 8192, 8192}, {{-1, channel}}});
    const auto design = readPsd(testfiles::makeRawPsd(1000, 1000, layers));
    int decoded = 0;
    // The callback counts its calls and always lets the import go on. A count of zero therefore
    // proves the refusal came before any layer was reported done.
    const QString error = errorOf([&] { importDesign(*design, nullptr, [&](int, int) { return ++decoded > 0; }); });
    EXPECT_TRUE(error.contains(QStringLiteral("million pixels"))) << error.toStdString();
    EXPECT_EQ(decoded, 0);
}

// PNG chunks put together by hand, each with its CRC.
QByteArray chunk(const char *type, const QByteArray &data)
{
    QByteArray out;
    testfiles::detail::be32(out, data.size());
    const QByteArray body = QByteArray(type, 4) + data;
    out += body;
    testfiles::detail::be32(out,
                            qint64(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
    return out;
}

// A PNG's picture data stream, cut to `keep` bytes of its compressed form.
QByteArray withData(const QByteArray &png, const QByteArray &raw, int keep = -1)
{
    QByteArray z(qsizetype(compressBound(uLong(raw.size()))), Qt::Uninitialized);
    uLongf n = uLongf(z.size());
    compress(reinterpret_cast<Bytef *>(z.data()), &n, reinterpret_cast<const Bytef *>(raw.constData()),
             uLong(raw.size()));
    // A keep below zero keeps the whole stream; a keep of 4 leaves only its first bytes.
    z.truncate(keep < 0 ? qsizetype(n) : keep);
    // The first 33 bytes are the 8-byte signature and the 25-byte IHDR chunk (4 length, 4 type, 13
    // data, 4 CRC), so the header and size stay those of png.
    return png.left(33) + chunk("IDAT", z) + chunk("IEND", {});
}

// Has Qt write a 9 x 5 PNG in the given format, so the reader also gets palette and one-bit files
// from a writer other than encodePng.
QByteArray viaQt(QImage::Format format)
{
    QImage image(9, 5, format);
    // An indexed picture needs colour table entries for fill(1) to name index 1, so three are set.
    if (format == QImage::Format_Indexed8)
        image.setColorCount(3);
    image.fill(1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(DesignBounds, OraPicturesKeptAsStoredAreCheckedAndNamed)
{
    // Each RGB row of a 4-pixel-wide picture holds 4 × 3 = 12 sample bytes.
    const QByteArray good = solidPng({4, 4}, 255); // opaque, so RGB: rows of 1 + 12 bytes
    QByteArray badCrc = good;
    // Byte 29 is the first CRC byte of IHDR, right after its 13 data bytes at 16..28. Flipping one
    // bit leaves the header data intact and only its CRC wrong.
    badCrc[29] = char(badCrc[29] ^ 1);
    QByteArray rows;
    for (int y = 0; y < 4; ++y)
        rows += QByteArray(1, '\0') + QByteArray(12, 'x');
    QByteArray badFilter = rows;
    // Index 13 is the filter byte of the second row; 9 lies outside the filter types 0 to 4.
    badFilter[13] = 9;
    struct Case {
        const char *name;
        QByteArray png;
        const char *problem; // nullptr: accepted
    };
    const Case cases[] = {
        {"as written", good, nullptr},
        {"palette, by Qt", viaQt(QImage::Format_Indexed8), nullptr},
        {"one bit, by Qt", viaQt(QImage::Format_Mono), nullptr},
        {"only the header", good.left(33), "ends before its end chunk"},
        {"header CRC", badCrc, "IHDR: CRC error"},
        {"picture data cut off", withData(good, rows, 4), "end before the last row"},
        {"a row missing", withData(good, rows.left(rows.size() - 13)), "end before the last row"},
        {"unknown row filter", withData(good, badFilter), "unknown row filter 9"},
        {"not a PNG", QByteArray("GIF89a") + good.mid(6), "not a PNG"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // When pngSize gives no valid size, as for the file that is not a PNG, a 4 x 4 canvas is
        // used instead.
        const QSize size = pngSize(c.png);
        const QByteArray file =
            testfiles::makeOraXml(QStringLiteral("<layer name=\"标志\" src=\"p.png\"/>"),
                                  {{QStringLiteral("p.png"), c.png}}, size.isValid() ? size : QSize(4, 4));
        const QString error = errorOf([&] { importDesign(*readDesign(file), nullptr); });
        if (!c.problem) {
            EXPECT_EQ(error, QString());
            // An accepted picture must also pass verifyPng on its own.
            EXPECT_NO_THROW(verifyPng(c.png));
        } else {
            EXPECT_TRUE(error.contains(QLatin1String(c.problem))) << error.toStdString();
            // The message either names the layer or speaks of a PNG picture.
            EXPECT_TRUE(error.contains(QStringLiteral("标志")) || error.contains(QStringLiteral("PNG picture")))
                << error.toStdString();
        }
    }
}

TEST(DesignBounds, ADesignThatShowsNothingSaysSo)
{
    struct Case {
        const char *name;
        QByteArray file;
        const char *warning; // nullptr: none
    };
    const QByteArray png = solidPng({16, 16});
    // Having no layers and having every layer hidden give different warnings; one shown layer
    // gives none.
    const Case cases[] = {
        {"no layers", testfiles::makeOraXml({}, {}), "has no layers"},
        {"every layer hidden",
         testfiles::makeOraXml(QStringLiteral("<layer name=\"a\" src=\"a.png\" visibility=\"hidden\"/>"),
                               {{QStringLiteral("a.png"), png}}),
         "no layer of the design is shown"},
        {"one shown",
         testfiles::makeOraXml(QStringLiteral("<layer name=\"a\" src=\"a.png\"/>"), {{QStringLiteral("a.png"), png}}),
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImportReport report;
        importDesign(*readDesign(c.file), &report);
        if (!c.warning) {
            EXPECT_TRUE(report.warnings.isEmpty());
            // Without warnings, the report JSON leaves out the warnings key altogether rather than
            // writing an empty array.
            EXPECT_FALSE(QJsonDocument::fromJson(reportJson(report)).object().contains(QStringLiteral("warnings")));
            continue;
        }
        ASSERT_EQ(report.warnings.size(), 1);
        EXPECT_TRUE(report.warnings[0].contains(QLatin1String(c.warning))) << report.warnings[0].toStdString();
        // The JSON array carries the same single warning.
        EXPECT_EQ(QJsonDocument::fromJson(reportJson(report)).object()[QStringLiteral("warnings")].toArray().size(), 1);
    }
}

TEST(DesignBounds, ADesignChangedWhileItIsReadIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("d.psd"));
    // Three layers on a 64 x 48 canvas, so an untouched import makes three components.
    const QByteArray file = testfiles::makePsd(64, 48,
                                               {{QStringLiteral("bg"), {0, 0, 64, 48}},
                                                {QStringLiteral("a"), {1, 1, 30, 30}},
                                                {QStringLiteral("b"), {2, 2, 30, 30}}});
    struct Case {
        const char *name;
        std::function<void(QFile &)> change;
    };
    // The file is shortened, overwritten with as many other bytes, or overwritten with identical
    // bytes. The last case shows the refusal does not rest on the content differing.
    const Case cases[] = {
        {"cut short", [&](QFile &f) { f.resize(file.size() / 2); }},
        {"rewritten in place", [&](QFile &f) { f.write(QByteArray(file.size(), 'z')); }},
        {"the same bytes written again", [&](QFile &f) { f.write(file); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(path);
            // Truncating restores the original bytes before each case, since the previous case
            // damaged the file.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(file);
            f.close();
            // An old time, so that the change gives another one however fast it comes.
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // setFileTime acts on an open file, hence the reopen. A day back is far enough that
            // the write in the callback cannot leave the same time.
            f.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime);
        }
        // The file is shown to read right before the change, so the refusal below comes from the
        // change alone.
        EXPECT_EQ(importDesignFile(path, nullptr)->components().size(), 3u); // untouched, it reads
        const QString error = errorOf([&] {
            importDesignFile(path, nullptr, [&](int done, int) {
                // The file is changed after the first layer is done, while the import is still
                // reading it. The callback returns true, so the import is not aborted by its own
                // progress check.
                if (done == 1) {
                    QFile f(path);
                    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
                    c.change(f);
                }
                return true;
            });
        });
        EXPECT_TRUE(error.contains(QStringLiteral("changed while it was read; nothing was written")))
            << error.toStdString();
    }
}

} // namespace
