/*
 * Writes RGBA pictures as PNG files with zlib, reads a PNG's size from its header, decodes 8- and
 * 16-bit non-interlaced PNGs into RGBA, and checks whole PNGs without keeping their pixels.
 * Encoder, decoder and checker all use the PNG chunk layout: an eight-byte signature, then chunks
 * made of a big-endian length, a four-letter type, the data and a CRC over type and data.
 * decodePng takes the header fields through pngSize and restores each row with unfilter. verifyPng
 * walks the same chunks but only counts how many inflated bytes each row takes. placeInto and
 * LayeredDesign::png build on these to cut, pad and encode a layer's pixels.
 */
#include "designimport/pngcodec.h"

#include "framework/error.h"

#include <QScopeGuard>
#include <QtEndian>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace vorn::design {

namespace {

// The bytes every PNG file starts with; only the first eight are written or compared, never the
// array's terminating NUL.
const char kSignature[] = "\x89PNG\r\n\x1A\n";

// Appends one chunk: the big-endian length of the data alone, the type, the data, then the CRC-32
// of type and data together. That is why `start` marks where the type begins, not the length. An
// empty IEND chunk comes out as 12 bytes.
void appendChunk(QByteArray &out, const char type[4], QByteArrayView data)
{
    char length[4];
    qToBigEndian<quint32>(quint32(data.size()), length);
    out.append(length, 4);
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data.data(), data.size());
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(out.constData() + start), uInt(data.size() + 4));
    char crcBytes[4];
    qToBigEndian<quint32>(quint32(crc), crcBytes);
    out.append(crcBytes, 4);
}

// True when every fourth byte from index 3, each pixel's alpha in the RGBA layout, is 255. An
// image with no pixels counts as opaque.
bool opaque(const RgbaImage &image)
{
    const unsigned char *p = image.pixels.data();
    for (size_t i = 3; i < image.pixels.size(); i += 4)
        if (p[i] != 255)
            return false;
    return true;
}

// The PNG Paeth predictor picks whichever of left (a), above (b) and upper-left (c) is nearest to
// a + b - c, with ties going to a, then b. For a=10, b=20, c=15, p is 15 and c wins with distance
// 0.
int paeth(int a, int b, int c)
{
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes the filter of one row in place; `previous` is the row above after its own unfiltering (or null).
void unfilter(int filter, unsigned char *row, const unsigned char *previous, size_t length, size_t bpp)
{
    // Bytes are restored left to right, so `a`, one pixel to the left, has already been unfiltered
    // when it is read, as each filter needs. In the first row `previous` is null, so b and c are
    // 0. Filter 0 returns on the first byte; an unknown filter throws on the first byte, before
    // anything has changed.
    for (size_t i = 0; i < length; ++i) {
        const int a = i >= bpp ? row[i - bpp] : 0;
        const int b = previous ? previous[i] : 0;
        const int c = previous && i >= bpp ? previous[i - bpp] : 0;
        switch (filter) {
        case 0:
            return;
        case 1:
            row[i] = (unsigned char)(row[i] + a);
            break;
        case 2:
            row[i] = (unsigned char)(row[i] + b);
            break;
        case 3:
            // The average is taken in int before wrapping, so 200 and 100 give 150, not half of a
            // wrapped sum.
            row[i] = (unsigned char)(row[i] + ((a + b) >> 1));
            break;
        case 4:
            row[i] = (unsigned char)(row[i] + paeth(a, b, c));
            break;
        default:
            throw Error(QStringLiteral("PNG: unknown row filter %1").arg(filter));
        }
    }
}

} // namespace

