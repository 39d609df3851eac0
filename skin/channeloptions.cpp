#include "skin/channeloptions.h"

#include "crypto/ciphers.h"
#include "crypto/keys.h"
#include "framework/error.h"
#include "platform/ansicodepage.h"
#include "platform/inputfile.h"
#include "platform/textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStandardPaths>
#include <QStringList>

#include <cmath>
#include <limits>

namespace vorn {

TOptInfoRec ChannelOptions;

namespace {

QString programDirectory()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
        // Without an application object (tests, tools) ask the system where the executable lies.
#ifdef __linux__
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
#else
    return QDir::currentPath();
#endif
}

// The text of a JSON value as the options record takes it: a missing key gives the empty text, a number its
// decimal text, a string itself.
QString valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return QString::number(static_cast<qint64>(d));
        return QString::number(d, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

// A channel number: an integer in the range of the record's field, as a JSON number or as its decimal text.
// A missing or null value is 0; anything else (a fraction, a number out of range, other text, an array) is
// refused with the field named rather than quietly turned into 0, which would send the launcher to the
// wrong channel.
qint32 integerField(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return 0;
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && d >= double(std::numeric_limits<qint32>::min()) &&
            d <= double(std::numeric_limits<qint32>::max()))
            return qint32(d);
    } else if (value.isString()) {
        bool ok = false;
        const int n = value.toString().toInt(&ok, 10);
        if (ok)
            return n;
    }
    // The value as the JSON text gave it, so that "12" and 12 or "abc" and a missing key are told apart.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    QString shown = QString::fromUtf8(array.mid(1, array.size() - 2));
    if (shown.size() > 40)
        shown = shown.left(40) + QStringLiteral("…");
    throw Error(QStringLiteral("The channel options field \"%1\" must be a whole number from %2 to %3, not %4.")
                    .arg(key)
                    .arg(std::numeric_limits<qint32>::min())
                    .arg(std::numeric_limits<qint32>::max())
                    .arg(shown));
}

QByteArray jsonString(const QString &text)
{
    // A one-element array is the simplest way to borrow Qt's string escaping.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray encodeJsonText(const QByteArray &utf8Json)
{
    const QString text = QString::fromUtf8(utf8Json);
    const QByteArray ansiText = ansi::fromUnicode(text);
    if (ansi::toUnicode(ansiText) != text)
        throw Error(QStringLiteral("The channel options hold characters that the ANSI code page %1 cannot "
                                   "represent.")
                        .arg(QString::fromLatin1(ansi::codePage())));
    return base64Encode(DesEncryptText(ansiText, keys::desKeyText())) + "\r\n";
}

} // namespace

QString channelOptionsPath()
{
    return QDir(programDirectory()).filePath(QStringLiteral("opt.txt"));
}

QString userChannelOptionsPath()
{
    // The folder the program's own settings use ($XDG_CONFIG_HOME, ignored unless absolute, or ~/.config),
    // asked of the system rather than of the application object, which `vorn` does not name "vorn".
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("vorn/opt.txt"));
}

QStringList channelOptionsSearchPaths()
{
    QStringList paths{channelOptionsPath()};
    const QString user = userChannelOptionsPath();
    if (QDir::cleanPath(user) != QDir::cleanPath(paths.front()))
        paths << user;
    return paths;
}

ChannelOptionsLookup lookUpChannelOptions(const QStringList &places)
{
    ChannelOptionsLookup lookup;
    for (const QString &place : places) {
        if (place.isEmpty())
            continue;
        lookup.searched << place;
        // Names are bytes (platform/filenames.h): QFileInfo cannot see a file whose name is not UTF-8.
        if (fileTypeName(place).isEmpty())
            continue;
        lookup.path = place;
        lookup.options = readChannelOptionsFile(place);
        break;
    }
    return lookup;
}

TOptInfoRec decodeChannelOptions(const QStringList &lines)
{
    const QString joined = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    const QByteArray enciphered = base64DecodeSkipping(ansi::fromUnicode(joined));
    const QString text = ansi::toUnicode(DesDecryptText(enciphered, keys::desKeyText()));

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw Error(QStringLiteral("The channel options are not valid JSON: %1 at offset %2.")
                        .arg(parseError.errorString())
                        .arg(parseError.offset));
    if (!document.isObject())
        throw Error(QStringLiteral("The channel options are not a JSON object."));
    const QJsonObject object = document.object();

    TOptInfoRec options;
    options.channel = integerField(object, QStringLiteral("channel"));
    options.extension = integerField(object, QStringLiteral("extension"));
    options.gamelsturl = valueText(object.value(QStringLiteral("gamelsturl")));
    options.signkey = valueText(object.value(QStringLiteral("signkey")));
    // "modlist" is part of the format but nothing here uses it.
    options.gamename = valueText(object.value(QStringLiteral("gamename")));
    return options;
}

std::optional<TOptInfoRec> readChannelOptionsFile(const QString &path)
{
    // Names are bytes (platform/filenames.h): QFileInfo cannot see a file whose name is not UTF-8.
    if (fileTypeName(path).isEmpty())
        return std::nullopt;
    QStringList lines;
    QString error;
    if (!textfile::readLines(path, &lines, &error))
        throw Error(error);
    if (lines.isEmpty())
        return std::nullopt;
    try {
        return decodeChannelOptions(lines);
    } catch (const Error &e) {
        // Several places may hold an opt.txt: the operator must learn which one is wrong.
        throw Error(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), e.message()));
    }
}

QString channelOptionsOrigin(const ChannelOptionsLookup &lookup)
{
    if (lookup.options)
        return QStringLiteral("channel options from %1").arg(QDir::toNativeSeparators(lookup.path));
    if (lookup.found())
        return QStringLiteral("%1 holds no channel options").arg(QDir::toNativeSeparators(lookup.path));
    if (lookup.searched.size() == 1)
        return QStringLiteral("%1 does not exist").arg(QDir::toNativeSeparators(lookup.searched.front()));
    QStringList places;
    for (const QString &place : lookup.searched)
        places << QDir::toNativeSeparators(place);
    return QStringLiteral("no opt.txt found (looked at %1)").arg(places.join(QStringLiteral(", ")));
}

void ReadChannelOptions()
{
    if (const std::optional<TOptInfoRec> options = lookUpChannelOptions().options)
        ChannelOptions = *options;
}

QByteArray channelOptionsJson(const TOptInfoRec &options, bool indented)
{
    // Written by hand because QJsonObject would sort the keys.
    const QList<QPair<QByteArray, QByteArray>> fields = {
        {"channel", QByteArray::number(options.channel)}, {"extension", QByteArray::number(options.extension)},
        {"gamelsturl", jsonString(options.gamelsturl)},   {"signkey", jsonString(options.signkey)},
        {"gamename", jsonString(options.gamename)},
    };
    QByteArray out = indented ? "{\n" : "{";
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (indented)
            out += "    ";
        out += '"' + fields[i].first + (indented ? "\": " : "\":") + fields[i].second;
        if (i + 1 < fields.size())
            out += ',';
        if (indented)
            out += '\n';
    }
    return out + '}';
}

QByteArray encodeChannelOptions(const TOptInfoRec &options)
{
    return encodeJsonText(channelOptionsJson(options));
}

QByteArray encodeChannelOptionsJson(const QJsonObject &object)
{
    // What the reader would refuse is not written.
    integerField(object, QStringLiteral("channel"));
    integerField(object, QStringLiteral("extension"));
    return encodeJsonText(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace vorn
