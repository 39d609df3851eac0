/*
 * Opens files for reading only when they are regular files, and otherwise names what is at the
 * path. On Unix the descriptor is opened without blocking and checked with fstat for type and
 * size. Blocking is then restored and the descriptor is handed to QFile, which closes it from then
 * on. Elsewhere, QFileInfo checks come before QFile::open and the size check after it. isSameFile
 * compares device and inode on Unix, and canonical paths ignoring case elsewhere.
 */
#include "platform/inputfile.h"

#include "platform/filenames.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vorn {

namespace {

// The error pointer may be null; the message is then dropped and only the return value reports
// failure.
void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

#ifdef Q_OS_UNIX
// Maps the type bits of st_mode to the phrase used in messages; a type none of the tests match
// gets the generic phrase.
QString typeName(mode_t mode)
{
    if (S_ISREG(mode))
        return QStringLiteral("a regular file");
    if (S_ISDIR(mode))
        return QStringLiteral("a directory");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}
#endif

} // namespace

QString fileTypeName(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    // stat follows symbolic links, so a link to a directory reads as "a directory"; any failure, a
    // dangling link included, gives the empty string that means nothing is there.
    if (::stat(encodeFileName(path).constData(), &st) != 0)
        return {};
    return typeName(st.st_mode);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (info.isDir())
        return QStringLiteral("a directory");
    return info.isFile() ? QStringLiteral("a regular file") : QStringLiteral("not a regular file");
#endif
}

bool isRegularFile(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    return ::stat(encodeFileName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
#else
    return QFileInfo(path).isFile();
#endif
}

bool openInputFile(QFile &file, const QString &path, QString *error, qint64 maxSize, bool followLinks)
{
#ifdef Q_OS_UNIX
    // O_NONBLOCK: opening a FIFO without a writer returns at once instead of waiting for one.
    const int fd = ::open(encodeFileName(path).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW));
    // With O_NOFOLLOW, ELOOP means the last component is a link, so the message says so instead of
    // quoting strerror.
    if (fd < 0 && !followLinks && errno == ELOOP) {
        setError(error, QStringLiteral("%1 is a symbolic link; it is not followed.").arg(path));
        return false;
    }
    if (fd < 0) {
        // A socket cannot be opened at all ("no such device"); name what is there instead.
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        const QString type = fileTypeName(path);
        // When something other than a regular file is present its type is named; otherwise, or
        // when nothing is there, the system's reason is given.
        if (!type.isEmpty() && !isRegularFile(path))
            setError(error, QStringLiteral("%1 is %2; only a regular file is read.").arg(path, type));
        else
            setError(error, QStringLiteral("cannot open %1: %2").arg(path, why));
        return false;
    }
    struct stat st;
    // Type and size come from the open descriptor rather than the path, so they describe the very
    // file that will be read.
    if (::fstat(fd, &st) != 0) {
        setError(error, QStringLiteral("cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        setError(error, QStringLiteral("%1 is %2; only a regular file is read.").arg(path, typeName(st.st_mode)));
        ::close(fd);
        return false;
    }
    // maxSize 1000 refuses a 1001-byte file, maxSize 0 admits only empty files, and a negative
    // bound skips the check.
    if (maxSize >= 0 && st.st_size > maxSize) {
        setError(error, QStringLiteral("%1 is larger than %2 bytes; it is not read.").arg(path).arg(maxSize));
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    // On success QFile owns the descriptor through AutoCloseHandle; on failure it is still closed
    // here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        setError(error, QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        ::close(fd);
        return false;
    }
    return true;
#else
    // Without a descriptor to inspect, every check goes by the path before opening.
    if (!followLinks && QFileInfo(path).isSymLink()) {
        setError(error, QStringLiteral("%1 is a symbolic link; it is not followed.").arg(path));
        return false;
    }
    const QString type = fileTypeName(path);
    if (!type.isEmpty() && !QFileInfo(path).isFile()) {
        setError(error, QStringLiteral("%1 is %2; only a regular file is read.").arg(path, type));
        return false;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
        return false;
    }
    if (maxSize >= 0 && file.size() > maxSize) {
        setError(error, QStringLiteral("%1 is larger than %2 bytes; it is not read.").arg(path).arg(maxSize));
        return false;
    }
    return true;
#endif
}

bool isSameFile(const QString &a, const QString &b)
{
#ifdef Q_OS_UNIX
    struct stat sa, sb;
    // Both paths must stat, so a missing one gives false; hard links and links to one file compare
    // equal.
    return ::stat(encodeFileName(a).constData(), &sa) == 0 && ::stat(encodeFileName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#else
    const QFileInfo ia(a), ib(b);
    // canonicalFilePath resolves links and ".." components; a missing file gives false before
    // comparing.
    return ia.exists() && ib.exists() &&
           ia.canonicalFilePath().compare(ib.canonicalFilePath(), Qt::CaseInsensitive) == 0;
#endif
}

} // namespace vorn
