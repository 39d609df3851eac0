/*
 * Reads members of a zip archive kept in memory, without copying the archive. The constructor
 * finds the end record, walks the central directory and keeps one Entry per member; find() then
 * picks an entry by name. read(), head() and storedView() all reach a member's bytes through
 * dataOf(), which checks the local header and the member's extent against the archive. Only read()
 * and storedView() check the CRC-32, and read() also checks the size the entry gives.
 */
#include "designimport/zipreader.h"

#include "framework/error.h"

#include <QtEndian>

#include <zlib.h>

#include <algorithm>

namespace vorn::design {

namespace {

quint16 le16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}
quint32 le32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

Error zipError(const QString &what)
{
    return Error(QStringLiteral("zip: %1").arg(what));
}

} // namespace

ZipArchive::ZipArchive(QByteArrayView bytes) : m_bytes(bytes)
{
    // The end record sits in the last 22 bytes plus a comment of at most 65535.
    const qsizetype size = bytes.size();
    qsizetype end = -1;
    // The scan runs backwards from the latest place the record can start, so the last signature in
    // the file wins. For example, a 100-byte archive with no comment is matched at 78. An archive
    // shorter than 22 bytes skips the loop and is rejected below.
    for (qsizetype at = size - 22; at >= 0 && at >= size - 22 - 65535; --at)
        if (le32(bytes.data() + at) == 0x06054b50) {
            end = at;
            break;
        }
    if (end < 0)
        throw zipError(QStringLiteral("not a zip archive (no end of central directory)"));
    const char *e = bytes.data() + end;
    // Offset 10 is the total entry count. Offsets 4, 6 and 8 are this disk's number, the
    // directory's disk and the entries on this disk, which must agree for a single-disk archive.
    const quint16 count = le16(e + 10);
    const quint32 directorySize = le32(e + 12), directoryOffset = le32(e + 16);
    if (le16(e + 4) != 0 || le16(e + 6) != 0 || le16(e + 8) != count)
        throw zipError(QStringLiteral("archives on several disks are not read"));
    // All-ones values mark zip64 fields, so a count of exactly 65535 is refused as well.
    if (directoryOffset == 0xFFFFFFFF || count == 0xFFFF)
        throw zipError(QStringLiteral("zip64 archives are not read"));
    // The directory must end before the end record starts.
    if (qint64(directoryOffset) + directorySize > end)
        throw zipError(QStringLiteral("the central directory lies outside the archive"));
    const char *p = bytes.data() + directoryOffset;
    const char *limit = p + directorySize;
    for (int i = 0; i < count; ++i) {
        // Each entry has a 46-byte fixed part, which is checked before any field of it is read.
        if (limit - p < 46 || le32(p) != 0x02014b50)
            throw zipError(QStringLiteral("damaged central directory entry %1").arg(i + 1));
        Entry entry;
        entry.flags = le16(p + 8);
        entry.method = le16(p + 10);
        entry.crc = le32(p + 16);
        entry.compressedSize = le32(p + 20);
        entry.size = le32(p + 24);
        const quint16 nameLength = le16(p + 28), extraLength = le16(p + 30), commentLength = le16(p + 32);
        entry.localOffset = le32(p + 42);
        if (limit - p - 46 < qint64(nameLength) + extraLength + commentLength)
            throw zipError(QStringLiteral("damaged central directory entry %1").arg(i + 1));
        const QByteArray name(p + 46, nameLength);
        // Bit 11: the name is UTF-8; otherwise code page 437, which for the names of a design is ASCII.
        entry.name = (entry.flags & 0x800) ? QString::fromUtf8(name) : QString::fromLatin1(name);
        m_entries.push_back(entry);
        // Skips the variable name, extra and comment fields to reach the next fixed part.
        p += 46 + nameLength + extraLength + commentLength;
    }
}

