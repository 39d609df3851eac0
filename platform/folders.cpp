/*
 * Makes folder chains, lists folder contents and names what lies at a path. On Unix it works with
 * the name's raw bytes from encodeFileName, so a name that is not UTF-8 stays exactly that name.
 * Elsewhere it uses QDir and QFileInfo. Failures are described in *error, which may be null.
 */
#include "platform/folders.h"

#include "platform/filenames.h"
#include "platform/inputfile.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace vorn {

namespace {

#ifdef Q_OS_UNIX
// Reads errno, so it must be called straight after the failing system call, before anything else
// can change errno.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}
#endif

} // namespace

bool makeFolders(const QString &path, QString *error)
{
    // Returns false so that each failure can be a single return statement. A null error pointer
    // only suppresses the message.
    const auto failWith = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("cannot make the folder %1: %2").arg(path, why);
        return false;
    };
#ifdef Q_OS_UNIX
    // Through the name's own bytes: Qt would turn the bytes of a name that is not UTF-8 into U+FFFD and make
    // another folder.
    const QByteArray bytes = encodeFileName(path);
    if (bytes.isEmpty())
        return failWith(QStringLiteral("no name given"));
    // Each prefix that ends before a '/' is checked, and then the whole path. Starting at 1 skips
    // the empty prefix of an absolute path. Example: "/a/b" checks "/a", then "/a/b".
    for (qsizetype at = 1; at <= bytes.size(); ++at) {
        if (at < bytes.size() && bytes[at] != '/')
            continue;
        const QByteArray part = bytes.left(at);
        struct stat st;
        // stat follows symbolic links, so a link to a folder counts as a folder.
        if (::stat(part.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return failWith(QStringLiteral("%1 is %2, not a folder")
                                    .arg(decodeFileName(part), fileTypeName(decodeFileName(part))));
            continue;
        }
        // EEXIST is accepted: the folder may have appeared between the stat and the mkdir.
        if (::mkdir(part.constData(), 0777) != 0 && errno != EEXIST)
            return failWith(systemError());
    }
    return true;
#else
    if (QFileInfo(path).exists() && !QFileInfo(path).isDir())
        return failWith(QStringLiteral("it is %1, not a folder").arg(fileTypeName(path)));
    // mkpath succeeding yields true. Otherwise failWith sets the message and yields false.
    return QDir().mkpath(path) || failWith(QStringLiteral("the system refused"));
#endif
}

std::optional<QStringList> folderEntries(const QString &path, QString *error)
{
#ifdef Q_OS_UNIX
    // The folder is opened through its raw bytes, so a non-UTF-8 name opens the folder the caller
    // meant.
    DIR *dir = ::opendir(encodeFileName(path).constData());
    if (!dir) {
        if (error)
            *error = QStringLiteral("cannot read the folder %1: %2").arg(path, systemError());
        return std::nullopt;
    }
    QStringList names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << decodeFileName(name);
    }
    ::closedir(dir);
    // The order from readdir is not defined, so the names are sorted to give a stable result.
    names.sort();
    return names;
#else
    QDir dir(path);
    if (!dir.exists()) {
        if (error)
            *error = QStringLiteral("cannot read the folder %1").arg(path);
        return std::nullopt;
    }
    // The Hidden and System flags make this list every entry, as the Unix branch does.
    return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
#endif
}

QString entryTypeName(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    // lstat looks at the entry itself rather than its target. A path with nothing there returns
    // the empty string.
    if (::lstat(encodeFileName(path).constData(), &st) != 0)
        return {};
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("a symbolic link");
#else
    if (QFileInfo(path).isSymLink())
        return QStringLiteral("a symbolic link");
#endif
    // Anything that is not a symbolic link is named by fileTypeName.
    return fileTypeName(path);
}

} // namespace vorn