QByteArray encodePng(const RgbaImage &image, int level)
{
    // The area is multiplied in 64 bits, so large sides cannot wrap before the comparison with
    // kMaxPixels.
    if (image.width <= 0 || image.height <= 0 || qint64(image.width) * image.height > kMaxPixels)
        throw Error(QStringLiteral("PNG: cannot write a picture of %1 x %2").arg(image.width).arg(image.height));
    const bool rgb = opaque(image);
    // RGB rows drop each pixel's alpha byte: a 10-pixel row is 30 bytes instead of 40, plus the
    // filter byte in `line`.
    const size_t channels = rgb ? 3 : 4, rowBytes = size_t(image.width) * channels;
    QByteArray out(kSignature, 8);
    char header[13];
    qToBigEndian<quint32>(quint32(image.width), header);
    qToBigEndian<quint32>(quint32(image.height), header + 4);
    // The IHDR fields after the size are bit depth 8 and colour type 2 (RGB) or 6 (RGBA), then the
    // compression, filter and interlace methods, all 0.
    header[8] = 8;
    header[9] = rgb ? 2 : 6;
    header[10] = header[11] = header[12] = 0;
    appendChunk(out, "IHDR", QByteArrayView(header, 13));

    z_stream zs{};
    if (deflateInit(&zs, level) != Z_OK)
        throw Error(QStringLiteral("zlib: cannot start compression"));
    QByteArray compressed;
    // Each row is filtered against the row above ("up"): cheap, and flat artwork compresses well with it.
    std::vector<unsigned char> line(rowBytes + 1), previous(rowBytes, 0), current(rowBytes);
    unsigned char buffer[1 << 16];
    // The loop runs once more than there are rows; the extra pass gives no input and asks deflate
    // to finish the stream.
    for (int y = 0; y <= image.height; ++y) {
        const bool last = y == image.height;
        if (!last) {
            const unsigned char *src = image.row(y);
            if (rgb)
                for (int x = 0; x < image.width; ++x)
                    std::memcpy(&current[size_t(x) * 3], src + size_t(x) * 4, 3);
            else
                std::memcpy(current.data(), src, rowBytes);
            // Filter type 2 (up). `previous` starts as zeros, so the first row is stored
            // unchanged; differences wrap modulo 256, as the decoder's addition expects.
            line[0] = 2;
            for (size_t i = 0; i < rowBytes; ++i)
                line[i + 1] = (unsigned char)(current[i] - previous[i]);
            // The row just filtered becomes `previous`; the old buffer is overwritten by the next
            // row's copy.
            std::swap(previous, current);
        }
        zs.next_in = line.data();
        zs.avail_in = last ? 0 : uInt(line.size());
        int rc;
        // deflate is called again while it fills the whole buffer, since more output may be
        // pending. When finishing, it is also called again while it returns Z_OK, that is until
        // the stream's end or an error.
        do {
            zs.next_out = buffer;
            zs.avail_out = sizeof buffer;
            rc = deflate(&zs, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(reinterpret_cast<const char *>(buffer), qsizetype(sizeof buffer - zs.avail_out));
        } while (zs.avail_out == 0 || (last && rc == Z_OK));
        if (rc == Z_STREAM_ERROR) {
            deflateEnd(&zs);
            throw Error(QStringLiteral("zlib: compression failed"));
        }
    }
    deflateEnd(&zs);
    // The stream is split into IDAT chunks of at most 16 MiB (1 << 24 bytes). Decoders join IDAT
    // data back into one stream, so where it is split does not matter.
    constexpr qsizetype kChunk = qsizetype(1) << 24;
    for (qsizetype at = 0; at < compressed.size(); at += kChunk)
        appendChunk(out, "IDAT", QByteArrayView(compressed).sliced(at, std::min(kChunk, compressed.size() - at)));
    appendChunk(out, "IEND", {});
    return out;
}

QSize pngSize(QByteArrayView bytes)
{
    // 24 bytes reach the end of IHDR's height: 8 signature bytes, 4 of length, 4 of type, then the
    // width at 16 and the height at 20. Only the first chunk is looked at, and no CRC is checked.
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 8) != 0 ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return {};
    const quint32 w = qFromBigEndian<quint32>(bytes.data() + 16), h = qFromBigEndian<quint32>(bytes.data() + 20);
    // A side of zero or above ten times kMaxSide gives an invalid, default QSize.
    if (w == 0 || h == 0 || w > quint32(kMaxSide) * 10 || h > quint32(kMaxSide) * 10)
        return {};
    return QSize(int(w), int(h));
}