// The match is exact and case-sensitive. With duplicate names, the first entry in directory order
// wins.
const ZipArchive::Entry *ZipArchive::find(const QString &name) const
{
    for (const Entry &e : m_entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

QByteArrayView ZipArchive::dataOf(const Entry &entry) const
{
    if (entry.flags & 0x1)
        throw zipError(QStringLiteral("%1 is encrypted").arg(entry.name));
    const qint64 at = entry.localOffset;
    if (at < 0 || at + 30 > m_bytes.size() || le32(m_bytes.data() + at) != 0x04034b50)
        throw zipError(QStringLiteral("%1: damaged local header").arg(entry.name));
    // The local header has its own name and extra lengths, which may differ from the central
    // entry's, so the data start comes from them. For example, a header at 100 with a 9-byte name
    // and no extra field gives a start of 139.
    const qint64 start = at + 30 + le16(m_bytes.data() + at + 26) + le16(m_bytes.data() + at + 28);
    if (start + entry.compressedSize > m_bytes.size())
        throw zipError(QStringLiteral("%1 runs past the end of the archive").arg(entry.name));
    return m_bytes.sliced(qsizetype(start), qsizetype(entry.compressedSize));
}

QByteArrayView ZipArchive::storedView(const Entry &entry) const
{
    // Compressed members, and stored ones whose two sizes disagree, give an empty view without
    // reading the data.
    if (entry.method != 0 || entry.compressedSize != entry.size)
        return {};
    const QByteArrayView data = dataOf(entry);
    if (crc32(0, reinterpret_cast<const Bytef *>(data.data()), uInt(data.size())) != entry.crc)
        throw zipError(QStringLiteral("%1 fails its CRC check").arg(entry.name));
    return data;
}

QByteArray ZipArchive::head(const Entry &entry, qint64 count) const
{
    const QByteArrayView data = dataOf(entry);
    // Stored members are copied up to `count` bytes.
    if (entry.method == 0)
        return data.first(qsizetype(std::min<qint64>(count, data.size()))).toByteArray();
    if (entry.method != 8)
        throw zipError(
            QStringLiteral("%1 uses compression method %2, which is not read").arg(entry.name).arg(entry.method));
    // The buffer holds at most the entry's size. For example, asking for 64 bytes of a 10-byte
    // member gives room for 10.
    QByteArray out(qsizetype(std::min(count, entry.size)), Qt::Uninitialized);
    z_stream zs{};
    // The negative window size selects raw deflate, the form in which zip stores members, with no
    // zlib header.
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        throw zipError(QStringLiteral("cannot start inflating"));
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    // A single inflate call stops when the buffer is full or the input runs out. Whatever it
    // produced is kept, even when the stream is damaged.
    inflate(&zs, Z_SYNC_FLUSH);
    out.truncate(qsizetype(zs.total_out));
    inflateEnd(&zs);
    return out;
}

QByteArray ZipArchive::read(const Entry &entry, qint64 maxSize) const
{
    // Checked before anything is allocated, so a large declared size is refused without inflating.
    if (entry.size > maxSize)
        throw zipError(
            QStringLiteral("%1 is %2 bytes, more than the %3 allowed").arg(entry.name).arg(entry.size).arg(maxSize));
    const QByteArrayView data = dataOf(entry);
    QByteArray out;
    if (entry.method == 0) {
        if (entry.compressedSize != entry.size)
            throw zipError(QStringLiteral("%1: stored sizes differ").arg(entry.name));
        out = data.toByteArray();
    } else if (entry.method == 8) {
        out.resize(qsizetype(entry.size));
        z_stream zs{};
        if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
            throw zipError(QStringLiteral("cannot start inflating"));
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
        zs.avail_in = uInt(data.size());
        zs.next_out = reinterpret_cast<Bytef *>(out.data());
        zs.avail_out = uInt(out.size());
        // The entry's size is the whole room: a stream that would go on past it is damaged.
        int rc = inflate(&zs, Z_FINISH);
        // With a zero-size buffer, a buffer error after all input is consumed is taken as the
        // stream's end. This lets an empty member pass.
        if (rc == Z_BUF_ERROR && zs.avail_out == 0 && zs.avail_in == 0 && out.isEmpty())
            rc = Z_STREAM_END;
        const qint64 produced = qint64(zs.total_out);
        inflateEnd(&zs);
        // The buffer is exactly the declared size. A longer stream therefore cannot reach its end,
        // and a shorter one produces fewer bytes; both are rejected.
        if (rc != Z_STREAM_END || produced != entry.size)
            throw zipError(QStringLiteral("%1 is damaged or not the size its entry gives").arg(entry.name));
    } else {
        throw zipError(
            QStringLiteral("%1 uses compression method %2, which is not read").arg(entry.name).arg(entry.method));
    }
    // The CRC covers the decoded bytes for both methods.
    if (crc32(0, reinterpret_cast<const Bytef *>(out.constData()), uInt(out.size())) != entry.crc)
        throw zipError(QStringLiteral("%1 fails its CRC check").arg(entry.name));
    return out;
}

} // namespace vorn::design
