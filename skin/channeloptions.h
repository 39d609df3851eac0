#pragma once
// The channel options: the game name, channel and promotion numbers, list address template and signing key
// that an operator's distribution channel supplies in "opt.txt" (beside the program or in the user's
// configuration folder), as the base64 text of a DES-enciphered JSON object.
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

// The path of "opt.txt" in the user's configuration folder: $XDG_CONFIG_HOME/vorn/opt.txt, by default
// ~/.config/vorn/opt.txt (on Windows under the local application data folder).
QString userChannelOptionsPath();

// Where the channel options are looked for when no file is named: beside the program first (where a
// portable copy keeps them), then the user's configuration folder (an installed program's folder belongs
// to the system).
QStringList channelOptionsSearchPaths();

// The result of looking for the channel options in a list of places.
struct ChannelOptionsLookup {
    std::optional<TOptInfoRec> options; // nothing when no file was found or the file found has no lines
    QString path;                       // the first file that exists; empty when none does
    QStringList searched;               // every place looked at, in order
    bool found() const { return !path.isEmpty(); }
};

// Reads the first of `places` that exists (the later ones are not looked at, so an operator can tell
// which file counts). Throws vorn::Error, naming that file, when it cannot be read or holds no JSON object.
ChannelOptionsLookup lookUpChannelOptions(const QStringList &places = channelOptionsSearchPaths());

// Where a look-up took the options from, in words for the command line: "channel options from FILE",
// "FILE holds no channel options", "FILE does not exist" (one place) or "no opt.txt found (looked at A, B)".
QString channelOptionsOrigin(const ChannelOptionsLookup &lookup);

// Reads the first channel options file of the search paths into ChannelOptions. No file, or one without
// lines, changes nothing; content that is not a JSON object throws vorn::Error and changes nothing either.
void ReadChannelOptions();

// Reads a channel options file. Returns nothing when the file does not exist or has no lines; throws
// vorn::Error, whose message names the file, when it cannot be read or does not hold a JSON object.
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