RgbaImage decodePng(QByteArrayView bytes)
{
    const QSize size = pngSize(bytes);
    // 33 bytes hold the signature and the whole 25-byte IHDR chunk, so the header fields at 24 to
    // 28 can be read below.
    if (!size.isValid() || bytes.size() < 33)
        throw Error(QStringLiteral("PNG: not a PNG file"));
    if (qint64(size.width()) * size.height() > kMaxPixels)
        throw Error(QStringLiteral("PNG: %1 x %2 pixels are too many").arg(size.width()).arg(size.height()));
    // Bytes 24 and 25 are IHDR's bit depth and colour type; byte 28 is its interlace method.
    const int depth = (unsigned char)bytes[24], type = (unsigned char)bytes[25];
    if (bytes[28] != 0)
        throw Error(QStringLiteral("PNG: interlaced pictures are not read here"));
    int channels = 0;
    switch (type) {
    case 0:
        channels = 1;
        break;
    case 2:
        channels = 3;
        break;
    case 3:
        channels = 1;
        break;
    case 4:
        channels = 2;
        break;
    case 6:
        channels = 4;
        break;
    default:
        throw Error(QStringLiteral("PNG: unknown colour type %1").arg(type));
    }
    // Only depth 8, or 16 for types other than palette, is decoded, so every sample is a whole
    // number of bytes. For 16-bit RGBA, bpp is 8.
    if (!(depth == 8 || (depth == 16 && type != 3)))
        throw Error(QStringLiteral("PNG: %1 bits per sample are not read here").arg(depth));
    const size_t bpp = size_t(channels) * size_t(depth / 8), rowBytes = bpp * size_t(size.width());
    // Each stored row has a leading filter byte: an 8-bit RGB picture 3 pixels wide and 2 rows
    // high inflates to (9 + 1) * 2 = 20 bytes.
    const size_t total = (rowBytes + 1) * size_t(size.height());

    std::vector<unsigned char> raw(total);
    // Entries PLTE never fills stay zero, so an index past the palette decodes to transparent
    // black. PLTE sets alpha to 255, and a later tRNS lowers it.
    unsigned char palette[256][4] = {};
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw Error(QStringLiteral("zlib: cannot start inflating"));
    zs.next_out = raw.data();
    zs.avail_out = uInt(total);
    bool ended = false;
    // The walk starts right after the signature. IHDR and any chunk type not named below are
    // skipped by their length, and CRCs are not checked here.
    qsizetype at = 8;
    try {
        while (!ended) {
            // The smallest chunk is 12 bytes: length, type and CRC with no data.
            if (bytes.size() - at < 12)
                throw Error(QStringLiteral("PNG: the file ends inside a chunk"));
            const quint32 length = qFromBigEndian<quint32>(bytes.data() + at);
            const QByteArrayView chunkType = bytes.sliced(at + 4, 4);
            // The length is compared as unsigned 32-bit against what remains after the chunk's own
            // 12 bytes, so a huge length cannot wrap the position.
            if (length > quint32(bytes.size() - at - 12))
                throw Error(QStringLiteral("PNG: a chunk runs past the end of the file"));
            const QByteArrayView data = bytes.sliced(at + 8, length);
            if (chunkType == "PLTE") {
                for (quint32 i = 0; i < std::min<quint32>(length / 3, 256); ++i)
                    palette[i][0] = data[3 * i], palette[i][1] = data[3 * i + 1], palette[i][2] = data[3 * i + 2],
                    palette[i][3] = 255;
            } else if (chunkType == "tRNS" && type == 3) {
                for (quint32 i = 0; i < std::min<quint32>(length, 256); ++i)
                    palette[i][3] = data[i];
            } else if (chunkType == "IDAT") {
                zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
                zs.avail_in = uInt(length);
                // Inflates straight into `raw`. If `raw` is full before the stream has ended, the
                // data are rejected as holding more than the header's size. Reaching the stream's
                // end stops the chunk walk.
                while (zs.avail_in > 0 && !ended) {
                    const int rc = inflate(&zs, Z_NO_FLUSH);
                    if (rc == Z_STREAM_END)
                        ended = true;
                    else if (rc != Z_OK || zs.avail_out == 0)
                        throw Error(QStringLiteral("PNG: damaged or oversized picture data"));
                }
            } else if (chunkType == "IEND") {
                // The walk stops at the end of the stream or at IEND, whichever comes first;
                // chunks after that are not read.
                break;
            }
            at += 12 + qsizetype(length);
        }
    } catch (...) {
        // inflateEnd has to run on every throw so zlib's state is released.
        inflateEnd(&zs);
        throw;
    }
    inflateEnd(&zs);
    // The stream must have ended and `raw` must be exactly full; a stream that ends early leaves
    // avail_out above zero.
    if (!ended || zs.avail_out != 0)
        throw Error(QStringLiteral("PNG: the picture data are incomplete"));

    RgbaImage image;
    image.width = size.width();
    image.height = size.height();
    image.pixels.resize(size_t(image.width) * size_t(image.height) * 4);
    // Bytes per sample, 1 or 2: pixels step by bpp, and channels within a pixel step by this.
    const size_t step = size_t(depth / 8);
    for (int y = 0; y < image.height; ++y) {
        unsigned char *row = raw.data() + size_t(y) * (rowBytes + 1);
        // The row above is passed at its own start, where the memmove of the previous iteration
        // put it.
        unfilter(row[0], row + 1, y > 0 ? row - (rowBytes + 1) : nullptr, rowBytes, bpp);
        // The unfiltered row moves one byte left so that the next row finds it where it expects.
        std::memmove(row, row + 1, rowBytes);
        unsigned char *out = image.row(y);
        for (int x = 0; x < image.width; ++x, out += 4) {
            const unsigned char *s = row + size_t(x) * bpp;
            auto sample = [&](int c) { return s[size_t(c) * step]; }; // the high byte of a 16-bit sample
            switch (type) {
            case 0:
                // Gray and gray-with-alpha copy their one gray sample into red, green and blue.
                out[0] = out[1] = out[2] = sample(0), out[3] = 255;
                break;
            case 2:
                out[0] = sample(0), out[1] = sample(1), out[2] = sample(2), out[3] = 255;
                break;
            case 3:
                // Palette pictures are depth 8 only, so s[0] is an index from 0 to 255, always
                // inside the 256-entry table.
                std::memcpy(out, palette[s[0]], 4);
                break;
            case 4:
                out[0] = out[1] = out[2] = sample(0), out[3] = sample(1);
                break;
            default:
                out[0] = sample(0), out[1] = sample(1), out[2] = sample(2), out[3] = sample(3);
                break;
            }
        }
    }
    return image;
}

