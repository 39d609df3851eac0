#pragma once
// The channel options: the game name, channel and promotion numbers, list address template and signing key
// that an operator's distribution channel supplies in "opt.txt" beside the program, as the base64 text of a
// DES-enciphered JSON object.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace vorn {

struct TOptInfoRec {
    qint32 channel = 0;   // "渠道号"
    qint32 extension = 0; // promotion number, "推广号"
    QString gamelsturl;   // game list address template, formatted with the channel number
    QString signkey;
    QString gamename; // default of the desktop shortcut name

    bool operator==(const TOptInfoRec &) const = default;
};

// The process-wide channel options; zero and empty until ReadChannelOptions fills them.
extern TOptInfoRec ChannelOptions;

// The path of "opt.txt" in the folder of the running executable.
QString channelOptionsPath();

// Reads "opt.txt" beside the program into ChannelOptions. A missing file or one without lines changes
// nothing; content that is not a JSON object throws vorn::Error and changes nothing either.
void ReadChannelOptions();

// Reads a channel options file. Returns nothing when the file does not exist or has no lines; throws
// vorn::Error when it cannot be read or does not hold a JSON object.
std::optional<TOptInfoRec> readChannelOptionsFile(const QString &path);

// Decodes the lines of a channel options file (see readChannelOptionsFile). "channel" and "extension" must be
// whole numbers in the range of qint32, as JSON numbers or decimal text; missing or null they are 0, anything
// else throws vorn::Error naming the field.
TOptInfoRec decodeChannelOptions(const QStringList &lines);

// The five fields as a JSON object text (UTF-8), in field order, with the two numbers as JSON numbers;
// compact, or one field per line when `indented`.
QByteArray channelOptionsJson(const TOptInfoRec &options, bool indented = false);

// The bytes of an "opt.txt" that the reader accepts: the JSON text in the ANSI code page, DES-enciphered with
// padding, as one base64 line ending in CR LF. Throws vorn::Error when a text cannot be represented in the
// ANSI code page or a number would not read back (see decodeChannelOptions).
QByteArray encodeChannelOptions(const TOptInfoRec &options);
QByteArray encodeChannelOptionsJson(const QJsonObject &object);

} // namespace vorn
