#pragma once
// Tells the desktop which of the user's files the program opens. On Linux: a desktop entry and a
// shared-mime-info package in the user's data folder, refreshed with the desktop and MIME database tools
// when they are installed. On Windows: the file types and their open command under the user's classes in
// the registry. Registering again writes the same content again.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace vorn {

struct FileType {
    QString extension;   // ".vornskin"
    QString progId;      // the Windows program identifier, "VornProjectUIBuilder"
    QString mimeType;    // the Linux MIME type, "application/x-vornskin"
    QString description; // what the desktop calls such files
    // The extension belongs to other programs as well (".txt"): the program is offered for such files but
    // never made the handler of every file with that extension. `marker`, when given, is a text inside
    // the file by which the desktop can tell these files from other ones (Linux).
    bool shared = false;
    QByteArray marker;
};

struct FileTypeRegistration {
    QList<FileType> types;
    QString executable;           // the program the desktop starts, with the document's path as its argument
    QString programName;          // the program's name in the desktop's "open with" lists
    QString openVerb;             // the text of the open command (Windows)
    QString dataFolder;           // Linux: where the entry and the package go; empty: the user's data folder
    bool refreshDatabases = true; // Linux: run update-mime-database and update-desktop-database
};

// Registers every type; a type that cannot be registered does not stop the others. Returns what failed,
// one line each; empty when everything was written.
QStringList registerFileTypes(const FileTypeRegistration &registration);

// The file names used on Linux, below the data folder.
QString desktopEntryPath(const QString &dataFolder);
QString mimePackagePath(const QString &dataFolder);

// The executable as one quoted argument of a desktop entry's Exec key; empty when the path holds a
// character that an Exec line cannot carry (control characters).
QString desktopExecArgument(const QString &path);

} // namespace vorn
