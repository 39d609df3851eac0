#pragma once
// Opening files the program reads. Only regular files are read: a FIFO without a writer would block for
// ever, a device such as /dev/zero never ends, and a directory reads as nothing. The file is opened without
// blocking and its type and size are checked before a byte is read, so the message names the real reason.
#include <QFile>
#include <QString>

namespace vorn {

// "a directory", "a FIFO", "a character device", ... for the file at `path` (symbolic links followed);
// "a regular file" for one, an empty string when there is nothing at `path`.
QString fileTypeName(const QString &path);

// True when `path` names a regular file (symbolic links followed).
bool isRegularFile(const QString &path);

// Opens `path` (a name from decodeFileName) for reading into `file`. Fails with a message in *error when it
// cannot be opened, is not a regular file (the message names its type) or holds more than maxSize bytes
// (maxSize < 0: no bound). With followLinks false, a symbolic link at `path` is refused rather than followed.
bool openInputFile(QFile &file, const QString &path, QString *error, qint64 maxSize = -1, bool followLinks = true);

// True when both paths name the same existing file (same device and inode, symbolic links followed).
bool isSameFile(const QString &a, const QString &b);

} // namespace vorn
