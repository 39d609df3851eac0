/*
 * Reads version-1 Photoshop documents, RGB or grayscale at 8 or 16 bits, into a PsdDesign. readPsd
 * checks the header and finds the layer information. readLayerInfo turns each layer record into a
 * DesignLayer and a PsdLayer, cuts each channel's bytes from the data after the records, and hands
 * the group markers to applyGroups. Channel bytes stay views into the file and are decoded through
 * decodeChannel only when pixels() is asked for a layer. A document without layer records gets its
 * flattened image as a single layer named Background.
 */
#include "designimport/psdreader.h"

#include "designimport/bytecursor.h"
#include "framework/utf8.h"
#include "platform/ansicodepage.h"

#include <zlib.h>

#include <cstring>

namespace vorn::design {

namespace {

struct Channel {
    // -1 is transparency, 0 to 2 are the colours (only 0 in grayscale), and -2 and below are
    // masks.
    int id = 0;
    QByteArrayView data;   // a layer's: the compression word, row lengths and samples; the composite's: samples
    // -1 for a layer's channel, whose data begin with their own word.
    int compression = -1;  // the composite's channels share one compression word ...
    QByteArrayView counts; // ... and a table of row lengths
};

struct PsdLayer {
    std::vector<Channel> channels;
    // Applied to the alpha bytes after the channels are decoded.
    quint8 opacity = 255;
};

// A deflated channel may claim at most this many bytes per byte it is made of (zlib's own limit is 1032).
constexpr qint64 kMaxExpansion = 1100;

// `records` runs parallel to the base class's `layers`: index i of each describes the same layer.
class PsdDesign : public LayeredDesign {
public:
    int depth = 8;
    // In grayscale only channel 0 carries colour.
    bool gray = false;
    std::vector<PsdLayer> records;
    RgbaImage pixels(int index) const override;
};

quint16 sampleAt(const unsigned char *p, int depth)
{
    // Scales a big-endian 16-bit sample to 0 to 255 with rounding: 32768 gives 128 and 65535 gives
    // 255.
    return depth == 8 ? p[0] : quint16(((unsigned(p[0]) << 8 | p[1]) * 255u + 32767u) / 65535u);
}

// Decodes one channel of `width` x `height` samples into byte `offset` of every RGBA pixel of `out`.
void decodeChannel(const Channel &ch, int width, int height, int depth, RgbaImage &out, int offset)
{
    ByteCursor c(ch.data, "PSD");
    // A layer's own compression word comes first in its data; composite channels use the shared
    // value.
    const int compression = ch.compression >= 0 ? ch.compression : c.u16("a channel's compression");
    const qint64 rowBytes = qint64(width) * depth / 8;
    std::vector<unsigned char> row(size_t(rowBytes), 0);
    // Writes one row's samples into every fourth byte from `offset`, leaving the other three bytes
    // of each pixel as they are.
    auto put = [&](int y, const unsigned char *samples) {
        unsigned char *dst = out.row(y) + offset;
        for (int x = 0; x < width; ++x)
            dst[size_t(x) * 4] = (unsigned char)sampleAt(samples + qint64(x) * depth / 8, depth);
    };
    // 0 is raw rows, 1 is PackBits runs with a 16-bit length per row, 2 is zip, and 3 is zip with
    // prediction within each row.
    if (compression == 0) {
        for (int y = 0; y < height; ++y)
            put(y, reinterpret_cast<const unsigned char *>(c.take(rowBytes, "raw channel data").data()));
    } else if (compression == 1) {
        // The row lengths come from the composite's shared table or, for a layer, from the height
        // * 2 bytes after its compression word.
        ByteCursor counts(ch.compression >= 0 ? ch.counts : c.take(qint64(height) * 2, "the row lengths of a channel"),
                          "PSD");
        for (int y = 0; y < height; ++y) {
            ByteCursor packed(c.take(counts.u16("a row length"), "a packed row"), "PSD");
            qint64 filled = 0;
            while (packed.left() > 0) {
                // A header n from 0 to 127 copies the next n + 1 bytes, -1 to -127 repeats the
                // next byte 1 - n times (-2 gives 3 copies), and -128 is skipped. Each run is
                // checked against the row's length before it is written.
                const int n = qint8(packed.u8("a run header"));
                if (n >= 0) {
                    if (filled + n + 1 > rowBytes)
                        throw Error(QStringLiteral("PSD: a packed row is longer than its layer"));
                    std::memcpy(row.data() + filled, packed.take(n + 1, "a literal run").data(), size_t(n) + 1);
                    filled += n + 1;
                } else if (n != -128) {
                    if (filled + 1 - n > rowBytes)
                        throw Error(QStringLiteral("PSD: a packed row is longer than its layer"));
                    std::memset(row.data() + filled, packed.u8("a repeat run"), size_t(1 - n));
                    filled += 1 - n;
                }
            }
            // The reused `row` must be filled exactly, so no bytes from the row before can leak
            // into this one.
            if (filled != rowBytes)
                throw Error(QStringLiteral("PSD: a packed row is shorter than its layer"));
            put(y, row.data());
        }
    } else if (compression == 2 || compression == 3) {
        // All of the channel's remaining bytes are the zip stream, which must inflate to exactly
        // rowBytes * height bytes.
        const qint64 total = rowBytes * height;
        std::vector<unsigned char> all(static_cast<size_t>(total));
        uLongf produced = uLongf(total);
        const QByteArrayView packed = c.take(c.left(), "zip data");
        if (uncompress(all.data(), &produced, reinterpret_cast<const Bytef *>(packed.data()), uLong(packed.size())) !=
                Z_OK ||
            qint64(produced) != total)
            throw Error(QStringLiteral("PSD: damaged zip-compressed channel data"));
        for (int y = 0; y < height; ++y) {
            unsigned char *r = all.data() + y * rowBytes;
            // Prediction stores each sample as its difference from the one before it in the row.
            // 8-bit bytes are summed as a running total, so 5, 3, 2 become 5, 8, 10. 16-bit
            // samples are added as big-endian words modulo 65536, from the second sample on.
            if (compression == 3 && depth == 8)
                for (qint64 i = 1; i < rowBytes; ++i)
                    r[i] = (unsigned char)(r[i] + r[i - 1]);
            else if (compression == 3)
                for (qint64 i = 2; i + 1 < rowBytes; i += 2) {
                    const quint16 v = quint16(((r[i] << 8) | r[i + 1]) + ((r[i - 2] << 8) | r[i - 1]));
                    r[i] = (unsigned char)(v >> 8), r[i + 1] = (unsigned char)v;
                }
            put(y, r);
        }
    } else {
        throw Error(QStringLiteral("PSD: unknown channel compression %1").arg(compression));
    }
}

RgbaImage PsdDesign::pixels(int index) const
{
    const DesignLayer &layer = layers.at(size_t(index));
    const PsdLayer &record = records.at(size_t(index));
    RgbaImage out;
    out.width = layer.bounds.width();
    out.height = layer.bounds.height();
    // Empty bounds give an image with no pixels, without touching the channel data.
    if (out.width <= 0 || out.height <= 0)
        return out;
    // Every byte starts at 255, so a missing transparency channel leaves the layer opaque and a
    // missing colour channel leaves that colour at full.
    out.pixels.assign(size_t(out.width) * size_t(out.height) * 4, 255);
    for (const Channel &ch : record.channels) {
        const int offset = ch.id == -1 ? 3 : ch.id;
        if (offset < 0 || offset > 3 || (gray && ch.id > 0))
            continue; // masks and extra channels are not part of the picture
        decodeChannel(ch, out.width, out.height, depth, out, offset);
        // In grayscale, channel 0 was written to red and is copied to green and blue; alpha is
        // left alone.
        if (gray && ch.id == 0)
            for (size_t i = 0; i < out.pixels.size(); i += 4)
                out.pixels[i + 1] = out.pixels[i + 2] = out.pixels[i];
    }
    // Opacity scales alpha with rounding: alpha 255 at opacity 128 gives (32640 + 127) / 255 =
    // 128.
    if (record.opacity != 255)
        for (size_t i = 3; i < out.pixels.size(); i += 4)
            out.pixels[i] = (unsigned char)((out.pixels[i] * record.opacity + 127) / 255);
    return out;
}

QRect checkedRect(qint32 top, qint32 left, qint32 bottom, qint32 right)
{
    // Zero width or height is allowed, reversed edges are not. Size and area are capped by
    // kMaxSide and kMaxPixels, and the origin by four times kMaxSide either way, all worked out in
    // 64 bits.
    const qint64 w = qint64(right) - left, h = qint64(bottom) - top;
    if (w < 0 || h < 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels || qAbs(qint64(left)) > 4 * kMaxSide ||
        qAbs(qint64(top)) > 4 * kMaxSide)
        throw Error(QStringLiteral("PSD: a layer's bounds (%1,%2 to %3,%4) are out of range")
                        .arg(left)
                        .arg(top)
                        .arg(right)
                        .arg(bottom));
    return QRect(int(left), int(top), int(w), int(h));
}

// Photoshop writes the Pascal name in the system's code page (and the Unicode name beside it); other
// writers put UTF-8 there and no Unicode block. Text that reads as UTF-8 with letters beyond ASCII is
// taken as UTF-8: GBK names almost never are.
QString pascalName(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    bool beyondAscii = false;
    // A byte sequence that is not valid UTF-8 sends the whole name to the code page at once, and
    // pure ASCII goes there as well.
    for (qsizetype i = 0; i < bytes.size();) {
        const int n = utf8SequenceLength(p + i, bytes.size() - i);
        if (n <= 0)
            return ansi::toUnicode(bytes.toByteArray());
        beyondAscii |= n > 1;
        i += n;
    }
    return beyondAscii ? QString::fromUtf8(bytes) : ansi::toUnicode(bytes.toByteArray());
}

// The blocks after a layer's name: the Unicode name and whether the layer opens or closes a group.
void readLayerBlocks(ByteCursor &c, DesignLayer &layer, int *sectionType)
{
    // Fewer than 12 bytes cannot start another block.
    while (c.left() >= 12) {
        const QByteArrayView signature = c.take(4, "a block signature");
        if (signature != "8BIM" && signature != "8B64")
            return; // padding or something unknown: the name and record are complete without it
        const QByteArrayView key = c.take(4, "a block key");
        ByteCursor block(c.section("a layer block"), "PSD");
        // Each block is read through its own cursor, so a block read only partly still leaves `c`
        // at the next one. A Unicode name replaces the Pascal name, and of lsct and lsdk the one
        // read last sets the section type.
        if (key == "luni") {
            const quint32 count = block.u32("a Unicode name");
            const QByteArrayView chars = block.take(qint64(count) * 2, "a Unicode name");
            // `count` is in UTF-16 code units of two big-endian bytes each.
            QString name(int(count), Qt::Uninitialized);
            for (quint32 i = 0; i < count; ++i)
                name[i] = QChar(qFromBigEndian<quint16>(chars.data() + 2 * i));
            while (name.endsWith(QChar(0)))
                name.chop(1);
            layer.name = name;
        } else if (key == "lsct" || key == "lsdk") {
            *sectionType = int(block.u32("a group marker"));
        }
    }
}

void readLayerRecord(ByteCursor &c, DesignLayer &layer, PsdLayer &record, int *sectionType,
                     std::vector<quint32> &lengths)
{
    // The fixed part comes in this order: bounds, channel entries, blend signature and key,
    // opacity, clipping, flags and a filler byte, then the extra data as one section.
    const qint32 top = c.i32("a layer record"), left = c.i32("a layer record");
    const qint32 bottom = c.i32("a layer record"), right = c.i32("a layer record");
    layer.bounds = checkedRect(top, left, bottom, right);
    const quint16 channels = c.u16("a layer record");
    if (channels > 56)
        throw Error(QStringLiteral("PSD: a layer claims %1 channels").arg(channels));
    // Channel lengths from every record are collected in record order, for readLayerInfo to cut up
    // the data that follow all the records.
    for (int i = 0; i < channels; ++i) {
        Channel ch;
        ch.id = c.i16("a channel entry");
        lengths.push_back(c.u32("a channel entry"));
        record.channels.push_back(ch);
    }
    if (c.take(4, "a blend mode") != "8BIM")
        throw Error(QStringLiteral("PSD: a layer record lacks its blend mode signature"));
    const QByteArrayView blend = c.take(4, "a blend mode");
    record.opacity = c.u8("the opacity");
    const quint8 clipping = c.u8("the clipping");
    const quint8 flags = c.u8("the flags");
    c.skip(1, "the flags");
    // Flag bit 0x02 is read as hidden.
    layer.hidden = flags & 0x02;
    ByteCursor extra(c.section("a layer's extra data"), "PSD");
    // The mask and blending-range sections are skipped unread.
    extra.section("a layer mask");
    extra.section("the blending ranges");
    const quint8 nameLength = extra.u8("a layer name");
    layer.name = pascalName(extra.take(nameLength, "a layer name"));
    // The Pascal name, counting its length byte, is padded to a multiple of 4: a 5-letter name
    // takes 1 + 5 + 2 bytes, and a 3-letter name has no padding.
    extra.skip((4 - (1 + nameLength) % 4) % 4, "a layer name");
    readLayerBlocks(extra, layer, sectionType);
    // Some writers store the key's four letters in reverse ("mron").
    if (blend != "norm" && blend != "pass" && blend != "mron" && blend != "ssap")
        layer.notes << QStringLiteral("blend mode %1 shown as normal").arg(QString::fromLatin1(blend));
    if (clipping)
        layer.notes << QStringLiteral("clipping to the layer below ignored");
    for (const Channel &ch : record.channels)
        if (ch.id <= -2)
            layer.notes << QStringLiteral("layer mask ignored");
    // Several mask channels each add the same note; only one is kept.
    layer.notes.removeDuplicates();
}

// Marks group entries, and hides the layers of hidden groups. Records are bottom first, so a group's own
// entry comes after its layers and its end marker before them: walk from the top down.
void applyGroups(std::vector<DesignLayer> &layers, const std::vector<int> &sectionTypes)
{
    // The groups still open during the walk down.
    std::vector<std::pair<bool, QString>> open; // hidden, name
    for (size_t i = layers.size(); i-- > 0;) {
        DesignLayer &l = layers[i];
        const bool insideHidden = !open.empty() && open.back().first;
        // Only the innermost open group is consulted, but a group inside a hidden group is made
        // hidden before it is pushed, so hiding reaches every depth.
        if (insideHidden && !l.hidden) {
            l.hidden = true;
            l.notes << QStringLiteral("inside the hidden group \"%1\"").arg(open.back().second);
        }
        // Types 1 and 2 are a group's own entry, which opens the group in this walk; 3 is the end
        // marker that closes it. An end marker with no group open is ignored.
        if (sectionTypes[i] == 1 || sectionTypes[i] == 2) {
            l.group = true;
            open.push_back({l.hidden, l.name});
        } else if (sectionTypes[i] == 3) {
            l.group = true;
            if (!open.empty())
                open.pop_back();
        }
    }
}

void readLayerInfo(QByteArrayView info, PsdDesign &d)
{
    ByteCursor c(info, "PSD");
    // The sign of the count is dropped; a negative count still means that many records.
    const int count = qAbs(int(c.i16("the layer count")));
    if (count > kMaxLayers)
        throw Error(QStringLiteral("PSD: %1 layers are too many").arg(count));
    std::vector<int> sectionTypes(size_t(count), 0);
    std::vector<quint32> lengths;
    d.layers.resize(size_t(count));
    d.records.resize(size_t(count));
    for (int i = 0; i < count; ++i)
        readLayerRecord(c, d.layers[size_t(i)], d.records[size_t(i)], &sectionTypes[size_t(i)], lengths);
    // The channel data follow the records in the same order.
    size_t k = 0;
    for (int i = 0; i < count; ++i) {
        const QRect &b = d.layers[size_t(i)].bounds;
        for (Channel &ch : d.records[size_t(i)].channels) {
            ch.data = c.take(lengths[k++], "a layer's channel data");
            const qint64 samples = qint64(b.width()) * b.height() * (d.depth / 8);
            // Colour and transparency channels of non-empty layers need at least their 2-byte
            // compression word, and may claim at most kMaxExpansion samples per stored byte. A
            // 1000 x 1000 8-bit channel therefore needs 910 bytes or more. Masks are not checked.
            if (ch.id >= -1 && samples > 0 && (ch.data.size() < 2 || samples > ch.data.size() * kMaxExpansion))
                throw Error(QStringLiteral("PSD: the channel data of layer %1 are too short for its size").arg(i + 1));
        }
    }
    // A layer whose record lists no colour or transparency channel has no pixels in the file, whatever
    // bounds it claims.
    for (int i = 0; i < count; ++i) {
        bool samples = false;
        for (const Channel &ch : d.records[size_t(i)].channels)
            samples = samples || (ch.id >= -1 && ch.id <= (d.gray ? 0 : 2));
        d.layers[size_t(i)].noData = !samples;
    }
    // Runs only after every record has been read, because groups span records.
    applyGroups(d.layers, sectionTypes);
}

// 16-bit documents may keep their layers in an "Lr16" block after the global mask instead.
QByteArrayView findLayerBlock(ByteCursor &c)
{
    // The global layer mask section is skipped; each block after it is a signature, a key and a
    // data section.
    c.section("the global layer mask");
    while (c.left() >= 12) {
        const QByteArrayView signature = c.take(4, "a block signature");
        const QByteArrayView key = c.take(4, "a block key");
        const QByteArrayView data = c.section("a document block");
        if ((signature == "8BIM" || signature == "8B64") && (key == "Lr16" || key == "Layr"))
            return data;
        // A zero byte that leaves an odd count is taken as padding between blocks.
        if (c.left() % 2 && c.left() > 0 && c.bytes()[c.at()] == 0)
            c.skip(1, "padding");
    }
    return {};
}

void readComposite(ByteCursor &c, PsdDesign &d, int channels)
{
    // The composite follows all sections: one compression word for every channel, then for
    // PackBits a row-length table covering all the header's channels, then each channel's data in
    // turn.
    const quint16 compression = c.u16("the composite image");
    if (compression != 0 && compression != 1)
        throw Error(QStringLiteral("PSD: unknown composite compression %1").arg(compression));
    const qint64 rowBytes = qint64(d.width) * d.depth / 8;
    DesignLayer layer;
    layer.name = QStringLiteral("Background");
    layer.bounds = QRect(0, 0, d.width, d.height);
    PsdLayer record;
    const QByteArrayView counts =
        compression == 1 ? c.take(qint64(channels) * d.height * 2, "the composite's row lengths") : QByteArrayView();
    ByteCursor rows(counts, "PSD");
    // Only the colour channels are taken, 1 in grayscale and 3 in RGB; any channels after them are
    // not read, so Background is opaque.
    for (int i = 0; i < (d.gray ? 1 : 3); ++i) {
        qint64 total = rowBytes * d.height;
        // With PackBits, a channel's byte count is the sum of its row lengths, read in order from
        // the shared table.
        if (compression == 1) {
            total = 0;
            for (int y = 0; y < d.height; ++y)
                total += rows.u16("a row length");
        }
        // Channel i's share of the table starts at i * height * 2: for a height of 100, channel
        // 1's lengths are bytes 200 to 399. Multiplying by `compression` makes the slice empty for
        // raw data.
        record.channels.push_back(
            {i, c.take(total, "the composite image"), compression,
             counts.sliced(qsizetype(i) * d.height * 2 * compression, qsizetype(d.height) * 2 * compression)});
    }
    d.layers.push_back(layer);
    d.records.push_back(record);
}

} // namespace

std::unique_ptr<LayeredDesign> readPsd(QByteArrayView file)
{
    ByteCursor c(file, "PSD");
    // The fixed header is 26 bytes: signature, version, 6 reserved bytes, channel count, height,
    // width, depth and mode.
    if (c.left() < 26 || c.take(4, "the header") != "8BPS")
        throw Error(QStringLiteral("not a Photoshop document"));
    const quint16 version = c.u16("the header");
    if (version == 2)
        throw Error(QStringLiteral("PSD: large documents (PSB) are not read; save as PSD"));
    if (version != 1)
        throw Error(QStringLiteral("PSD: unknown version %1").arg(version));
    c.skip(6, "the header");
    auto d = std::make_unique<PsdDesign>();
    const quint16 channels = c.u16("the header");
    const quint32 height = c.u32("the header"), width = c.u32("the header");
    d->depth = c.u16("the header");
    const quint16 mode = c.u16("the header");
    // The header must give 1 to 56 channels, sides up to kMaxSide with an area up to kMaxPixels,
    // depth 8 or 16, and mode 1 (grayscale) or 3 (RGB).
    if (channels < 1 || channels > 56)
        throw Error(QStringLiteral("PSD: %1 channels").arg(channels));
    if (width < 1 || height < 1 || width > quint32(kMaxSide) || height > quint32(kMaxSide) ||
        qint64(width) * height > kMaxPixels)
        throw Error(QStringLiteral("PSD: a canvas of %1 x %2 pixels is beyond what is read").arg(width).arg(height));
    if (d->depth != 8 && d->depth != 16)
        throw Error(QStringLiteral("PSD: %1 bits per channel are not read (8 or 16)").arg(d->depth));
    if (mode != 1 && mode != 3)
        throw Error(QStringLiteral("PSD: colour mode %1 is not read (RGB or grayscale)").arg(mode));
    d->gray = mode == 1;
    d->width = int(width);
    d->height = int(height);
    // The colour-mode data and the image resources are skipped as whole sections.
    c.section("the colour mode data");
    c.section("the image resources");
    ByteCursor layerAndMask(c.section("the layer and mask information"), "PSD");
    QByteArrayView info;
    if (layerAndMask.left() > 0) {
        info = layerAndMask.section("the layer information");
        // An empty layer information section sends the search on to the blocks after the global
        // mask.
        if (info.isEmpty())
            info = findLayerBlock(layerAndMask);
    }
    if (!info.isEmpty())
        readLayerInfo(info, *d);
    // With no layer records, the cursor stands at the composite image data, just past the layer
    // section.
    if (d->layers.empty())
        readComposite(c, *d, channels);
    // The design holds views into `file`, so `file` must outlive it.
    return d;
}

} // namespace vorn::design
