#include "platform/mappedfile.h"

#include "platform/inputfile.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vorn {

#ifdef Q_OS_UNIX
namespace {

// The mappings under guard. The signal handler reads them without locks, so each is a fixed slot of atomics;
// more mappings than slots at once are simply not mapped (the caller gets a message).
struct GuardSlot {
    std::atomic<std::uintptr_t> begin{0}, end{0};
    std::atomic<bool> cut{false};
};
constexpr int kGuardSlots = 16;
GuardSlot g_slots[kGuardSlots];
struct sigaction g_previous;
std::once_flag g_installed;

// A page past the file's new end raises SIGBUS. The handler lays zero pages over the rest of that mapping
// (mmap is a plain system call, safe here in practice) and notes the cut; the faulting read then resumes
// and reads zeros. A fault anywhere else goes to whoever handled SIGBUS before.
void onBusError(int signal, siginfo_t *info, void *context)
{
    // Only a fault of the memory system carries an address; a SIGBUS sent by a program is passed on.
    const auto address = info->si_code == BUS_ADRERR ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
    for (GuardSlot &slot : g_slots) {
        if (!address)
            break;
        const std::uintptr_t begin = slot.begin.load(), end = slot.end.load();
        if (address < begin || address >= end)
            continue;
        const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
        const std::uintptr_t from = address / page * page;
        if (::mmap(reinterpret_cast<void *>(from), end - from, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1,
                   0) == MAP_FAILED)
            break;
        slot.cut.store(true);
        return;
    }
    // Not ours: put the earlier handling back and hand the signal to it.
    ::sigaction(SIGBUS, &g_previous, nullptr);
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction)
            g_previous.sa_sigaction(signal, info, context);
    } else if (g_previous.sa_handler == SIG_DFL) {
        ::raise(signal); // delivered on return: ends the process as it would have without the guard
    } else if (g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
    }
}

void installGuard()
{
    std::call_once(g_installed, [] {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &g_previous);
    });
}

int claimSlot(const char *data, qsizetype size)
{
    for (int i = 0; i < kGuardSlots; ++i) {
        std::uintptr_t expected = 0;
        const auto begin = reinterpret_cast<std::uintptr_t>(data);
        if (g_slots[i].begin.compare_exchange_strong(expected, begin)) {
            g_slots[i].cut.store(false);
            g_slots[i].end.store(begin + std::uintptr_t(size));
            return i;
        }
    }
    return -1;
}

qint64 modificationNs(const struct stat &st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

} // namespace
#endif

MappedFile::~MappedFile()
{
    close();
}

bool MappedFile::open(const QString &path, QString *error, qint64 maxSize)
{
    close();
    QFile file;
    if (!openInputFile(file, path, error, maxSize))
        return false;
    const qint64 size = file.size();
    if (size == 0)
        return true;
#ifdef Q_OS_UNIX
    const auto failure = [&](const QString &why) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, why);
        close();
        return false;
    };
    // The descriptor is kept to ask afterwards whether the file changed under the reader.
    m_fd = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return failure(QString::fromLocal8Bit(std::strerror(errno)));
    m_mtimeNs = modificationNs(st);
    installGuard();
    void *data = ::mmap(nullptr, size_t(size), PROT_READ, MAP_PRIVATE, m_fd, 0);
    if (data == MAP_FAILED)
        return failure(QString::fromLocal8Bit(std::strerror(errno)));
    m_data = static_cast<const char *>(data);
    m_size = qsizetype(size);
    m_slot = claimSlot(m_data, m_size);
    if (m_slot < 0)
        return failure(QStringLiteral("too many files are open for reading at once"));
    ::madvise(data, size_t(size), MADV_SEQUENTIAL);
    return true;
#else
#error "MappedFile needs the Windows side (MapViewOfFile) before a Windows build"
#endif
}

void MappedFile::release(qsizetype upTo)
{
#ifdef Q_OS_UNIX
    static const qsizetype page = qsizetype(::sysconf(_SC_PAGESIZE));
    const qsizetype end = std::min(upTo, m_size) / page * page;
    if (m_data && end > 0)
        ::madvise(const_cast<char *>(m_data), size_t(end), MADV_DONTNEED);
#else
    (void)upTo;
#endif
}

bool MappedFile::intact() const
{
#ifdef Q_OS_UNIX
    if (!m_data)
        return true;
    if (m_slot >= 0 && g_slots[m_slot].cut.load())
        return false;
    struct stat st {};
    return ::fstat(m_fd, &st) == 0 && qint64(st.st_size) == qint64(m_size) && modificationNs(st) == m_mtimeNs;
#else
    return true;
#endif
}

void MappedFile::close()
{
#ifdef Q_OS_UNIX
    // The guard lets go of the range first, so that a new mapping at the same addresses is not taken for it.
    if (m_slot >= 0) {
        g_slots[m_slot].end.store(0);
        g_slots[m_slot].begin.store(0);
    }
    if (m_data)
        ::munmap(const_cast<char *>(m_data), size_t(m_size));
    if (m_fd >= 0)
        ::close(m_fd);
#endif
    m_data = nullptr;
    m_size = 0;
    m_fd = -1;
    m_slot = -1;
    m_mtimeNs = 0;
}

} // namespace vorn
