#include "platform/atomicfile.h"

#include "platform/filenames.h"
#include "platform/inputfile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vorn {

namespace {

QByteArray temporaryPrefixBytes(const QByteArray &baseName)
{
    return "." + baseName + ".vorn-tmp-";
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

#ifdef Q_OS_UNIX
// Removes temporaries of the same target that a killed save left: older than an hour, same owner, regular.
void removeStaleTemporaries(const QByteArray &folder, const QByteArray &baseName)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const QByteArray prefix = temporaryPrefixBytes(baseName);
    const time_t now = std::time(nullptr);
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(prefix) || name.size() != prefix.size() + 6)
            continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && now - st.st_mtime > AtomicFile::kStaleSeconds)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}
#endif

} // namespace

AtomicFile::AtomicFile(const QString &path) : m_path(path) {}

AtomicFile::~AtomicFile()
{
    if (!m_committed)
        discard();
}

QString AtomicFile::temporaryPrefix(const QString &path)
{
    return decodeFileName(temporaryPrefixBytes(encodeFileName(QFileInfo(path).fileName())));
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
    if (::lstat(m_target.constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char *resolved = ::realpath(m_target.constData(), nullptr);
        if (!resolved)
            return failWith(QStringLiteral("cannot write %1: it is a symbolic link to a file that cannot be "
                                           "reached (%2).")
                                .arg(m_path, systemError()));
        m_target = resolved;
        std::free(resolved);
    }
    mode_t mode = 0;
    if (::stat(m_target.constData(), &st) == 0) {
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
    removeStaleTemporaries(folder, baseName);
    QByteArray name = (slash < 0 ? QByteArray() : m_target.left(slash + 1)) + temporaryPrefixBytes(baseName) + "XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return failWith(QStringLiteral("cannot write %1: %2").arg(m_path, systemError()));
    m_temporary = name;
    ::fchmod(fd, mode);
    m_file.setFileName(decodeFileName(name));
    if (!m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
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
        return failWith(QStringLiteral("cannot write %1: %2").arg(m_path, m_file.errorString()));
    if (::fsync(m_file.handle()) != 0)
        return failWith(QStringLiteral("cannot write %1: %2").arg(m_path, systemError()));
    m_file.close();
    // The target may have changed type while the data were written.
    struct stat st;
    if (::stat(m_target.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return failWith(QStringLiteral("cannot write %1: it is %2; only a regular file is replaced.")
                            .arg(m_path, fileTypeName(m_path)));
    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
        return failWith(QStringLiteral("cannot write %1: %2").arg(m_path, systemError()));
    m_temporary.clear();
    m_committed = true;
    return true;
}

} // namespace vorn
