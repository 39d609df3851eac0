#include "launcherlist/serverlistfile.h"

#include "crypto/ciphers.h"
#include "crypto/keys.h"
#include "framework/error.h"
#include "platform/ansicodepage.h"
#include "platform/textfile.h"
#include "platform/zlibcodec.h"

#include <QBuffer>
#include <QRegularExpression>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vorn {

namespace {

// What Trim removes at both ends: spaces and control characters.
bool isSpaceOrControl(QChar c)
{
    return c.unicode() <= 0x20;
}

QStringView trimmedControl(QStringView s)
{
    qsizetype begin = 0, end = s.size();
    while (begin < end && isSpaceOrControl(s[begin]))
        ++begin;
    while (end > begin && isSpaceOrControl(s[end - 1]))
        --end;
    return s.mid(begin, end - begin);
}

QByteArray readWhole(QIODevice &source)
{
    if (!source.isSequential() && !source.seek(0))
        throw Error(QStringLiteral("cannot read the launcher list: %1").arg(source.errorString()));
    QByteArray data;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = source.read(buffer, sizeof buffer);
        if (got < 0)
            throw Error(QStringLiteral("cannot read the launcher list: %1").arg(source.errorString()));
        if (got == 0)
            break;
        if (data.size() + got > kMaxListStreamSize)
            throw Error(QStringLiteral("the launcher list is larger than %1 bytes").arg(kMaxListStreamSize));
        data.append(buffer, got);
    }
    return data;
}

} // namespace

XmlLimits listXmlLimits()
{
    XmlLimits limits;
    limits.maxDepth = 16; // a list needs 4 levels: root, list, item, value
    limits.maxTextLength = qsizetype(1) << 20;
    limits.maxCollectionItems = 100000;
    return limits;
}

QByteArray encodeListLayers(QByteArrayView xml)
{
    return blowfishEncryptInPlace(zlibCompress(xml, -1), keys::listSaveKeyText());
}

namespace {

template <class Bytes> QByteArray decodeLayers(Bytes &&data)
{
    try {
        const QString key = keys::listLoadKeyText();
        if constexpr (std::is_same_v<std::decay_t<Bytes>, QByteArray>)
            return zlibInflate(blowfishDecryptInPlace(std::move(data), key), kMaxListXmlSize);
        else
            return zlibInflate(blowfishDecrypt(data, key), kMaxListXmlSize);
    } catch (const Error &e) {
        throw Error(QStringLiteral("not a launcher list, or one saved under another key, or a damaged one (%1)")
                        .arg(e.message()));
    }
}

} // namespace

QByteArray decodeListLayers(QByteArrayView data)
{
    return decodeLayers(data);
}

QByteArray decodeListLayers(QByteArray &&data)
{
    return decodeLayers(std::move(data));
}

QString findListText(const QString &text)
{
    // The markers' match lies on one line and runs from the first marker on it to the last.
    static const QRegularExpression markers(QStringLiteral("#ServerInfo#([^\\r\\n]*)#ServerInfo#"));
    const QRegularExpressionMatch match = markers.match(text);
    if (!match.hasMatch())
        return trimmedControl(text).toString();
    // Base64 holds no spaces or control characters: those inside come from the page around the list.
    QString list;
    for (QChar c : match.capturedView(1))
        if (!isSpaceOrControl(c))
            list.append(c);
    return list;
}

namespace {

// True when every CR of `s` is followed by LF and every LF follows a CR. For a list file's text as bytes
// and as a string alike.
template <class View> bool lineEndsAreCrLf(View s)
{
    for (qsizetype i = 0; i < s.size(); ++i)
        if ((s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n')) || (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')))
            return false;
    return true;
}

// Appends `s` to `out` with each line end (CR LF, CR or LF) made `crlf`.
template <class View, class Out> void appendWithCrLf(View s, View crlf, Out &out)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != '\r' && s[i] != '\n')
            continue;
        out.append(s.sliced(start, i - start)).append(crlf);
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    out.append(s.sliced(start));
}

} // namespace

QString listFileText(const QByteArray &fileBytes)
{
    // The lines of textfile::splitLines, each followed by CR LF, without a string per line; a text whose
    // lines all end in CR LF already (a list file as written) is that text itself.
    const QString decoded = textfile::decode(fileBytes);
    const QStringView s(decoded);
    if (s.isEmpty() || (s.endsWith(u"\r\n") && lineEndsAreCrLf(s)))
        return decoded;
    QString text;
    text.reserve(s.size() + 2);
    appendWithCrLf(s, QStringView(u"\r\n"), text);
    if (s.back() != u'\r' && s.back() != u'\n')
        text.append(u"\r\n");
    return text;
}

void TServerInfo::SaveToStream(QIODevice &destination) const
{
    const QByteArray bytes = encodeListLayers(toXml());
    if (destination.write(bytes) != bytes.size())
        throw Error(QStringLiteral("cannot write the launcher list: %1").arg(destination.errorString()));
}

