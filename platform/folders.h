#pragma once
// Folders the commands write many files into or read them back from, with names as the system gives them
// (platform/filenames.h): a folder whose name is not UTF-8 is made and listed under its own bytes.
#include <QString>
#include <QStringList>

#include <optional>

namespace vorn {

// Makes the folder `path` and the folders above it that are missing. False with a message in *error when
// it cannot, or when something other than a folder is in the way.
bool makeFolders(const QString &path, QString *error);

// The names in the folder `path` (without "." and ".."), decoded with decodeFileName; nothing, with a
// message in *error, when it cannot be read.
std::optional<QStringList> folderEntries(const QString &path, QString *error);

// What is at `path` itself, a symbolic link not followed: "a symbolic link", "a regular file", "a directory",
// ...; an empty string when there is nothing.
QString entryTypeName(const QString &path);

} // namespace vorn
