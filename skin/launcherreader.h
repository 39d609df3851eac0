#pragma once
// Reading a generated launcher back: footer, trailer, game record, skin data and embedded file entries.
// A launcher is outside input: every offset and length is checked against the file before it is used.
#include "skin/launcherrecords.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <vector>

namespace vorn {

struct LauncherEntry {
    qint64 headerOffset = 0;
    qint64 dataOffset = 0;
    EmbeddedEntryHeader header;
    bool zlibHeader = false; // compressed data that begins with a valid zlib header
};

struct LauncherInfo {
    qint64 fileSize = 0;
    quint32 footerTemplateSize = 0;
    quint32 marker = 0;
    qint64 trailerOffset = 0;
    TrailerRecord trailer;
    bool reservedZero = true; // the trailer's and the game record's reserved bytes are zero

    bool skinDecodes = false; // the skin data read as a launcher form
    QString skinError;
    QStringList skinSkipped; // properties the reader skipped

    std::vector<LauncherEntry> entries;
    QString entriesError; // the entries after the skin do not fill the space before the trailer exactly
};

// Most entries a launcher may hold; a file with more is refused before any entry is kept.
constexpr qint64 kMaxLauncherEntries = 1'000'000;

// Throws Error when the file cannot be read or is not a launcher (no footer marker, a trailer that does not
// decipher to a record, a skin range outside the file). More than maxEntries entries leave `entries` empty
// and say so in `entriesError`.
LauncherInfo readLauncher(const QString &path, qint64 maxEntries = kMaxLauncherEntries);
// The same from an open, seekable device; `path` names it in messages.
LauncherInfo readLauncher(QIODevice &device, const QString &path, qint64 maxEntries = kMaxLauncherEntries);

// The information as a JSON object (UTF-8, indented).
QByteArray launcherInfoJson(const LauncherInfo &info);

} // namespace vorn
