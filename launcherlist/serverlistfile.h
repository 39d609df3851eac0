#pragma once
// The launcher list file: one line of base64 text of the enciphered, zlib-compressed XML of a TServerInfo,
// alone in a file or between two "#ServerInfo#" markers in any text. The TServerInfo operations
// (SaveToStream, SaveToText, LoadFromStream, LoadFromText) live here too; see docs/launcher-list.md.
#include "launcherlist/serverinfo.h"

#include <optional>

namespace vorn {

// Bounds of what a list may make the reader allocate (see docs/launcher-list.md).
constexpr qsizetype kMaxListXmlSize = qsizetype(64) << 20;    // inflated XML
constexpr qsizetype kMaxListStreamSize = qsizetype(64) << 20; // enciphered bytes read by LoadFromStream
XmlLimits listXmlLimits();

// The layers around the XML: zlib at the default level, then the password cipher under the saving key
// text; and back, under the loading key text, inflating at most kMaxListXmlSize bytes. decodeListLayers
// throws Error for data that is not a list under that key or is damaged.
QByteArray encodeListLayers(QByteArrayView xml);
QByteArray decodeListLayers(QByteArrayView data);
QByteArray decodeListLayers(QByteArray &&data); // deciphers in the memory of `data`

// The base64 text of the list in a whole text: the text between the first and the last "#ServerInfo#"
// marker of the first line that has two, without spaces and control characters; without markers, the
// whole text without leading and trailing spaces and control characters. Empty when there is no list.
QString findListText(const QString &text);

// The XML of the list in a whole text, found and bounded as TServerInfo::LoadFromText does: nothing when the
// text holds no list; throws Error when it is damaged or passes a bound.
std::optional<QByteArray> listXmlOfText(const QString &text);
// The same from the list's base64 text in the ANSI code page (as findListText finds it): nothing when empty.
std::optional<QByteArray> listXmlOfBase64(QByteArrayView list);

// For a file of ASCII bytes alone, as list files are: sets *list to the base64 text that findListText
// finds in the file's text (listFileText), as bytes, without making the text (it points into fileBytes or
// *storage; empty when there is no list) and returns true. Returns false for any other file.
bool findAsciiListText(const QByteArray &fileBytes, QByteArrayView *list, QByteArray *storage);

// A file's text the way the editor passes it on: decoded by its byte-order mark (else the ANSI code page),
// every line followed by CR LF.
QString listFileText(const QByteArray &fileBytes);

// The bytes of a list file: SaveToText as the only line, followed by CR LF, in the ANSI code page.
// `storage`: a buffer whose memory the list's XML may take over (see writeObjectXml).
QByteArray listFileBytes(const TServerInfo &info, QByteArray storage = {});
// Writes a list file atomically; throws Error when it cannot be written.
void saveListFile(const TServerInfo &info, const QString &path);
// Reads a list file into `info`. Returns false, changing nothing, when the file holds no list; throws
// Error when it cannot be read or the list is damaged (`info` is then unchanged).
bool loadListFile(const QString &path, TServerInfo &info, XmlReadReport *report = nullptr);

} // namespace vorn
