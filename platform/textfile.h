#pragma once
// Reading text files the way the Windows tools of the launcher's world write them, and atomic writes.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

namespace vorn::textfile {

// Files beyond this size are refused: every text file the program reads is small.
constexpr qint64 kMaxTextFileSize = 64 * 1024 * 1024;

// The line (from 1, lines end in LF) of the first byte that is not valid UTF-8; 0 when all bytes are.
qsizetype invalidUtf8Line(QByteArrayView bytes);
// The same, telling `consumed` every few megabytes how far the check has come (see MappedFile::release).
qsizetype invalidUtf8Line(QByteArrayView bytes, const std::function<void(qsizetype consumed)> &consumed);

// Decodes file bytes: a byte-order mark selects UTF-8, UTF-16LE or UTF-16BE (and is dropped); without one
// the bytes are in the ANSI code page. An odd last byte of UTF-16 text is dropped.
QString decode(const QByteArray &bytes);

// Splits a text into lines at CR LF, LF or CR. A line break at the very end starts no further line, so an
// empty text has no lines and "a\r\n" has one.
QStringList splitLines(const QString &text);

// Reads a whole regular file of at most maxSize bytes (see openInputFile). On failure returns false and
// sets *error (if given).
bool readBytes(const QString &path, QByteArray *bytes, QString *error, qint64 maxSize = kMaxTextFileSize);

// Reads a file as lines of text (decode + splitLines). On failure returns false and sets *error.
bool readLines(const QString &path, QStringList *lines, QString *error);

// Replaces the file's content atomically through AtomicFile: the old file stays untouched unless the new one
// was written completely, and only a regular file is replaced. On failure returns false and sets *error.
bool atomicWrite(const QString &path, const QByteArray &bytes, QString *error);

} // namespace vorn::textfile
