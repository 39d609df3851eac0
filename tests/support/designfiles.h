/*
 * Builds small layered test images in memory as byte arrays. makePsd and makeRawPsd write a
 * Photoshop header, a layer-and-mask section whose layer records come before all channel data, and
 * a blank raw composite. makeOra and makeOraXml place PNG members and a stack.xml into an archive;
 * makeZip writes it as a local header per member, then a central directory and an end record.
 * makePsd draws its pixels from testPixel through psdChannel, while makeOra takes pictures from
 * the caller's png function and makeRawPsd takes channel bytes as given. The endian writers in
 * detail append to the array passed in and are shared by every builder.
 */
#pragma once
// Small layered designs written by the tests themselves: Photoshop documents (8 or 16 bits, RLE or raw
// layers, Unicode names, hidden flags, groups; or records and channels exactly as given) and OpenRaster
// archives (stored or deflated members; or a stack written by hand).
// Every layer's pixel (x, y) is testPixel(layer, x, y), so a reader that mixes rows, columns, channels or
// layers up shows it.
#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <zlib.h>

#include <array>
#include <functional>
#include <vector>

namespace vorn::testfiles {

// Channel 0 encodes the layer, 1 the column and 2 the row. Alpha is 255 where x + y is a multiple
// of 3, and 128 + layer elsewhere. Layer 1 at (2, 1) gives {47, 6, 5, 255}, and large values wrap
// modulo 256.
inline std::array<unsigned char, 4> testPixel(int layer, int x, int y)
{
    return {(unsigned char)(40 * layer + 7), (unsigned char)(x * 3), (unsigned char)(y * 5),
            (unsigned char)((x + y) % 3 == 0 ? 255 : 128 + layer)};
}

struct TestLayer {
    QString name;
    // Where the layer sits on the canvas; testPixel coordinates are relative to its top-left
    // corner.
    QRect bounds;
    // Adds the PSD hidden flag bit and writes visibility="hidden" in OpenRaster.
    bool hidden = false;
    int section = 0;         // PSD group marker: 1 opens a group (its top entry), 3 ends it (below its layers)
    bool unicodeName = true; // PSD: also write the Unicode name block
};

namespace detail {
// The four writers append the value truncated to 16 or 32 bits, in the byte order their names
// give.
inline void be16(QByteArray &b, int v)
{
    char c[2];
    qToBigEndian<quint16>(quint16(v), c);
    b.append(c, 2);
}
inline void be32(QByteArray &b, qint64 v)
{
    char c[4];
    qToBigEndian<quint32>(quint32(v), c);
    b.append(c, 4);
}
inline void le16(QByteArray &b, int v)
{
    char c[2];
    qToLittleEndian<quint16>(quint16(v), c);
    b.append(c, 2);
}
inline void le32(QByteArray &b, qint64 v)
{
    char c[4];
    qToLittleEndian<quint32>(quint32(v), c);
    b.append(c, 4);
}
// PackBits: repeats of three or more as runs, the rest as literals.
inline QByteArray packBits(const QByteArray &row)
{
    QByteArray out;
    qsizetype i = 0;
    while (i < row.size()) {
        qsizetype run = 1;
        while (i + run < row.size() && run < 128 && row[i + run] == row[i])
            ++run;
        // A run of n bytes becomes the header 1 - n and one byte. "AAAAB" encodes as -3, 'A', then
        // 0, 'B'.
        if (run >= 3) {
            out.append(char(1 - run));
            out.append(row[i]);
            i += run;
            continue;
        }
        // A literal stops before three equal bytes, so the next pass encodes those as a run.
        // Because the run branch was not taken, at least one byte is always taken and the loop
        // advances. Both kinds of block stop at 128 bytes.
        qsizetype lit = 0;
        while (i + lit < row.size() && lit < 128 &&
               !(i + lit + 2 < row.size() && row[i + lit] == row[i + lit + 1] && row[i + lit] == row[i + lit + 2]))
            ++lit;
        out.append(char(lit - 1));
        out.append(row.mid(i, lit));
        i += lit;
    }
    return out;
}
} // namespace detail

// A channel (0..2 colour, -1 alpha) of layer `index` as stored: compression word, row lengths, samples.
inline QByteArray psdChannel(int index, const QRect &r, int channel, int depth, bool rle)
{
    QByteArray out;
    detail::be16(out, rle ? 1 : 0);
    std::vector<QByteArray> rows;
    for (int y = 0; y < r.height(); ++y) {
        QByteArray row;
        for (int x = 0; x < r.width(); ++x) {
            // Channel -1 reads the alpha entry of testPixel.
            const unsigned char v = testPixel(index, x, y)[size_t(channel < 0 ? 3 : channel)];
            row.append(char(v));
            if (depth == 16)
                row.append(char(v)); // v * 257: the same 8-bit value back
        }
        rows.push_back(rle ? detail::packBits(row) : row);
    }
    // RLE channels list every row's packed length before any row data; raw channels go straight to
    // the samples.
    if (rle)
        for (const QByteArray &row : rows)
            detail::be16(out, int(row.size()));
    for (const QByteArray &row : rows)
        out += row;
    return out;
}

inline QByteArray makePsd(int width, int height, const std::vector<TestLayer> &layers, int depth = 8, bool rle = true)
{
    using namespace detail;
    QByteArray f("8BPS");
    // Version 1 and six reserved bytes, then 3 channels, height before width, the depth, and
    // colour mode 3 for RGB.
    be16(f, 1);
    f.append(6, '\0');
    be16(f, 3);
    be32(f, height);
    be32(f, width);
    be16(f, depth);
    be16(f, 3);
    be32(f, 0); // colour mode data
    be32(f, 0); // image resources
    QByteArray records, data;
    for (size_t i = 0; i < layers.size(); ++i) {
        const TestLayer &l = layers[i];
        const QRect r = l.bounds;
        // The record's rectangle is top, left, bottom, right, with bottom and right exclusive.
        be32(records, r.top());
        be32(records, r.left());
        be32(records, r.top() + r.height());
        be32(records, r.left() + r.width());
        be16(records, 4);
        // Four channels per layer, alpha first. Each recorded length includes the compression word
        // that psdChannel puts in front.
        for (int ch : {-1, 0, 1, 2}) {
            const QByteArray c = psdChannel(int(i), r, ch, depth, rle);
            be16(records, ch);
            be32(records, c.size());
            data += c;
        }
        records += "8BIMnorm";
        // Opacity 255, clipping 0, flags with 0x02 added when hidden, and a filler byte.
        records.append(char(255)).append('\0').append(char(l.hidden ? 0x0A : 0x08)).append('\0');
        QByteArray extra;
        // Empty mask and blending-range blocks come first. The Latin-1 name follows as a
        // length-prefixed string, padded so the block is a multiple of 4.
        be32(extra, 0);
        be32(extra, 0);
        const QByteArray ascii = l.name.toLatin1();
        extra.append(char(ascii.size())).append(ascii);
        while (extra.size() % 4)
            extra.append('\0');
        if (l.unicodeName) {
            // A character count followed by UTF-16 units, padded to a multiple of 4.
            QByteArray block;
            be32(block, l.name.size());
            for (QChar ch : l.name)
                be16(block, ch.unicode());
            while (block.size() % 4)
                block.append('\0');
            extra += "8BIMluni";
            be32(extra, block.size());
            extra += block;
        }
        if (l.section) {
            extra += "8BIMlsct";
            be32(extra, 4);
            be32(extra, l.section);
        }
        // The extra-data length covers the names and every block after them.
        be32(records, extra.size());
        records += extra;
    }
    QByteArray info;
    be16(info, int(layers.size()));
    info += records + data;
    // The layer info is padded to an even length before its own length is written.
    if (info.size() % 2)
        info.append('\0');
    QByteArray layerAndMask;
    be32(layerAndMask, info.size());
    layerAndMask += info;
    be32(layerAndMask, 0); // global layer mask
    be32(f, layerAndMask.size());
    f += layerAndMask;
    be16(f, 0); // the composite: raw, blank
    // The flat composite is all zero: width × height × 3 channels × bytes per sample.
    f.append(qsizetype(width) * height * 3 * (depth / 8), '\0');
    return f;
}

struct ZipMember {
    QString name;
    QByteArray data;
    bool deflate = false;
};

inline QByteArray makeZip(const std::vector<ZipMember> &members)
{
    using namespace detail;
    QByteArray out, directory;
    for (const ZipMember &m : members) {
        // Stored members keep their bytes unchanged.
        QByteArray packed = m.data;
        if (m.deflate) {
            // Negative window bits give raw deflate with no zlib header. The buffer is
            // compressBound plus slack so that one Z_FINISH call completes, and it is then cut to
            // the bytes written.
            packed.resize(qsizetype(compressBound(uLong(m.data.size()))) + 64);
            z_stream zs{};
            deflateInit2(&zs, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(m.data.data()));
            zs.avail_in = uInt(m.data.size());
            zs.next_out = reinterpret_cast<Bytef *>(packed.data());
            zs.avail_out = uInt(packed.size());
            deflate(&zs, Z_FINISH);
            packed.resize(qsizetype(zs.total_out));
            deflateEnd(&zs);
        }
        // The CRC is taken over the uncompressed data.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(m.data.data()), uInt(m.data.size()));
        const QByteArray name = m.name.toUtf8();
        // The local header's offset, which the directory entry records.
        const qint64 offset = out.size();
        le32(out, 0x04034b50);
        le16(out, 20);
        le16(out, 0x800);
        le16(out, m.deflate ? 8 : 0);
        // The modification stamp is left zero; CRC, compressed size and uncompressed size follow.
        le32(out, 0);
        le32(out, qint64(crc));
        le32(out, packed.size());
        le32(out, m.data.size());
        le16(out, int(name.size()));
        le16(out, 0);
        out += name + packed;
        // The central entry repeats the local fields and adds a second version field, empty
        // comment, disk and attribute fields, and the local header's offset.
        le32(directory, 0x02014b50);
        le16(directory, 20);
        le16(directory, 20);
        le16(directory, 0x800);
        le16(directory, m.deflate ? 8 : 0);
        le32(directory, 0);
        le32(directory, qint64(crc));
        le32(directory, packed.size());
        le32(directory, m.data.size());
        le16(directory, int(name.size()));
        le16(directory, 0);
        le16(directory, 0);
        le16(directory, 0);
        le16(directory, 0);
        le32(directory, 0);
        le32(directory, offset);
        directory += name;
    }
    const qint64 directoryOffset = out.size();
    out += directory;
    // The end record: disk numbers zero, the member count twice, the directory's size and offset,
    // and no comment.
    le32(out, 0x06054b50);
    le16(out, 0);
    le16(out, 0);
    le16(out, int(members.size()));
    le16(out, int(members.size()));
    le32(out, directory.size());
    le32(out, directoryOffset);
    le16(out, 0);
    return out;
}

// An OpenRaster archive: `layers` bottom first (stack.xml lists them top first); `png(i)` gives layer i's
// picture. Layers named in `hiddenGroup` go into a hidden nested stack.
inline QByteArray makeOra(int width, int height, const std::vector<TestLayer> &layers,
                          const std::function<QByteArray(int)> &png, const QStringList &hiddenGroup = {})
{
    // mimetype is the first member, stored uncompressed.
    std::vector<ZipMember> members{{QStringLiteral("mimetype"), "image/openraster", false}};
    QString visibleXml, hiddenXml;
    // Layers arrive bottom first and each element is prepended, so stack.xml lists them top first.
    // Layer i is stored as data/layer<i>.png.
    for (size_t i = 0; i < layers.size(); ++i) {
        const TestLayer &l = layers[i];
        const QString src = QStringLiteral("data/layer%1.png").arg(i);
        const QString element = QStringLiteral("<layer name=\"%1\" src=\"%2\" x=\"%3\" y=\"%4\" visibility=\"%5\"/>\n")
                                    .arg(l.name.toHtmlEscaped(), src)
                                    .arg(l.bounds.x())
                                    .arg(l.bounds.y())
                                    .arg(l.hidden ? QStringLiteral("hidden") : QStringLiteral("visible"));
        (hiddenGroup.contains(l.name) ? hiddenXml : visibleXml).prepend(element);
        members.push_back({src, png(int(i)), false});
    }
    // The hidden group is prepended last, so it sits above all visible layers as a hidden stack
    // named old.
    if (!hiddenXml.isEmpty())
        visibleXml.prepend(QStringLiteral("<stack name=\"old\" visibility=\"hidden\">\n%1</stack>\n").arg(hiddenXml));
    const QString xml = QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n<image w=\"%1\" h=\"%2\">\n"
                                       "<stack>\n%3</stack>\n</image>\n")
                            .arg(width)
                            .arg(height)
                            .arg(visibleXml);
    // stack.xml is the last member and the only deflated one.
    members.push_back({QStringLiteral("stack.xml"), xml.toUtf8(), true});
    return makeZip(members);
}

