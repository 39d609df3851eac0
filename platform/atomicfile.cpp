#include "platform/atomicfile.h"

#include "platform/filenames.h"
#include "platform/inputfile.h"
#include "platform/processtempfolder.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace vorn {

namespace {

constexpr char kMarker[] = ".vorn-tmp-";
constexpr qsizetype kRandomLength = 6; // the XXXXXX of mkostemp

QByteArray temporaryPrefixBytes(const QByteArray &baseName)
{
    return "." + baseName + kMarker;
}

QString noSpaceText()
{
    return QStringLiteral("no space left on the device");
}

bool isNoSpace(int code)
{
#ifdef EDQUOT
    if (code == EDQUOT) // an exhausted quota is a full disk to the user
        return true;
#endif
    return code == ENOSPC;
}

QString errnoText(int code)
{
    return isNoSpace(code) ? noSpaceText() : QString::fromLocal8Bit(std::strerror(code));
}

QString systemError()
{
    return errnoText(errno);
}

#ifdef Q_OS_UNIX
// The process id in a temporary's name ".NAME.vorn-tmp-PID-XXXXXX"; -1 for any other name.
qint64 temporaryOwner(const QByteArray &name)
{
    const qsizetype marker = name.lastIndexOf(kMarker);
    if (!name.startsWith('.') || marker < 1)
        return -1;
    const QByteArray rest = name.mid(marker + qsizetype(sizeof kMarker) - 1);
    const qsizetype dash = rest.indexOf('-');
    if (dash < 1 || dash > 10 || rest.size() != dash + 1 + kRandomLength)
        return -1;
    for (qsizetype i = 0; i < dash; ++i)
        if (rest[i] < '0' || rest[i] > '9')
            return -1;
    return rest.left(dash).toLongLong();
}

// Removes this user's temporaries in the folder that killed saves left: those of processes that no longer
// run, those not written for an hour, and the older form (no process id) of the same target after an hour.
void removeLeftTemporaries(const QByteArray &folder, const QByteArray &baseName)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const QByteArray legacyPrefix = temporaryPrefixBytes(baseName);
    const time_t now = std::time(nullptr);
    const qint64 self = ::getpid();
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        const qint64 owner = temporaryOwner(name);
        const bool legacy = name.startsWith(legacyPrefix) && name.size() == legacyPrefix.size() + kRandomLength;
        if (owner < 0 && !legacy)
            continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        const bool old = now - st.st_mtime > AtomicFile::kStaleSeconds;
        const bool left = owner >= 0 ? owner != self && (old || !processIsRunning(owner)) : old;
        if (left)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// The temporary's name in `folder` for `baseName`, ready for mkostemp. The target's name is cut short when
// the whole would be longer than the folder allows: a legal 255-byte target name must still be writable.
QByteArray temporaryTemplate(const QByteArray &folder, const QByteArray &baseName)
{
    const long limit = ::pathconf(folder.constData(), _PC_NAME_MAX);
    const qsizetype maxName = limit > 0 ? qsizetype(limit) : 255;
    const QByteArray tail = QByteArray::number(qint64(::getpid())) + '-' + QByteArray(kRandomLength, 'X');
    const qsizetype room = maxName - (temporaryPrefixBytes({}).size() + tail.size());
    return temporaryPrefixBytes(baseName.left(qMax<qsizetype>(room, 1))) + tail;
}
#endif

} // namespace

AtomicFile::AtomicFile(const QString &path, int options) : m_path(path), m_options(options) {}

AtomicFile::~AtomicFile()
{
    if (!m_committed)
        discard();
}

QString AtomicFile::temporaryPrefix(const QString &path)
{
    return decodeFileName(temporaryPrefixBytes(encodeFileName(QFileInfo(path).fileName())));
}

