/*
 * Builds and parses the fixed-layout binary records that a generated launcher carries, and checks
 * the texts that go into them. Every text field is a short string made by encodeShortString, so
 * each field takes its capacity plus one byte, and the offset constants follow on from those
 * sizes. A build fills a GameRecord and turns its list address template into three addresses. It
 * then writes the game record into the trailer record at kTrailerGame and enciphers the trailer in
 * two layers. Reading runs the same steps backwards, and each record decoder first checks the
 * exact size and throws Error on a mismatch.
 */
#include "skin/launcherrecords.h"

#include "crypto/ciphers.h"
#include "crypto/keys.h"
#include "framework/error.h"
#include "platform/ansicodepage.h"
#include "platform/textfile.h"

#include <QtEndian>

namespace vorn {

namespace {

// Field offsets of the game record.
constexpr qsizetype kGameName = 0, kGameReserved = 21, kGameReservedSize = 202, kGameTemplate = 223, kGameSignKey = 324,
                    kGameAlign = 425, kGamePromotion = 428, kGameChannel = 432;
// Field offsets of the trailer record.
constexpr qsizetype kTrailerReservedSize = 101, kTrailerTitle = 101, kTrailerAddress = 202, kTrailerAddressStride = 256,
                    kTrailerAlign = 970, kTrailerSkinLength = 972, kTrailerSkinOffset = 976, kTrailerGame = 980;
// Field offsets of an embedded entry header.
constexpr qsizetype kEntryPath = 0, kEntryFileName = 201, kEntryCompressed = 402, kEntryReplace = 403,
                    kEntryLength = 404;

// Writes the value as four little-endian bytes at offset at; the caller keeps at plus 4 inside the
// record, which is sized before any field is written.
void putInt(QByteArray &record, qsizetype at, qint32 value)
{
    qToLittleEndian(value, record.data() + at);
}

// Reads four little-endian bytes at offset at as a signed 32-bit integer; the decoders call it
// only after checking the record's exact size.
qint32 intAt(QByteArrayView record, qsizetype at)
{
    return qFromLittleEndian<qint32>(record.data() + at);
}

void putField(QByteArray &record, qsizetype at, const QByteArray &field)
{
    // Replacing field.size() bytes with the same number of bytes keeps the record's length, so a
    // field overwrites the zero bytes the record was created with and never shifts the fields
    // after it.
    record.replace(at, field.size(), field);
}

bool allZero(QByteArrayView bytes)
{
    // An empty view counts as all zero.
    for (char c : bytes)
        if (c != 0)
            return false;
    return true;
}

// The text of a "%" specifier starting at `at`, for messages: up to its conversion letter.
QString specifierAt(const QString &text, qsizetype at)
{
    // The scan starts after the percent sign and stops at the first letter or percent sign, which
    // is included, so the result holds at most 13 characters: "%-5d" gives "%-5d", and a "%" at
    // the very end gives just "%" because mid stops at the text's end.
    qsizetype end = at + 1;
    while (end < text.size() && end - at < 12 && !text.at(end).isLetter() && text.at(end) != u'%')
        ++end;
    return text.mid(at, end - at + 1);
}

} // namespace

QString defaultShortcutName()
{
    return QStringLiteral("Torvik合击");
}

GameRecord fillGameRecord(const TOptInfoRec &options)
{
    GameRecord game;
    // An empty game name in the options gets the default name, and any other name is kept; its
    // length is limited later, when encodeGameRecord cuts it to 20 bytes.
    game.shortcutName = options.gamename.isEmpty() ? defaultShortcutName() : options.gamename;
    game.listAddressTemplate = options.gamelsturl;
    game.signKey = options.signkey;
    game.promotion = options.extension;
    game.channel = options.channel;
    return game;
}

QString confirmedShortcutName(const QString &typed)
{
    // Characters up to U+0020 are trimmed from both ends, which covers the space and the C0
    // control characters.
    qsizetype begin = 0, end = typed.size();
    while (begin < end && typed.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && typed.at(end - 1).unicode() <= 0x20)
        --end;
    // The limit counts UTF-16 units. If the cut would keep only the high half of a surrogate pair,
    // that half goes too: 21 units whose 20th is a high surrogate give 19. The check runs only
    // when text was actually cut.
    qsizetype cut = std::min<qsizetype>(end - begin, kShortcutNameCapacity);
    if (cut > 0 && cut < end - begin && typed.at(begin + cut - 1).isHighSurrogate())
        --cut;
    return typed.mid(begin, cut);
}

QString launcherTitle(const QString &shortcutName)
{
    QString name = shortcutName;
    // Each lastIndexOf gives -1 when its character is absent, so the maximum is -1 only without a
    // folder part. Example: "C:\Games\My.Game.lnk" becomes "My.Game", and ".lnk", whose only dot
    // comes first, becomes empty.
    const qsizetype folder = std::max({name.lastIndexOf(u'\\'), name.lastIndexOf(u'/'), name.lastIndexOf(u':')});
    if (folder >= 0)
        name = name.mid(folder + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 ? name.left(dot) : name;
}

QString formatListAddressTemplate(const QString &listTemplate, qint32 channel)
{
    QString out;
    // Twelve extra units leave room for the channel number, since a qint32 in decimal takes at
    // most 11 characters.
    out.reserve(listTemplate.size() + 12);
    bool argumentUsed = false;
    // Example: "list%s.txt%%" with channel 12 gives "list12.txt%". A "%" as the last character has
    // a null next character, so it reaches the last branch and throws. Positions in the messages
    // count from 1.
    for (qsizetype i = 0; i < listTemplate.size(); ++i) {
        const QChar c = listTemplate.at(i);
        if (c != u'%') {
            out += c;
            continue;
        }
        const QChar next = i + 1 < listTemplate.size() ? listTemplate.at(i + 1) : QChar();
        if (next == u'%') {
            out += u'%';
            ++i;
        } else if (next == u's' && !argumentUsed) {
            out += QString::number(channel);
            argumentUsed = true;
            ++i;
        } else if (next == u's') {
            throw Error(QStringLiteral("The list address template holds more than one \"%s\" (at position %1); "
                                       "it takes one, the channel number.")
                            .arg(i + 1));
        } else {
            throw Error(QStringLiteral("The list address template holds the format specifier \"%1\" at position "
                                       "%2; only one \"%s\" (the channel number) and \"%%\" (a percent sign) are "
                                       "allowed.")
                            .arg(specifierAt(listTemplate, i))
                            .arg(i + 1));
        }
    }
    return out;
}

std::array<QString, 3> listAddresses(const QString &listTemplate, qint32 channel)
{
    // Formatting comes before splitting, so a bad template throws here as well; lines after the
    // third are dropped.
    const QStringList lines = textfile::splitLines(formatListAddressTemplate(listTemplate, channel));
    std::array<QString, 3> out;
    for (size_t i = 0; i < out.size() && qsizetype(i) < lines.size(); ++i)
        out[i] = lines[qsizetype(i)];
    return out;
}

QByteArray encodeShortString(const QString &text, int capacity, Overflow overflow, const QString &field)
{
    QByteArray bytes = ansi::fromUnicode(text);
    // Encoding and decoding again gives back the text only when the code page holds every
    // character, so any difference means a character was replaced.
    if (ansi::toUnicode(bytes) != text)
        throw Error(QStringLiteral("The %1 \"%2\" holds characters that the ANSI code page %3 cannot represent.")
                        .arg(field, text, QString::fromLatin1(ansi::codePage())));
    // Cut example: eleven characters of two bytes each, with a capacity of 20, keep ten characters
    // (20 bytes), because the eleventh would make 22.
    if (bytes.size() > capacity) {
        if (overflow == Overflow::Refuse)
            throw Error(QStringLiteral("The %1 \"%2\" is %3 bytes long in the ANSI code page; at most %4 fit.")
                            .arg(field, text)
                            .arg(bytes.size())
                            .arg(capacity));
        // Cut whole characters: the code page is stateless, so the text's bytes are its characters' bytes.
        QByteArray cut;
        qsizetype i = 0;
        while (i < text.size()) {
            // A high surrogate with a unit after it is encoded together with that unit; a lone one
            // at the end is encoded alone.
            const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QByteArray one = ansi::fromUnicode(text.mid(i, units));
            if (cut.size() + one.size() > capacity)
                break;
            cut += one;
            i += units;
        }
        bytes = cut;
    }
    // The length byte holds at most capacity, and the largest capacity used here, 255, still fits
    // one byte. Example: "ab" with capacity 20 gives 21 bytes: 2, 'a', 'b' and 18 zeros.
    QByteArray out(capacity + 1, '\0');
    out[0] = char(bytes.size());
    out.replace(1, bytes.size(), bytes);
    return out;
}

QString decodeShortString(QByteArrayView field, int capacity, const QString &name)
{
    // The view must hold the length byte and the whole capacity even when the text is shorter;
    // bytes after the text are ignored, so padding that is not zero is accepted.
    if (field.size() < qsizetype(capacity) + 1)
        throw Error(QStringLiteral("The %1 field is cut short.").arg(name));
    // Read as unsigned so that lengths from 128 to 255 compare correctly with the capacity.
    const int length = quint8(field[0]);
    if (length > capacity)
        throw Error(QStringLiteral("The %1 field is damaged: its length %2 exceeds its capacity %3.")
                        .arg(name)
                        .arg(length)
                        .arg(capacity));
    return ansi::toUnicode(QByteArray(field.data() + 1, length));
}

// Shortcut names and titles may be cut: a shorter name is still a name. Addresses, paths, keys and the
// list template would become wrong values, so they must fit.
QByteArray encodeGameRecord(const GameRecord &game)
{
    // The record starts zeroed, so the reserved bytes 21 to 222 and the three alignment bytes
    // before the promotion stay zero, which decodeGameRecord's reservedZero check looks for.
    QByteArray record(kGameRecordSize, '\0');
    putField(
        record, kGameName,
        encodeShortString(game.shortcutName, kShortcutNameCapacity, Overflow::Cut, QStringLiteral("shortcut name")));
    putField(record, kGameTemplate,
             encodeShortString(game.listAddressTemplate, kListTemplateCapacity, Overflow::Refuse,
                               QStringLiteral("list address template")));
    putField(record, kGameSignKey,
             encodeShortString(game.signKey, kSignKeyCapacity, Overflow::Refuse, QStringLiteral("sign key")));
    putInt(record, kGamePromotion, game.promotion);
    putInt(record, kGameChannel, game.channel);
    return record;
}

QByteArray encodeTrailerRecord(const TrailerRecord &trailer)
{
    // The first 101 bytes and the two alignment bytes before the skin length are never written and
    // stay zero.
    QByteArray record(kTrailerRecordSize, '\0');
    putField(record, kTrailerTitle,
             encodeShortString(trailer.title, kTitleCapacity, Overflow::Cut, QStringLiteral("title")));
    // The three addresses sit 256 bytes apart, each field being 255 bytes plus its length byte, so
    // together they end at 970, where the alignment bytes begin.
    for (size_t i = 0; i < trailer.listAddresses.size(); ++i)
        putField(record, kTrailerAddress + kTrailerAddressStride * qsizetype(i),
                 encodeShortString(trailer.listAddresses[i], kListAddressCapacity, Overflow::Refuse,
                                   QStringLiteral("list address %1").arg(i + 1)));
    putInt(record, kTrailerSkinLength, trailer.skinLength);
    putInt(record, kTrailerSkinOffset, trailer.skinOffset);
    // The 436-byte game record fills bytes 980 to 1415, the end of the trailer.
    putField(record, kTrailerGame, encodeGameRecord(trailer.game));
    return record;
}

GameRecord decodeGameRecord(QByteArrayView record, bool *reservedZero)
{
    if (record.size() != kGameRecordSize)
        throw Error(QStringLiteral("A game record has %1 bytes, not %2.").arg(record.size()).arg(kGameRecordSize));
    GameRecord game;
    // Each sliced view runs to the end of the record, past its field, which decodeShortString
    // accepts.
    game.shortcutName =
        decodeShortString(record.sliced(kGameName), kShortcutNameCapacity, QStringLiteral("shortcut name"));
    game.listAddressTemplate =
        decodeShortString(record.sliced(kGameTemplate), kListTemplateCapacity, QStringLiteral("list address template"));
    game.signKey = decodeShortString(record.sliced(kGameSignKey), kSignKeyCapacity, QStringLiteral("sign key"));
    game.promotion = intAt(record, kGamePromotion);
    game.channel = intAt(record, kGameChannel);
    // Non-zero reserved or alignment bytes are only reported, never rejected; a null pointer skips
    // the check.
    if (reservedZero)
        *reservedZero =
            allZero(record.sliced(kGameReserved, kGameReservedSize)) && allZero(record.sliced(kGameAlign, 3));
    return game;
}

TrailerRecord decodeTrailerRecord(QByteArrayView record, bool *reservedZero)
{
    if (record.size() != kTrailerRecordSize)
        throw Error(
            QStringLiteral("A trailer record has %1 bytes, not %2.").arg(record.size()).arg(kTrailerRecordSize));
    TrailerRecord trailer;
    trailer.title = decodeShortString(record.sliced(kTrailerTitle), kTitleCapacity, QStringLiteral("title"));
    for (size_t i = 0; i < trailer.listAddresses.size(); ++i)
        trailer.listAddresses[i] =
            decodeShortString(record.sliced(kTrailerAddress + kTrailerAddressStride * qsizetype(i)),
                              kListAddressCapacity, QStringLiteral("list address %1").arg(i + 1));
    trailer.skinLength = intAt(record, kTrailerSkinLength);
    trailer.skinOffset = intAt(record, kTrailerSkinOffset);
    // Passing a flag pointer makes decodeGameRecord check the nested reserved bytes, so the
    // trailer's answer covers both records.
    bool gameZero = true;
    trailer.game = decodeGameRecord(record.sliced(kTrailerGame, kGameRecordSize), &gameZero);
    if (reservedZero)
        *reservedZero =
            gameZero && allZero(record.first(kTrailerReservedSize)) && allZero(record.sliced(kTrailerAlign, 2));
    return trailer;
}

QByteArray encipherTrailer(const QByteArray &record)
{
    // Deciphering must undo the layers in the reverse order, outer password first; changing the
    // order in only one of the two functions would make them stop matching.
    return blowfishEncrypt(blowfishEncrypt(record, keys::trailerInnerPassword()), keys::trailerOuterPassword());
}

QByteArray decipherTrailer(QByteArrayView enciphered)
{
    // Only deciphering checks the size; a 1416-byte trailer enciphered twice comes to 1432 bytes.
    if (enciphered.size() != kEncipheredTrailerSize)
        throw Error(QStringLiteral("An enciphered trailer has %1 bytes, not %2.")
                        .arg(enciphered.size())
                        .arg(kEncipheredTrailerSize));
    return blowfishDecrypt(blowfishDecrypt(enciphered, keys::trailerOuterPassword()), keys::trailerInnerPassword());
}

QString fileNamePart(const QString &fileName)
{
    // When none of the separators occurs, folder is -1 and mid(0) returns the whole name; a name
    // ending in a separator gives an empty string.
    const qsizetype folder =
        std::max({fileName.lastIndexOf(u'\\'), fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u':')});
    return fileName.mid(folder + 1);
}

QByteArray encodeEmbeddedHeader(const EmbeddedEntryHeader &header)
{
    QByteArray out(kEmbeddedHeaderSize, '\0');
    putField(out, kEntryPath,
             encodeShortString(header.path, kEmbeddedPathCapacity, Overflow::Refuse, QStringLiteral("target path")));
    putField(out, kEntryFileName,
             encodeShortString(header.fileName, kEmbeddedPathCapacity, Overflow::Refuse, QStringLiteral("file name")));
    // Each flag is one byte, 1 or 0, and decoding treats any non-zero byte as set.
    out[kEntryCompressed] = header.compressed ? 1 : 0;
    out[kEntryReplace] = header.replace ? 1 : 0;
    putInt(out, kEntryLength, header.length);
    return out;
}

EmbeddedEntryHeader decodeEmbeddedHeader(QByteArrayView header)
{
    if (header.size() != kEmbeddedHeaderSize)
        throw Error(QStringLiteral("An embedded file header has %1 bytes, not %2.")
                        .arg(header.size())
                        .arg(kEmbeddedHeaderSize));
    EmbeddedEntryHeader out;
    out.path = decodeShortString(header.sliced(kEntryPath), kEmbeddedPathCapacity, QStringLiteral("target path"));
    out.fileName = decodeShortString(header.sliced(kEntryFileName), kEmbeddedPathCapacity, QStringLiteral("file name"));
    out.compressed = header[kEntryCompressed] != 0;
    out.replace = header[kEntryReplace] != 0;
    out.length = intAt(header, kEntryLength);
    return out;
}

QByteArray launcherFooter(quint32 templateSize)
{
    QByteArray out(kLauncherFooterSize, '\0');
    // The first four bytes are the template size and the next four the marker, both little-endian.
    qToLittleEndian(templateSize, out.data());
    qToLittleEndian(kLauncherMarker, out.data() + 4);
    return out;
}

} // namespace vorn
