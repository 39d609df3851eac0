/*
 * Takes a launcher file apart from its end backwards. The footer at the very end must carry the
 * marker, and the enciphered trailer just before it yields the record that holds the skin range.
 * The skin data are then loaded as a form, and the embedded file entries fill the space from the
 * end of the skin to the trailer. A bad footer, trailer or skin range throws, while a skin that
 * does not load or entries that do not fit are recorded in the result. launcherInfoJson turns the
 * result into an indented JSON document.
 */
#include "skin/launcherreader.h"

#include "framework/componentstream.h"
#include "framework/error.h"
#include "platform/inputfile.h"
#include "skin/launcherform.h"
#include "skin/skinfile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

namespace vorn {

namespace {

QByteArray readAt(QIODevice &file, qint64 offset, qint64 size)
{
    // Entries are read in file order: seeking only where needed keeps the read buffer.
    if (file.pos() != offset && !file.seek(offset))
        throw Error(QStringLiteral("Cannot read at offset %1: %2").arg(offset).arg(file.errorString()));
    QByteArray bytes = file.read(size);
    // A short read, such as a range past the end of the file, is an error rather than a truncated
    // result.
    if (bytes.size() != size)
        throw Error(QStringLiteral("Cannot read %1 bytes at offset %2.").arg(size).arg(offset));
    return bytes;
}

bool isZlibHeader(const QByteArray &two)
{
    if (two.size() < 2)
        return false;
    const unsigned cmf = quint8(two[0]), flg = quint8(two[1]);
    // True for the two-byte header the zlib format defines: compression method 8, a window field
    // of at most 7, the pair read as a big-endian number divisible by 31, and no preset dictionary
    // bit.
    return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (cmf * 256 + flg) % 31 == 0 && !(flg & 0x20);
}

// Reads the entry headers from `at` up to `end` and passes each to `visit` until it returns false. Returns
// what is wrong with the entries, or an empty text when they fill the space exactly.
template <typename Visit> QString walkEntries(QIODevice &file, qint64 at, qint64 end, Visit visit)
{
    while (at < end) {
        // A leftover shorter than a header is reported, not read. With no leftover the loop ends,
        // and the empty text means the entries fill the space exactly.
        if (end - at < kEmbeddedHeaderSize)
            return QStringLiteral("%1 bytes at offset %2 are too few for an entry header").arg(end - at).arg(at);
        LauncherEntry entry;
        entry.headerOffset = at;
        entry.dataOffset = at + kEmbeddedHeaderSize;
        try {
            entry.header = decodeEmbeddedHeader(readAt(file, at, kEmbeddedHeaderSize));
        } catch (const Error &e) {
            return QStringLiteral("entry at offset %1: %2").arg(at).arg(e.message());
        }
        // The length is compared with the room left after the header, not added to the offset, so
        // a huge length cannot overflow; a negative length is refused too.
        if (entry.header.length < 0 || entry.header.length > end - entry.dataOffset)
            return QStringLiteral("entry at offset %1: its %2 bytes of data run past the trailer")
                .arg(at)
                .arg(entry.header.length);
        // Only compressed entries of at least two bytes get their first bytes checked; all others
        // keep zlibHeader false.
        if (entry.header.compressed && entry.header.length >= 2)
            entry.zlibHeader = isZlibHeader(readAt(file, entry.dataOffset, 2));
        at = entry.dataOffset + entry.header.length;
        // A false return stops the walk and still yields an empty text, so a caller that stops
        // early learns nothing about the rest.
        if (!visit(entry))
            break;
    }
    return {};
}

} // namespace

LauncherInfo readLauncher(const QString &path, qint64 maxEntries)
{
    QFile file;
    QString error;
    if (!openInputFile(file, path, &error))
        throw Error(error);
    return readLauncher(file, path, maxEntries);
}

LauncherInfo readLauncher(QIODevice &file, const QString &path, qint64 maxEntries)
{
    LauncherInfo info;
    info.fileSize = file.size();
    const qint64 tail = kEncipheredTrailerSize + kLauncherFooterSize;
    // The file must hold both the fixed-size trailer and the footer before either is read.
    if (info.fileSize < tail)
        throw Error(QStringLiteral("%1 is not a launcher: it is too short for a trailer and a footer.").arg(path));

    const QByteArray footer = readAt(file, info.fileSize - kLauncherFooterSize, kLauncherFooterSize);
    // The footer's first four bytes, little-endian, give the template size, and the next four give
    // the marker.
    info.footerTemplateSize = qFromLittleEndian<quint32>(footer.constData());
    info.marker = qFromLittleEndian<quint32>(footer.constData() + 4);
    if (info.marker != kLauncherMarker)
        throw Error(
            QStringLiteral("%1 is not a launcher: its footer lacks the marker %2.").arg(path).arg(kLauncherMarker));

    info.trailerOffset = info.fileSize - tail;
    const QByteArray record = decipherTrailer(readAt(file, info.trailerOffset, kEncipheredTrailerSize));
    // Only an Error from decoding the deciphered record is caught here and rewrapped with the
    // file's path.
    try {
        info.trailer = decodeTrailerRecord(record, &info.reservedZero);
    } catch (const Error &e) {
        throw Error(
            QStringLiteral("%1: the trailer does not decipher to a launcher record (%2)").arg(path, e.message()));
    }
    const qint64 skinOffset = info.trailer.skinOffset, skinLength = info.trailer.skinLength;
    // Checked by subtraction rather than addition, so nothing overflows. With the trailer at 1000,
    // a skin at 900 of 150 bytes fails, because 150 exceeds the 100 bytes left.
    if (skinOffset < 0 || skinLength < 0 || skinOffset > info.trailerOffset ||
        skinLength > info.trailerOffset - skinOffset)
        throw Error(QStringLiteral("%1: the skin data (offset %2, %3 bytes) lie outside the space before the trailer.")
                        .arg(path)
                        .arg(skinOffset)
                        .arg(skinLength));

    // An oversized or undecodable skin is noted, and reading goes on to the entries. The shift by
    // 20 turns the byte bound into whole MB.
    if (skinLength > kMaxSkinFileSize) {
        info.skinError = QStringLiteral("the skin data are larger than %1 MB").arg(kMaxSkinFileSize >> 20);
    } else {
        try {
            ReadReport report;
            loadSkin(readAt(file, skinOffset, skinLength), &report);
            info.skinDecodes = true;
            info.skinSkipped = report.skipped;
        } catch (const Error &e) {
            info.skinError = e.message();
        }
    }

    // The entries follow each other without a count, from the end of the skin data to the trailer. A first
    // walk only counts them, so that a file of more entries than the bound is refused before any is kept.
    qint64 count = 0;
    // The first walk's own error text is dropped, and the second walk reports it. With maxEntries
    // 2, the third entry makes count 3, so the callback returns false and the entries are refused
    // with none kept.
    walkEntries(file, skinOffset + skinLength, info.trailerOffset,
                [&](const LauncherEntry &) { return ++count <= maxEntries; });
    if (count > maxEntries) {
        info.entriesError = QStringLiteral("more than %1 entries").arg(maxEntries);
        return info;
    }
    info.entries.reserve(size_t(count));
    // The second walk reads the same headers again and stores the walk's verdict in entriesError.
    info.entriesError = walkEntries(file, skinOffset + skinLength, info.trailerOffset, [&](const LauncherEntry &entry) {
        info.entries.push_back(entry);
        return true;
    });
    return info;
}

QByteArray launcherInfoJson(const LauncherInfo &info)
{
    const TrailerRecord &t = info.trailer;
    QJsonObject game{
        {QStringLiteral("shortcutName"), t.game.shortcutName},
        {QStringLiteral("listAddressTemplate"), t.game.listAddressTemplate},
        {QStringLiteral("signKey"), t.game.signKey},
        {QStringLiteral("promotion"), t.game.promotion},
        {QStringLiteral("channel"), t.game.channel},
    };
    QJsonObject trailer{
        {QStringLiteral("offset"), info.trailerOffset},
        {QStringLiteral("title"), t.title},
        {QStringLiteral("listAddresses"), QJsonArray{t.listAddresses[0], t.listAddresses[1], t.listAddresses[2]}},
        {QStringLiteral("skinLength"), t.skinLength},
        {QStringLiteral("skinOffset"), t.skinOffset},
        {QStringLiteral("reservedZero"), info.reservedZero},
        {QStringLiteral("gameRecord"), game},
    };
    QJsonObject skin{
        {QStringLiteral("offset"), t.skinOffset},
        {QStringLiteral("length"), t.skinLength},
        {QStringLiteral("decodes"), info.skinDecodes},
    };
    // The error and skipped keys appear only when there is something to report.
    if (!info.skinError.isEmpty())
        skin.insert(QStringLiteral("error"), info.skinError);
    if (!info.skinSkipped.isEmpty())
        skin.insert(QStringLiteral("skipped"), QJsonArray::fromStringList(info.skinSkipped));
    QJsonArray entries;
    for (const LauncherEntry &e : info.entries) {
        QJsonObject entry{
            {QStringLiteral("offset"), e.headerOffset},
            {QStringLiteral("dataOffset"), e.dataOffset},
            {QStringLiteral("path"), e.header.path},
            {QStringLiteral("fileName"), e.header.fileName},
            {QStringLiteral("compressed"), e.header.compressed},
            {QStringLiteral("replace"), e.header.replace},
            {QStringLiteral("length"), e.header.length},
        };
        // zlibHeader is written only for compressed entries, since it is never set for the others.
        if (e.header.compressed)
            entry.insert(QStringLiteral("zlibHeader"), e.zlibHeader);
        entries.append(entry);
    }
    QJsonObject root{
        {QStringLiteral("fileSize"), info.fileSize},
        {QStringLiteral("footer"), QJsonObject{{QStringLiteral("templateSize"), qint64(info.footerTemplateSize)},
                                               {QStringLiteral("marker"), qint64(info.marker)}}},
        {QStringLiteral("trailer"), trailer},
        {QStringLiteral("skin"), skin},
        {QStringLiteral("embeddedFiles"), entries},
    };
    if (!info.entriesError.isEmpty())
        root.insert(QStringLiteral("embeddedFilesError"), info.entriesError);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace vorn