namespace {

// The rows of the picture data, pass by pass (one pass unless interlaced): each row starts with its filter
// byte and holds `bytes` more.
struct RowRun {
    // `rows` rows in the pass, each `bytes` bytes long after its filter byte.
    size_t rows, bytes;
};

std::vector<RowRun> rowRuns(quint32 width, quint32 height, int bitsPerPixel, bool interlaced)
{
    // Bytes for w pixels, rounded up: 5 pixels take 1 byte at 1 bit per pixel and 15 bytes at 24
    // bits.
    const auto rowBytes = [&](quint64 w) { return size_t((w * quint64(bitsPerPixel) + 7) / 8); };
    if (!interlaced)
        return {{height, rowBytes(width)}};
    // The seven Adam7 passes, each given as x start, y start, x step and y step.
    static const int passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::vector<RowRun> out;
    for (const auto &p : passes) {
        // The columns and rows a pass covers, rounded up. For width 5, the first pass (start 0,
        // step 8) takes (5 + 7) / 8 = 1 column, and the second (start 4) takes (5 - 4 + 7) / 8 =
        // 1. Passes with no rows or no columns store nothing and are left out.
        const quint64 w = width > quint32(p[0]) ? (width - p[0] + p[2] - 1) / p[2] : 0;
        const quint64 h = height > quint32(p[1]) ? (height - p[1] + p[3] - 1) / p[3] : 0;
        if (w > 0 && h > 0)
            out.push_back({size_t(h), rowBytes(w)});
    }
    return out;
}

// The bit depths PNG allows for each colour type; any other colour type is refused.
bool validDepth(int type, int depth)
{
    switch (type) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

} // namespace

// Walks the chunks once, inflating IDAT data into a small buffer whose bytes are counted, not
// kept. `consume` advances through the runs from rowRuns, one per interlace pass, and checks each
// row's filter byte. The order enforced is IHDR first, PLTE before IDAT for palette pictures, and
// IEND only after the last row. Bytes inflated past the last row are ignored.
void verifyPng(QByteArrayView bytes, qint64 maxPixels)
{
    const auto damaged = [](const QString &why) { return Error(QStringLiteral("damaged PNG picture: %1").arg(why)); };
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0)
        throw Error(QStringLiteral("not a PNG picture"));
    std::vector<RowRun> runs;
    size_t run = 0, rowsLeft = 0, inRow = 0; // where the inflated data stand: run, its rows to come, row byte
    bool headerSeen = false, paletteSeen = false, dataDone = false, paletteNeeded = false;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw Error(QStringLiteral("zlib: cannot start inflating"));
    // inflateEnd runs however the function is left, by a throw or a return.
    const auto finish = qScopeGuard([&] { inflateEnd(&zs); });
    // Takes the next inflated bytes: a row's filter byte must be a known one.
    const auto consume = [&](const unsigned char *p, size_t n) {
        while (n > 0 && !dataDone) {
            // A filter byte is the first byte of each row, so it is checked only when inRow is 0;
            // 0 to 4 are the known filters.
            if (inRow == 0 && p[0] > 4)
                throw damaged(QStringLiteral("unknown row filter %1").arg(p[0]));
            // Takes at most what is left of the current row, counting its filter byte: for rows of
            // 10 bytes with inRow at 4, up to 7 bytes.
            const size_t take = std::min(n, runs[run].bytes + 1 - inRow);
            inRow += take, p += take, n -= take;
            if (inRow == runs[run].bytes + 1) {
                inRow = 0;
                if (--rowsLeft == 0) {
                    // Moves on to the next run that has rows; after the last run, dataDone stops
                    // all further counting.
                    while (++run < runs.size() && runs[run].rows == 0) {
                    }
                    if (run == runs.size())
                        dataDone = true;
                    else
                        rowsLeft = runs[run].rows;
                }
            }
        }
    };
    unsigned char buffer[1 << 15];
    for (qsizetype at = 8;;) {
        if (bytes.size() - at < 12)
            throw damaged(QStringLiteral("it ends before its end chunk"));
        const quint32 length = qFromBigEndian<quint32>(bytes.data() + at);
        if (length > quint32(bytes.size() - at - 12))
            throw damaged(QStringLiteral("a chunk runs past the end of the file"));
        const QByteArrayView type = bytes.sliced(at + 4, 4);
        const QByteArrayView data = bytes.sliced(at + 8, length);
        // Bit 5 of the first type letter is clear for critical chunks. Only those have their CRC
        // checked, over the type and data, which lie next to each other.
        const bool critical = !(type[0] & 0x20);
        if (critical) {
            const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type.data()), uInt(4 + length));
            if (quint32(crc) != qFromBigEndian<quint32>(bytes.data() + at + 8 + length))
                throw damaged(QStringLiteral("%1: CRC error").arg(QString::fromLatin1(type)));
        }
        // The position moves past the whole chunk before its type is handled, so no branch below
        // has to advance it.
        at += 12 + qsizetype(length);
        if (!headerSeen) {
            if (type != "IHDR" || length != 13)
                throw damaged(QStringLiteral("it does not start with its header"));
            headerSeen = true;
            const quint32 w = qFromBigEndian<quint32>(data.data()), h = qFromBigEndian<quint32>(data.data() + 4);
            const int depth = quint8(data[8]), colour = quint8(data[9]);
            // PNG limits each side to 2^31 - 1.
            if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
                throw damaged(QStringLiteral("a size of %1 x %2").arg(w).arg(h));
            // Pictures that are too large are refused with their own message, not as damaged.
            if (qint64(w) * h > maxPixels)
                throw Error(QStringLiteral("PNG: %1 x %2 pixels are too many").arg(w).arg(h));
            // Byte 10 (compression) and byte 11 (filter method) must be 0, and byte 12 (interlace)
            // must be 0 or 1.
            if (!validDepth(colour, depth) || data[10] != 0 || data[11] != 0 || quint8(data[12]) > 1)
                throw damaged(QStringLiteral("the header's fields are invalid"));
            // Channels per colour type: 3 for RGB, 2 for gray with alpha, 4 for RGBA, otherwise 1.
            // A 4-bit palette row of 5 pixels is then (20 + 7) / 8 = 3 bytes.
            const int channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
            paletteNeeded = colour == 3;
            runs = rowRuns(w, h, channels * depth, data[12] == 1);
            // The run list is never empty here, because the first pass always covers pixel (0, 0).
            rowsLeft = runs.front().rows;
        } else if (type == "PLTE") {
            // A palette holds 1 to 256 entries of 3 bytes each.
            if (length == 0 || length % 3 != 0 || length > 768)
                throw damaged(QStringLiteral("a palette of %1 bytes").arg(length));
            paletteSeen = true;
        } else if (type == "IDAT") {
            if (paletteNeeded && !paletteSeen)
                throw damaged(QStringLiteral("the palette is missing"));
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
            zs.avail_in = uInt(length);
            while (zs.avail_in > 0 && !dataDone) {
                zs.next_out = buffer;
                zs.avail_out = sizeof buffer;
                const int rc = inflate(&zs, Z_NO_FLUSH);
                // Z_BUF_ERROR is accepted only when the call still produced some output.
                if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && zs.avail_out < sizeof buffer))
                    throw damaged(QStringLiteral("its picture data do not inflate"));
                consume(buffer, sizeof buffer - zs.avail_out);
                if (rc == Z_STREAM_END)
                    break;
            }
        } else if (type == "IEND") {
            // IEND is accepted only once every row of every pass has been counted.
            if (!dataDone)
                throw damaged(QStringLiteral("its picture data end before the last row"));
            return;
        }
    }
}

// The output starts all zero, so whatever the source does not cover is transparent black, and an
// empty overlap copies nothing. Example: a 4-wide source at x = -2 and a 3-wide target at x = 0
// overlap in x 0 to 1, which is copied to target column 0 from source column 2.
RgbaImage placeInto(const RgbaImage &source, QPoint sourceOrigin, const QRect &target)
{
    RgbaImage out;
    out.width = target.width();
    out.height = target.height();
    out.pixels.assign(size_t(out.width) * size_t(out.height) * 4, 0);
    const QRect overlap = QRect(sourceOrigin, QSize(source.width, source.height)).intersected(target);
    for (int y = overlap.top(); y <= overlap.bottom(); ++y)
        std::memcpy(out.row(y - target.top()) + size_t(overlap.left() - target.left()) * 4,
                    source.row(y - sourceOrigin.y()) + size_t(overlap.left() - sourceOrigin.x()) * 4,
                    size_t(overlap.width()) * 4);
    return out;
}

// Encodes the layer's decoded pixels at encodePng's default level.
QByteArray LayeredDesign::png(int index) const
{
    return encodePng(pixels(index));
}

} // namespace vorn::design