QString TServerInfo::SaveToText() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    SaveToStream(buffer);
    return QString::fromLatin1(base64Encode(buffer.data()));
}

void TServerInfo::LoadFromStream(QIODevice &source, XmlReadReport *report)
{
    loadXml(decodeListLayers(readWhole(source)), report);
}

bool findAsciiListText(const QByteArray &fileBytes, QByteArrayView *list, QByteArray *storage)
{
    // Eight bytes at a time: a list file is a megabyte or more.
    const char *const data = fileBytes.constData();
    const qsizetype size = fileBytes.size();
    std::uint64_t high = 0;
    qsizetype at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + at, 8);
        high |= word;
    }
    for (; at < size; ++at)
        high |= static_cast<unsigned char>(data[at]);
    if (high & 0x8080808080808080u)
        return false;
    // ASCII has no byte-order mark, and every ANSI code page keeps it as it is: the file's text is its bytes,
    // with each line followed by CR LF. The lines themselves stay as they are, so the markers are looked for
    // line by line in the bytes: on the first line that has two, from the first to the last after it.
    constexpr QByteArrayView marker = "#ServerInfo#";
    const QByteArrayView bytes(fileBytes);
    const bool anyMarker = bytes.contains(marker);
    for (qsizetype lineStart = 0; anyMarker && lineStart < bytes.size();) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < bytes.size() && bytes[lineEnd] != '\r' && bytes[lineEnd] != '\n')
            ++lineEnd;
        const QByteArrayView line = bytes.sliced(lineStart, lineEnd - lineStart);
        const qsizetype first = line.indexOf(marker);
        const qsizetype last = first < 0 ? -1 : line.lastIndexOf(marker);
        if (last >= first + marker.size()) {
            storage->clear();
            for (char c : line.sliced(first + marker.size(), last - first - marker.size()))
                if (uchar(c) > 0x20)
                    storage->append(c);
            *list = *storage;
            return true;
        }
        lineStart = lineEnd + 1;
    }
    // No markers: the whole text without spaces and control characters at its ends, its inner line ends
    // made CR LF.
    qsizetype from = 0, to = bytes.size();
    while (from < to && uchar(bytes[from]) <= 0x20)
        ++from;
    while (to > from && uchar(bytes[to - 1]) <= 0x20)
        --to;
    const QByteArrayView trimmed = bytes.sliced(from, to - from);
    if (lineEndsAreCrLf(trimmed)) {
        *list = trimmed;
        return true;
    }
    storage->clear();
    storage->reserve(trimmed.size() * 2);
    appendWithCrLf(trimmed, QByteArrayView("\r\n"), *storage);
    *list = *storage;
    return true;
}

std::optional<QByteArray> listXmlOfBase64(QByteArrayView list)
{
    if (list.isEmpty())
        return std::nullopt;
    QByteArray bytes = base64DecodeGroups(list);
    if (bytes.size() > kMaxListStreamSize)
        throw Error(QStringLiteral("the launcher list is larger than %1 bytes").arg(kMaxListStreamSize));
    return decodeListLayers(std::move(bytes));
}

std::optional<QByteArray> listXmlOfText(const QString &text)
{
    return listXmlOfBase64(ansi::fromUnicode(findListText(text)));
}

bool TServerInfo::LoadFromText(const QString &text, XmlReadReport *report)
{
    const std::optional<QByteArray> xml = listXmlOfText(text);
    if (!xml)
        return false;
    loadXml(*xml, report);
    return true;
}

QByteArray TServerInfo::toXml() const
{
    return writeObjectXml(*this);
}

void TServerInfo::loadXml(QByteArrayView xml, XmlReadReport *report)
{
    if (xml.size() > kMaxListXmlSize)
        throw Error(QStringLiteral("the list's XML is larger than %1 bytes").arg(kMaxListXmlSize));
    // Read into a new object and take it over only when complete: a failed load leaves nothing half-read
    // behind, and what the document leaves out has the values of a new list, not the previous document's.
    TServerInfo fresh;
    try {
        readObjectXml(xml, fresh, report, listXmlLimits());
    } catch (const Error &e) {
        throw Error(QStringLiteral("the launcher list's XML is damaged: %1").arg(e.message()));
    }
    takeContent(fresh);
}

QByteArray listFileBytes(const TServerInfo &info, QByteArray storage)
{
    // SaveToText without its detours through a device and a string: base64 is ASCII, which every ANSI
    // code page keeps as it is.
    QByteArray bytes = base64Encode(encodeListLayers(writeObjectXml(info, "\r\n", std::move(storage))));
    bytes.append("\r\n");
    return bytes;
}

void saveListFile(const TServerInfo &info, const QString &path)
{
    QString error;
    if (!textfile::atomicWrite(path, listFileBytes(info), &error))
        throw Error(error);
}

bool loadListFile(const QString &path, TServerInfo &info, XmlReadReport *report)
{
    QByteArray bytes;
    QString error;
    if (!textfile::readBytes(path, &bytes, &error))
        throw Error(error);
    return info.LoadFromText(listFileText(bytes), report);
}

} // namespace vorn
