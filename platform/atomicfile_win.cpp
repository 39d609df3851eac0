// The Windows side of AtomicFile; atomicfile.cpp is the POSIX one (CMake builds one of the two). The names
// are kept as UTF-8 and handed to the wide-character calls. The temporary is created exclusively (CREATE_NEW,
// through QIODevice::NewOnly); ReplaceFileW puts it in place of an existing target, keeping the target's
// attributes and access rights as the POSIX side keeps its mode.
#include "platform/atomicfile.h"

#include "platform/inputfile.h"
#include "platform/processtempfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace vorn {

namespace {

const QString kMarker = QStringLiteral(".vorn-tmp-");
constexpr qsizetype kRandomLength = 6;

std::wstring wide(const QByteArray &utf8)
{
    return QDir::toNativeSeparators(QString::fromUtf8(utf8)).toStdWString();
}

enum class Kind { None, File, Other };

// What is at `path`: nothing, a file on a disk, or something else (a folder, a device such as NUL, a pipe).
Kind kindOf(const std::wstring &path)
{
    // Opened without access rights: works for files in use, folders (backup semantics) and devices alike.
    HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES ? Kind::None : Kind::File;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool file = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info) &&
                      !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(h);
    return file ? Kind::File : Kind::Other;
}

QString notReplaced(const QString &path)
{
    QString type = fileTypeName(path);
    if (type.isEmpty() || type == QLatin1String("a regular file"))
        type = QStringLiteral("not a regular file");
    return QStringLiteral("cannot write %1: it is %2; only a regular file is replaced.").arg(path, type);
}

// The data reach the disk before the name does. Flushing through a second handle writes the file's cached
// data as well as flushing the handle that wrote them.
bool flushToDisk(const std::wstring &path)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const bool flushed = FlushFileBuffers(h);
    CloseHandle(h);
    return flushed;
}

// Removes the temporaries in the folder that killed saves left: those of processes that no longer run, those
// not written for an hour, and the older form (no process id) of the same target after an hour. The user's
// own folders are not shared on Windows, so the owner is not compared.
void removeLeftTemporaries(const QDir &folder, const QString &prefix)
{
    const QDateTime limit = QDateTime::currentDateTimeUtc().addSecs(-AtomicFile::kStaleSeconds);
    const qint64 self = qint64(GetCurrentProcessId());
    for (const QFileInfo &f : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString name = f.fileName();
        const qsizetype marker = name.lastIndexOf(kMarker);
        if (!name.startsWith(u'.') || marker < 1 || f.isSymbolicLink())
            continue;
        const QString rest = name.mid(marker + kMarker.size());
        const qsizetype dash = rest.indexOf(u'-');
        bool numbered = dash > 0 && rest.size() == dash + 1 + kRandomLength && rest.front().isDigit();
        const qint64 owner = numbered ? rest.left(dash).toLongLong(&numbered) : -1;
        const bool old = f.lastModified().toUTC() < limit;
        const bool left = numbered ? owner != self && (old || !processIsRunning(owner))
                                   : old && name.startsWith(prefix) && name.size() == prefix.size() + kRandomLength;
        if (left)
            QFile::remove(f.absoluteFilePath());
    }
}

QString noSpaceText()
{
    return QStringLiteral("no space left on the device");
}

} // namespace

AtomicFile::AtomicFile(const QString &path, int options) : m_path(path), m_options(options) {}

AtomicFile::~AtomicFile()
{
    if (!m_committed)
        discard();
}

QString AtomicFile::temporaryPrefix(const QString &path)
{
    return u'.' + QFileInfo(path).fileName() + kMarker;
}

QString AtomicFile::writeErrorText(const QFileDevice &device)
{
    const QString text = device.errorString();
    if (text == qt_error_string(ERROR_DISK_FULL) || text == qt_error_string(ERROR_HANDLE_DISK_FULL))
        return noSpaceText();
    if (device.error() == QFileDevice::NoError)
        return QStringLiteral("only part of the data could be written");
    return text;
}

void AtomicFile::discard()
{
    if (m_file.isOpen())
        m_file.close();
    if (!m_temporary.isEmpty())
        DeleteFileW(wide(m_temporary).c_str());
    m_temporary.clear();
}

bool AtomicFile::open(QString *error)
{
    const auto failWith = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (m_path.isEmpty())
        return failWith(QStringLiteral("No output file named."));
    // A symbolic link stays a link: the file it points to is replaced.
    const QFileInfo info(m_path);
    const QString target = info.isSymbolicLink() ? info.symLinkTarget() : info.absoluteFilePath();
    m_target = target.toUtf8();
    if (kindOf(wide(m_target)) == Kind::Other)
        return failWith(notReplaced(m_path));
    const QDir folder = QFileInfo(target).absoluteDir();
    const QString prefix = temporaryPrefix(target);
    removeLeftTemporaries(folder, prefix);
    static const char digits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QIODevice::OpenMode openMode = QIODevice::WriteOnly | QIODevice::NewOnly |
                                         (m_options & Unbuffered ? QIODevice::Unbuffered : QIODevice::NotOpen);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = prefix + QString::number(GetCurrentProcessId()) + u'-';
        for (int i = 0; i < kRandomLength; ++i)
            name += QLatin1Char(digits[QRandomGenerator::global()->bounded(62)]);
        m_file.setFileName(folder.filePath(name));
        if (m_file.open(openMode)) {
            m_temporary = m_file.fileName().toUtf8();
            return true;
        }
        if (!QFileInfo::exists(m_file.fileName()))
            break; // not a clash of names: the folder cannot be written
    }
    return failWith(QStringLiteral("cannot write %1: %2").arg(m_path, m_file.errorString()));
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
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        return failWith(QStringLiteral("cannot write %1: %2").arg(m_path, writeErrorText(m_file)));
    const std::wstring target = wide(m_target), temporary = wide(m_temporary);
    if (!(m_options & SkipSync) && !flushToDisk(temporary))
        return failWith(QStringLiteral("cannot write %1: %2").arg(m_path, qt_error_string()));
    // The target may have changed type while the data were written.
    const Kind kind = kindOf(target);
    if (kind == Kind::Other)
        return failWith(notReplaced(m_path));
    // Where ReplaceFileW cannot (a file system without it, or it failed half-way and left the target's name
    // free), the temporary is moved over the target instead; both leave either the old or the new file.
    const bool replaced =
        (kind == Kind::File &&
         ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) ||
        MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced)
        return failWith(QStringLiteral("cannot write %1: %2").arg(m_path, qt_error_string()));
    m_temporary.clear();
    m_committed = true;
    return true;
}

} // namespace vorn