// A Photoshop document of 8-bit RGB layers whose channels are given as stored (id, compression word and
// data), without names beyond "L".
struct RawLayer {
    QRect bounds;
    std::vector<std::pair<int, QByteArray>> channels;
};

// Same layout as makePsd at 8 bits, but channel ids and bytes are copied as given. Each layer is
// named "L" with no Unicode block, and none is hidden or grouped.
inline QByteArray makeRawPsd(int width, int height, const std::vector<RawLayer> &layers)
{
    using namespace detail;
    QByteArray f("8BPS");
    be16(f, 1);
    f.append(6, '\0');
    be16(f, 3);
    be32(f, height);
    be32(f, width);
    be16(f, 8);
    be16(f, 3);
    be32(f, 0);
    be32(f, 0);
    QByteArray records, data;
    for (const RawLayer &l : layers) {
        be32(records, l.bounds.top());
        be32(records, l.bounds.left());
        be32(records, l.bounds.top() + l.bounds.height());
        be32(records, l.bounds.left() + l.bounds.width());
        be16(records, int(l.channels.size()));
        for (const auto &[id, bytes] : l.channels) {
            be16(records, id);
            be32(records, bytes.size());
            data += bytes;
        }
        records += "8BIMnorm";
        records.append(char(255)).append('\0').append(char(0x08)).append('\0');
        QByteArray extra;
        be32(extra, 0);
        be32(extra, 0);
        // The name "L": a one-byte length, the letter and two zero bytes, four bytes in all.
        extra.append(char(1)).append('L').append(2, '\0');
        be32(records, extra.size());
        records += extra;
    }
    QByteArray info;
    be16(info, int(layers.size()));
    info += records + data;
    if (info.size() % 2)
        info.append('\0');
    QByteArray layerAndMask;
    be32(layerAndMask, info.size());
    layerAndMask += info;
    be32(layerAndMask, 0);
    be32(f, layerAndMask.size());
    f += layerAndMask;
    be16(f, 0);
    // A raw, blank 8-bit composite.
    f.append(qsizetype(width) * height * 3, '\0');
    return f;
}

// An OpenRaster archive of a canvas, the layer elements of its stack (top first) and its members.
inline QByteArray makeOraXml(const QString &layersXml, std::vector<ZipMember> members, QSize canvas = {16, 16})
{
    // members is a copy, so adding mimetype in front and stack.xml at the end leaves the caller's
    // list unchanged. The canvas defaults to 16 by 16.
    members.insert(members.begin(), {QStringLiteral("mimetype"), "image/openraster", false});
    const QString xml = QStringLiteral("<?xml version='1.0' encoding='UTF-8'?>\n<image w=\"%1\" h=\"%2\"><stack>%3"
                                       "</stack></image>\n")
                            .arg(canvas.width())
                            .arg(canvas.height())
                            .arg(layersXml);
    members.push_back({QStringLiteral("stack.xml"), xml.toUtf8(), true});
    return makeZip(members);
}

} // namespace vorn::testfiles
