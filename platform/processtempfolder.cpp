/*
 * Makes, on POSIX systems, one scratch folder per process and removes it, with the files
 * registered through filePath, on destruction or on SIGTERM, SIGINT and SIGHUP. The constructor
 * first sweeps folders of ended processes, then makes its own. Its path and each file path are
 * copied into fixed static buffers beforehand, because the signal handler may read only those and
 * the counter, never Qt objects.
 */
#include "platform/processtempfolder.h"

#include "platform/filenames.h"

#include <QDir>

#include <csignal>
#include <cstring>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vorn {

namespace {

// What the signal handler removes, prepared beforehand: a handler may only call async-signal-safe functions.
constexpr size_t kPathCapacity = 4096;
char g_folder[kPathCapacity];
char g_files[ProcessTempFolder::kMaxFiles][kPathCapacity];
volatile sig_atomic_t g_fileCount = 0;

void removeRegistered()
{
    // Files go first: rmdir only removes an empty folder, so a file not registered through
    // filePath keeps the folder in place.
    for (int i = 0; i < g_fileCount; ++i)
        ::unlink(g_files[i]);
    if (g_folder[0])
        ::rmdir(g_folder);
}

#ifdef Q_OS_UNIX
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int signal)
{
    removeRegistered();
    // End the way the signal would have ended the process.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Removes the folders of this user's ended processes.
void removeStaleFolders(const QDir &temp)
{
    const QString prefix = ProcessTempFolder::namePrefix();
    for (const QString &name : temp.entryList({prefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        bool ok = false;
        const qint64 pid = name.mid(prefix.size()).toLongLong(&ok);
        struct stat st;
        const QByteArray path = encodeFileName(temp.filePath(name));
        if (!ok || pid <= 0 || pid == ::getpid() || processIsRunning(pid))
            continue;
        // lstat does not follow links, so a link named like a folder is never entered; only a real
        // folder owned by the effective user is removed.
        if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        QDir(temp.filePath(name)).removeRecursively();
    }
}
#endif

} // namespace

bool processIsRunning(qint64 pid)
{
#ifdef Q_OS_UNIX
    // The cast check rejects ids that do not fit pid_t; kill with signal 0 only probes, and any
    // error other than ESRCH, such as EPERM for another user's process, still counts as running.
    return pid > 0 && pid_t(pid) == pid && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
#else
    return true; // unknown: nothing is removed for it
#endif
}

QString ProcessTempFolder::activePath()
{
    return g_folder[0] ? decodeFileName(QByteArray(g_folder)) : QString();
}

QString ProcessTempFolder::namePrefix()
{
#ifdef Q_OS_UNIX
    return QStringLiteral("vorn-%1-").arg(::geteuid());
#else
    return QStringLiteral("vorn-");
#endif
}

void ProcessTempFolder::removeLeftovers()
{
#ifdef Q_OS_UNIX
    removeStaleFolders(QDir(QDir::tempPath()));
#endif
}

ProcessTempFolder::ProcessTempFolder()
{
#ifdef Q_OS_UNIX
    const QDir temp(QDir::tempPath());
    removeStaleFolders(temp);
    const QString path = temp.filePath(namePrefix() + QString::number(::getpid()));
    const QByteArray encoded = encodeFileName(path);
    // mkdir fails when the path already exists, leaving m_path empty; the size check keeps room
    // for the terminating NUL copied below.
    if (g_folder[0] || size_t(encoded.size()) >= kPathCapacity || ::mkdir(encoded.constData(), 0700) != 0)
        return; // one folder per process; a folder already there is not ours to use
    std::memcpy(g_folder, encoded.constData(), size_t(encoded.size()) + 1);
    m_path = path;
    for (int signal : kSignals) {
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
#endif
}

ProcessTempFolder::~ProcessTempFolder()
{
    if (m_path.isEmpty())
        return;
#ifdef Q_OS_UNIX
    // Default handling is restored before removal, so a signal arriving meanwhile cannot run the
    // handler on buffers being cleared.
    for (int signal : kSignals)
        ::signal(signal, SIG_DFL);
#endif
    removeRegistered();
    g_fileCount = 0;
    g_folder[0] = 0;
}

QString ProcessTempFolder::filePath(const QString &name)
{
    if (m_path.isEmpty() || g_fileCount >= kMaxFiles)
        return {};
    const QString path = QDir(m_path).filePath(name);
    const QByteArray encoded = encodeFileName(path);
    if (size_t(encoded.size()) >= kPathCapacity)
        return {};
    // The path is copied in full before the counter grows, so a handler that interrupts here never
    // unlinks a half-written entry.
    std::memcpy(g_files[g_fileCount], encoded.constData(), size_t(encoded.size()) + 1);
    g_fileCount = g_fileCount + 1;
    return path;
}

} // namespace vorn
