/*
 * Reads the headers of a PE image into an Image, checking each field against the bytes present
 * before anything depends on it. The MZ header gives the offset of the PE signature. The COFF
 * header after it gives the section count and the optional header's size. The optional header
 * gives its kind, the data directory, the alignments and the header size. Then each section header
 * is read and checked for bounds and order. fail and checked32 report problems as Error, and
 * peChecksum sums a finished file.
 */
#include "platform/peimage.h"

#include "framework/error.h"

#include <algorithm>

namespace vorn::pe {

namespace {

bool isPowerOfTwo(quint32 v)
{
    // v & (v - 1) clears the lowest set bit, so only a single bit leaves zero: 0x1000 & 0x0FFF is
    // 0.
    return v != 0 && (v & (v - 1)) == 0;
}

} // namespace

[[noreturn]] void fail(const QString &what)
{
    throw Error(QStringLiteral("Cannot rewrite the executable's resources: %1").arg(what));
}

quint32 checked32(quint64 v, const char *what)
{
    if (v > 0xFFFFFFFFu)
        fail(QStringLiteral("the new %1 does not fit in 32 bits").arg(QLatin1String(what)));
    return quint32(v);
}

Image parseImage(QByteArrayView bytes)
{
    Image img;
    img.bytes = bytes;
    const quint64 size = quint64(bytes.size());
    if (size > quint64(kMaxImageSize))
        fail(QStringLiteral("the file is larger than %1 MB").arg(kMaxImageSize >> 20));
    if (size < 64 || bytes[0] != 'M' || bytes[1] != 'Z')
        fail(QStringLiteral("the file is not a Windows executable (no MZ header)"));
    const quint32 lfanew = u32(bytes, kLfanewOffset);
    // The 4-byte signature is followed by the 20-byte COFF header, so both must fit before either
    // is read.
    if (quint64(lfanew) + 4 + kCoffSize > size || u32(bytes, lfanew) != 0x00004550)
        fail(QStringLiteral("the file is not a Windows executable (no PE header)"));
    img.coffOffset = lfanew + 4;
    // The section count is at COFF offset 2, and the optional header's size is at COFF offset 16.
    const quint32 sectionCount = u16(bytes, img.coffOffset + 2);
    img.optSize = u16(bytes, img.coffOffset + 16);
    img.optOffset = img.coffOffset + kCoffSize;
    if (quint64(img.optOffset) + img.optSize > size || img.optSize < 2)
        fail(QStringLiteral("the optional header extends beyond the file"));
    const quint32 magic = u16(bytes, img.optOffset);
    if (magic != 0x10B && magic != 0x20B)
        fail(QStringLiteral("unknown optional header kind 0x%1").arg(magic, 0, 16));
    img.pe32plus = magic == 0x20B;
    // The directory count sits 92 bytes into a PE32 header and 108 bytes into a PE32+ header. The
    // directory follows it, 8 bytes per entry, with at most 16 entries used.
    const quint32 countField = img.pe32plus ? 108 : 92;
    if (img.optSize < countField + 4)
        fail(QStringLiteral("the optional header is too short"));
    img.dirOffset = img.optOffset + countField + 4;
    img.dirCount = std::min<quint32>(u32(bytes, img.optOffset + countField), 16);
    if (quint64(img.dirOffset) + 8ull * img.dirCount > quint64(img.optOffset) + img.optSize)
        fail(QStringLiteral("the data directory extends beyond the optional header"));
    // The alignments and SizeOfHeaders are at the same offsets in both kinds of optional header.
    img.sectionAlignment = u32(bytes, img.optOffset + 32);
    img.fileAlignment = u32(bytes, img.optOffset + 36);
    img.sizeOfHeaders = u32(bytes, img.optOffset + 60);
    if (!isPowerOfTwo(img.sectionAlignment) || !isPowerOfTwo(img.fileAlignment) ||
        img.fileAlignment > img.sectionAlignment || img.fileAlignment > 0x10000)
        fail(QStringLiteral("implausible section or file alignment"));
    if (sectionCount > kMaxSections)
        fail(QStringLiteral("%1 sections are more than a loader accepts").arg(sectionCount));
    img.sectionTable = img.optOffset + img.optSize;
    if (quint64(img.sectionTable) + quint64(sectionCount) * kSectionHeaderSize > size)
        fail(QStringLiteral("the section table extends beyond the file"));
    if (img.sizeOfHeaders > size)
        fail(QStringLiteral("the headers claim more bytes than the file has"));

    for (quint32 i = 0; i < sectionCount; ++i) {
        // With at most 96 sections, i * 40 stays far below the 32-bit limit.
        const quint32 at = img.sectionTable + i * kSectionHeaderSize;
        Section s;
        s.name = QByteArray(bytes.data() + at, 8);
        // Names are 8 bytes padded with zeros: ".rsrc" keeps 5 bytes, and a name with no zero
        // keeps all 8.
        s.name.truncate(qsizetype(qstrnlen(s.name.constData(), 8)));
        s.virtualSize = u32(bytes, at + 8);
        s.va = u32(bytes, at + 12);
        s.rawSize = u32(bytes, at + 16);
        s.rawPtr = u32(bytes, at + 20);
        s.characteristics = u32(bytes, at + 36);
        s.headerOffset = at;
        if (s.rawSize == 0)
            s.rawPtr = 0; // no file data; the pointer means nothing
        if (s.rawEnd() > size)
            fail(QStringLiteral("section %1 extends beyond the end of the file").arg(QString::fromLatin1(s.name)));
        if (s.vaEnd() > 0xFFFFFFFFu)
            fail(QStringLiteral("section %1 extends beyond the address space").arg(QString::fromLatin1(s.name)));
        // The loader maps sections in ascending, non-overlapping order above the headers; an image that breaks
        // this would be rewritten into one that neither the loader nor this reader accepts.
        if (s.vaEnd() == s.va)
            fail(QStringLiteral("section %1 occupies no addresses").arg(QString::fromLatin1(s.name)));
        if (s.va < img.sizeOfHeaders)
            fail(QStringLiteral("section %1 lies inside the headers").arg(QString::fromLatin1(s.name)));
        if (!img.sections.empty() && s.va < img.sections.back().vaEnd())
            fail(QStringLiteral("section %1 overlaps or precedes the section before it")
                     .arg(QString::fromLatin1(s.name)));
        // The largest raw end over all sections, not only the last one's, marks where the overlay
        // starts.
        img.rawEnd = std::max(img.rawEnd, s.rawEnd());
        img.sections.push_back(s);
    }
    img.rawEnd = std::max<quint64>(img.rawEnd, img.sizeOfHeaders);
    return img;
}

quint32 peChecksum(const QByteArray &file, quint64 checksumOffset)
{
    quint64 sum = 0;
    const qsizetype n = file.size();
    // The file is summed as 16-bit little-endian words. The carry is folded back after each add,
    // so the sum stays near 16 bits. The two words at checksumOffset and checksumOffset + 2 are
    // skipped.
    for (qsizetype i = 0; i < n; i += 2) {
        if (quint64(i) == checksumOffset || quint64(i) == checksumOffset + 2)
            continue;
        quint32 word = quint8(file[i]);
        // An odd last byte counts as a word with a zero high byte.
        if (i + 1 < n)
            word |= quint32(quint8(file[i + 1])) << 8;
        sum += word;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    // One more fold is needed because a single fold can leave 0x10000: 0xFFFF + 0x0002 = 0x10001
    // folds to 0x0002.
    sum = (sum & 0xFFFF) + (sum >> 16);
    // The file's length in bytes is added to the folded sum to give the checksum.
    return quint32(sum + quint64(n));
}

} // namespace vorn::pe