QString AtomicFile::writeErrorText(const QFileDevice &device)
{
    // Qt reports a failed write with the system's text...
    const QString text = device.errorString();
    if (text == QString::fromLocal8Bit(std::strerror(ENOSPC)))
        return noSpaceText();
#ifdef EDQUOT
    if (text == QString::fromLocal8Bit(std::strerror(EDQUOT)))
        return noSpaceText();
#endif
#ifdef Q_OS_UNIX
    // ...but a write that the disk filling up cut short sets no error at all: Qt returns the shorter count.
    struct statvfs disk;
    if (device.handle() >= 0 && ::fstatvfs(device.handle(), &disk) == 0 && disk.f_bavail == 0)
        return noSpaceText();
#endif
    if (device.error() == QFileDevice::NoError)
        return QStringLiteral("only part of the data could be written");
    return text;
}

void AtomicFile::discard()
{
    if (m_file.isOpen())
        m_file.close();
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
}

bool AtomicFile::open(QString *error)
{
    const auto failWith = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    m_target = encodeFileName(m_path);
    if (m_target.isEmpty())
        return failWith(QStringLiteral("No output file named."));
#ifdef Q_OS_UNIX
    // A symbolic link stays a link: the file it points to is replaced.
    struct stat st;
    const bool link = ::lstat(m_target.constData(), &st) == 0 && S_ISLNK(st.st_mode);
    if (link && (m_options & ReplaceLink)) {
        m_linkReplaced = true; // the rename replaces the link itself
    } else if (link) {
        char *resolved = ::realpath(m_target.constData(), nullptr);
        if (!resolved)
            return failWith(QStringLiteral("cannot write %1: it is a symbolic link to a file that cannot be "
                                           "reached (%2).")
                                .arg(m_path, systemError()));
        m_target = resolved;
        std::free(resolved);
    }
    mode_t mode = 0;
    if (!m_linkReplaced && ::stat(m_target.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return failWith(QStringLiteral("cannot write %1: it is %2; only a regular file is replaced.")
                                .arg(m_path, fileTypeName(m_path)));
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    const qsizetype slash = m_target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : m_target.left(slash);
    const QByteArray baseName = m_target.mid(slash + 1);
    removeLeftTemporaries(folder, baseName);
    QByteArray name = (slash < 0 ? QByteArray() : m_target.left(slash + 1)) + temporaryTemplate(folder, baseName);
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return failWith(QStringLiteral("cannot write %1: %2").arg(m_path, systemError()));
    m_temporary = name;
    ::fchmod(fd, mode);
    m_file.setFileName(decodeFileName(name));
    const QIODevice::OpenMode openMode =
        QIODevice::WriteOnly | (m_options & Unbuffered ? QIODevice::Unbuffered : QIODevice::NotOpen);
    if (!m_file.open(fd, openMode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        discard();
        return failWith(QStringLiteral("cannot write %1: %2").arg(m_path, m_file.errorString()));
    }
    return true;
#else
#error "AtomicFile needs the Windows side (ReplaceFileW) before a Windows build"
#endif
}

bool AtomicFile::commit(QString *error)
{
    const auto failWith = [&](const QString &message) {
        if (error)
            *error = message;
        discard();
        return false;
    };
    if (!m_file.isOpen())
        return failWith(QStringLiteral("cannot write %1: it was not opened.").arg(m_path));
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
        return failWith(QStringLiteral("cannot write %1: %2").arg(m_path, writeErrorText(m_file)));
    if (!(m_options & SkipSync) && ::fsync(m_file.handle()) != 0)
        return failWith(QStringLiteral("cannot write %1: %2").arg(m_path, systemError()));
    // Closing reports what a file system that writes late (NFS) could not store.
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        return failWith(QStringLiteral("cannot write %1: %2").arg(m_path, writeErrorText(m_file)));
    // The target may have changed type while the data were written.
    struct stat st;
    const int found = m_options & ReplaceLink ? ::lstat(m_target.constData(), &st) : ::stat(m_target.constData(), &st);
    if (found == 0 && !S_ISREG(st.st_mode) && !((m_options & ReplaceLink) && S_ISLNK(st.st_mode)))
        return failWith(QStringLiteral("cannot write %1: it is %2; only a regular file is replaced.")
                            .arg(m_path, fileTypeName(m_path)));
    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
        return failWith(QStringLiteral("cannot write %1: %2").arg(m_path, systemError()));
    m_temporary.clear();
    m_committed = true;
    return true;
}

} // namespace vorn
