#pragma once
// The textual form of a component stream: nested "object Name: TClass" ... "end" blocks with one
// "Name = value" line per property. Conversion is syntactic both ways, so a stream of any classes
// converts; reading the result into components is the stream reader's job.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace vorn {

// Receives the text in pieces (UTF-8, whole lines, about a megabyte each); throws to stop the conversion.
using TextSink = std::function<void(QByteArrayView utf8)>;

// Converts a binary component stream to text in pieces, so that memory does not grow with the text: a
// picture of 500 MB is passed on in lines of hex digits as they are made. Throws Error for a damaged
// stream (after passing on the text before the damage).
void writeStreamText(QByteArrayView stream, const TextSink &sink);
// The whole text at once.
QString streamToText(const QByteArray &stream);

// Converts text back to a binary component stream, applying the writer's value rules (smallest integer,
// text encoding rule). Throws Error with the line number for text that does not parse.
QByteArray textToStream(const QString &text);
// The same for UTF-8 text (bytes that are not valid UTF-8 read as U+FFFD), without a UTF-16 copy.
QByteArray utf8TextToStream(QByteArrayView utf8);
// The same, telling `consumed` every few megabytes how many bytes of the text lie behind the reader for
// good, so that a caller reading a mapped file can give them back. `replacedInvalid`, when given, tells
// whether bytes that are not valid UTF-8 were read as U+FFFD, also when the conversion then throws: every
// byte of the text up to the end or the error is checked, so a caller that refuses such text need not go
// through it a second time unless this is set or the conversion failed.
QByteArray utf8TextToStream(QByteArrayView utf8, const std::function<void(qsizetype consumed)> &consumed,
                            bool *replacedInvalid = nullptr);

// The same for a component list (components each behind a signature, ended by a zero byte) and a text
// of several object blocks.
QString streamListToText(const QByteArray &list);
QByteArray textToStreamList(const QString &text);

} // namespace vorn
