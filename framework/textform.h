#pragma once
// The textual form of a component stream: nested "object Name: TClass" ... "end" blocks with one
// "Name = value" line per property. Conversion is syntactic both ways, so a stream of any classes
// converts; reading the result into components is the stream reader's job.
#include <QByteArray>
#include <QString>

namespace vorn {

// Converts a binary component stream to text. Throws Error for a damaged stream.
QString streamToText(const QByteArray &stream);

// Converts text back to a binary component stream, applying the writer's value rules (smallest integer,
// text encoding rule). Throws Error with the line number for text that does not parse.
QByteArray textToStream(const QString &text);

// The same for a component list (components each behind a signature, ended by a zero byte) and a text
// of several object blocks.
QString streamListToText(const QByteArray &list);
QByteArray textToStreamList(const QString &text);

} // namespace vorn
