#pragma once
// The records a generated launcher carries after its template image: the skin data, the embedded file
// entries (a 408-byte header each, then the data), the 1416-byte trailer record enciphered twice (1432
// bytes) with the 436-byte game record inside it, and the 8-byte footer. All integers are little-endian.
// Texts are short strings: a length byte, then the text in the ANSI code page (see platform/ansicodepage.h),
// the rest of the field zero.
#include "skin/channeloptions.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

namespace vorn {

constexpr qsizetype kGameRecordSize = 436;
constexpr qsizetype kTrailerRecordSize = 1416;
constexpr qsizetype kEncipheredTrailerSize = 1432; // each of the two cipher layers adds its 8-byte IV
constexpr qsizetype kEmbeddedHeaderSize = 408;
constexpr qsizetype kLauncherFooterSize = 8;
constexpr quint32 kLauncherMarker = 99999999;

// Capacities of the short string fields, in bytes.
constexpr int kShortcutNameCapacity = 20;
constexpr int kTitleCapacity = 100;
constexpr int kListAddressCapacity = 255;
constexpr int kListTemplateCapacity = 100;
constexpr int kSignKeyCapacity = 100;
constexpr int kEmbeddedPathCapacity = 200;

// The desktop shortcut name when the channel options name no game.
QString defaultShortcutName();

// What a launcher is told about its game; filled from the channel options.
struct GameRecord {
    QString shortcutName;
    QString listAddressTemplate; // "gamelsturl"
    QString signKey;
    qint32 promotion = 0; // "extension"
    qint32 channel = 0;

    bool operator==(const GameRecord &) const = default;
};

// The game record of a build without the game configuration dialog: shortcut name = the options' game name
// or defaultShortcutName() when that is empty; the rest from the options.
GameRecord fillGameRecord(const TOptInfoRec &options);

// The shortcut name as the game configuration dialog confirms it: without leading and trailing spaces and
// control characters, at most 20 characters (a character outside the basic plane is never split).
QString confirmedShortcutName(const QString &typed);

struct TrailerRecord {
    QString title;
    std::array<QString, 3> listAddresses;
    qint32 skinLength = 0;
    qint32 skinOffset = 0; // file offset of the skin data = size of the written template image
    GameRecord game;

    bool operator==(const TrailerRecord &) const = default;
};

// The launcher's title: the shortcut name without any folder part and without anything after its last dot.
QString launcherTitle(const QString &shortcutName);

// The list address template with the channel number (decimal) in place of its "%s". The template is never
// handed to a printf-style function: besides one "%s" only "%%" (a percent sign) is accepted; any other
// format specifier, or a second "%s", throws Error. A template without "%s" stays as it is.
QString formatListAddressTemplate(const QString &listTemplate, qint32 channel);

// The formatted template split into lines at CR, LF or CR LF: its first three lines, missing ones empty.
std::array<QString, 3> listAddresses(const QString &listTemplate, qint32 channel);

// How a short string treats text longer than its capacity: cut it (at a character boundary, never inside
// a double-byte character), or refuse it, for fields whose cut value would be wrong rather than shorter.
enum class Overflow { Cut, Refuse };

// A short string field of `capacity` + 1 bytes. Throws Error naming `field` when the text holds characters
// the ANSI code page cannot represent, or is too long and `overflow` is Refuse.
QByteArray encodeShortString(const QString &text, int capacity, Overflow overflow, const QString &field);
// The text of a short string field; throws Error when its length byte exceeds the capacity.
QString decodeShortString(QByteArrayView field, int capacity, const QString &name);

// Records. Encoding throws Error for texts that do not fit (see the .cpp for which fields are cut).
QByteArray encodeGameRecord(const GameRecord &game);
QByteArray encodeTrailerRecord(const TrailerRecord &trailer);
// Decoding: `reservedZero` tells whether the reserved and alignment bytes are all zero.
GameRecord decodeGameRecord(QByteArrayView record, bool *reservedZero = nullptr);
TrailerRecord decodeTrailerRecord(QByteArrayView record, bool *reservedZero = nullptr);

// The trailer record enciphered with the inner, then the outer trailer password (keys.h), and back.
// Deciphering throws Error when the size is not 1432 bytes.
QByteArray encipherTrailer(const QByteArray &record);
QByteArray decipherTrailer(QByteArrayView enciphered);

struct EmbeddedEntryHeader {
    QString path;     // where the launcher writes the file, relative to the game client
    QString fileName; // the name part only
    bool compressed = false;
    bool replace = false;
    qint32 length = 0; // bytes of data after the header

    bool operator==(const EmbeddedEntryHeader &) const = default;
};

// The name part of an embedded item's FileName: everything after its last "\", "/" or ":".
QString fileNamePart(const QString &fileName);

QByteArray encodeEmbeddedHeader(const EmbeddedEntryHeader &header);
EmbeddedEntryHeader decodeEmbeddedHeader(QByteArrayView header);

// The footer: the carried template's size, then the marker 99999999.
QByteArray launcherFooter(quint32 templateSize);

} // namespace vorn
