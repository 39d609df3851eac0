#pragma once
// Skin files: a launcher form as a component stream, compressed with zlib and enciphered with the skin
// password. The same bytes are the skin data inside every generated launcher.
#include "framework/componentstream.h"

#include <QIODevice>
#include <memory>

namespace vorn {

class TuForm;

// Bounds of what a skin may make the reader allocate (see docs/formats.md).
constexpr qsizetype kMaxSkinFileSize = qsizetype(512) << 20;   // enciphered bytes
constexpr qsizetype kMaxSkinStreamSize = qsizetype(512) << 20; // inflated component stream

// Writes the skin of `form` at the device's current position. The stream carries Position =
// poDesktopCenter, so that every saved skin opens centred in the launcher; the form keeps its own value.
void writeSkin(TuForm &form, QIODevice &target);
QByteArray skinBytes(TuForm &form);
// The component stream inside those bytes (before compression and encipherment): cheap to take on the
// interface thread, so that a build can do the rest elsewhere.
QByteArray skinComponentStream(TuForm &form);
// Writes a skin file through a temporary file that replaces `path` only when complete.
void writeSkinFile(TuForm &form, const QString &path);

// Reads skin bytes into a fresh launcher form (see newLauncherForm). Throws Error for a file that cannot
// be deciphered, inflated or read as a launcher form; unknown properties are skipped.
void readSkin(const QByteArray &data, TuForm &form, ReadReport *report = nullptr);
void readSkinFile(const QString &path, TuForm &form, ReadReport *report = nullptr);
// Reads into a new launcher form; nothing half-read escapes when reading fails.
std::unique_ptr<TuForm> loadSkin(const QByteArray &data, ReadReport *report = nullptr);
std::unique_ptr<TuForm> loadSkinFile(const QString &path, ReadReport *report = nullptr);

// The layers on their own: enciphered skin bytes to the component stream and back.
QByteArray decodeSkinLayers(const QByteArray &data);
// The same, letting go of the enciphered bytes before inflating (a dump of a big skin holds less at once).
QByteArray decodeSkinLayers(QByteArray &&data);
QByteArray encodeSkinLayers(const QByteArray &componentStream);
// The same, letting go of the stream once it is compressed.
QByteArray encodeSkinLayers(QByteArray &&componentStream);

QByteArray readFileBounded(const QString &path, qsizetype maxSize);

} // namespace vorn
