#pragma once
// The payload that a picture of an album carries in its pixels: the picture read as 24 bits per pixel,
// rows from the top, each row's bytes in stored order (blue, green, red). The top row starts with the
// payload length (32-bit little-endian) and two bytes that are skipped; the payload follows and runs on
// through the next rows.
#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace vorn::sources {

// The payload of a picture, or nothing (and *error set) when the length field does not fit the picture:
// a length beyond what the pixels can hold is a damaged or foreign picture, not a short file.
std::optional<QByteArray> albumPayload(const QImage &picture, QString *error);

// The same for a picture file; a file that is no readable picture fails.
std::optional<QByteArray> albumPayloadOfFile(const QString &path, QString *error);

} // namespace vorn::sources
