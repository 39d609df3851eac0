// The POSIX side of the local channel; localchannel_win.cpp is the Windows one (CMake builds one of the two).
// A Unix domain stream socket at a path in the user's runtime folder. Both ends check that the process at
// the other end runs as this user (SO_PEERCRED, getpeereid), besides the folder's and the socket's
// permissions. The listener's sockets never block; the sender waits in poll() with its deadlines.
#include "platform/localchannel.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/un.h>
#include <unistd.h>

namespace vorn {

QString localChannelFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString localChannelAddress(const QString &folder, const QString &name)
{
    return QDir(folder).filePath(name);
}

namespace {

// Writing to a connection the other end has closed must fail, not end the process with SIGPIPE.
#if defined(MSG_NOSIGNAL)
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0; // SO_NOSIGPIPE is set on the socket instead
#endif

// A socket that does not block, is not inherited by programs this process starts and raises no SIGPIPE;
// where the system can, the flags are given when the socket is made instead.
[[maybe_unused]] bool prepare(int fd)
{
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 || fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
        return false;
#if defined(SO_NOSIGPIPE)
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
    return true;
}

int newSocket()
{
#if defined(SOCK_NONBLOCK) && defined(SOCK_CLOEXEC)
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
#else
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd >= 0 && !prepare(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
#endif
}

int acceptSocket(int listener)
{
#if defined(__linux__)
    return ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
#else
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd >= 0 && !prepare(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
#endif
}

// The socket address of `path`; false with a message when the path does not fit into one.
bool socketAddress(const QString &path, sockaddr_un *address, QString *error)
{
    const QByteArray bytes = QFile::encodeName(path);
    std::memset(address, 0, sizeof *address);
    if (bytes.isEmpty() || bytes.size() >= qsizetype(sizeof address->sun_path) || bytes.contains('\0')) {
        *error = QStringLiteral("the socket path is empty or longer than %1 bytes")
                     .arg(qsizetype(sizeof address->sun_path) - 1);
        return false;
    }
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, bytes.constData(), size_t(bytes.size()));
    return true;
}

// Whether the process at the other end of the connected socket `fd` runs as this user.
bool peerIsThisUser(int fd)
{
#if defined(SO_PEERCRED)
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    return cred.uid == geteuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    if (getpeereid(fd, &uid, &gid) != 0)
        return false;
    return uid == geteuid();
#endif
}

// Waits until `fd` is ready for `events` (or has hung up); false when the deadline passes first.
bool waitFor(int fd, short events, QDeadlineTimer deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const qint64 left = deadline.remainingTime(); // -1: no deadline
        const int r = ::poll(&p, 1, left < 0 ? -1 : int(qMin<qint64>(left, INT_MAX)));
        if (r > 0)
            return true; // ready, or hung up: the next call tells which
        if (r == 0 || errno != EINTR)
            return false;
    }
}

class SocketPeer final : public LocalPeer {
public:
    explicit SocketPeer(int fd) : m_fd(fd), m_notifier(fd, QSocketNotifier::Read)
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, this, [this] {
            m_notifier.setEnabled(false); // until the reader reads again
            Q_EMIT readyRead();
        });
    }
    ~SocketPeer() override { close(); }

    QByteArray read(qsizetype max) override
    {
        if (m_fd < 0 || max <= 0)
            return {};
        m_notifier.setEnabled(true);
        QByteArray bytes(max, Qt::Uninitialized);
        for (;;) {
            const ssize_t n = ::recv(m_fd, bytes.data(), size_t(max), 0);
            if (n > 0) {
                bytes.truncate(n);
                return bytes;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return {};
            abort(); // the other end has closed, or the connection failed
            return {};
        }
    }

    void write(QByteArrayView bytes) override
    {
        while (m_fd >= 0 && !bytes.isEmpty()) {
            const ssize_t n = ::send(m_fd, bytes.data(), size_t(bytes.size()), kSendFlags);
            if (n > 0) {
                bytes = bytes.sliced(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                abort(); // gone, or its buffer is full because it stopped reading its answers
                return;
            }
        }
    }

    bool isConnected() const override { return m_fd >= 0; }

    void abort() override
    {
        if (m_fd < 0)
            return;
        close();
        Q_EMIT disconnected();
    }

private:
    void close()
    {
        if (m_fd < 0)
            return;
        m_notifier.setEnabled(false); // before the descriptor goes
        ::close(m_fd);
        m_fd = -1;
    }

    int m_fd;
    QSocketNotifier m_notifier;
};

class SocketServer final : public LocalServer {
public:
    SocketServer(int fd, const QByteArray &path) : m_fd(fd), m_path(path), m_notifier(fd, QSocketNotifier::Read)
    {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, this, &LocalServer::newConnection);
    }
    ~SocketServer() override
    {
        m_notifier.setEnabled(false);
        ::close(m_fd);
        ::unlink(m_path.constData()); // the owner still holds the lock here
    }

    std::unique_ptr<LocalPeer> nextConnection() override
    {
        for (;;) {
            const int fd = acceptSocket(m_fd);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                return nullptr; // none waiting
            }
            if (peerIsThisUser(fd))
                return std::make_unique<SocketPeer>(fd);
            ::close(fd);
        }
    }

    void setAccepting(bool on) override { m_notifier.setEnabled(on); }

private:
    int m_fd;
    QByteArray m_path;
    QSocketNotifier m_notifier;
};

class SocketSender final : public LocalSender {
public:
    explicit SocketSender(int fd) : m_fd(fd) {}
    ~SocketSender() override { ::close(m_fd); }

    bool write(QByteArrayView bytes, QDeadlineTimer deadline) override
    {
        while (!bytes.isEmpty()) {
            const ssize_t n = ::send(m_fd, bytes.data(), size_t(bytes.size()), kSendFlags);
            if (n > 0)
                bytes = bytes.sliced(n);
            else if (n < 0 && errno == EINTR)
                continue;
            else if (!(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(m_fd, POLLOUT, deadline)))
                return false;
        }
        return true;
    }

    std::optional<char> readByte(QDeadlineTimer deadline) override
    {
        for (;;) {
            char c = 0;
            const ssize_t n = ::recv(m_fd, &c, 1, 0);
            if (n == 1)
                return c;
            if (n < 0 && errno == EINTR)
                continue;
            if (!(n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(m_fd, POLLIN, deadline)))
                return std::nullopt; // hung up, failed or too late
        }
    }

private:
    int m_fd;
};

} // namespace

std::unique_ptr<LocalServer> LocalServer::listen(const QString &address, int backlog, QString *error)
{
    sockaddr_un sa;
    if (!socketAddress(address, &sa, error))
        return nullptr;
    // The caller holds the lock: a socket left at this place belongs to a process that has gone.
    ::unlink(sa.sun_path);
    const int fd = newSocket();
    if (fd < 0) {
        *error = qt_error_string(errno);
        return nullptr;
    }
    // The folder is the user's alone already; the socket is made so as well.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0 || ::chmod(sa.sun_path, 0600) != 0 ||
        ::listen(fd, backlog) != 0) {
        *error = qt_error_string(errno);
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<SocketServer>(fd, QByteArray(sa.sun_path));
}

std::unique_ptr<LocalSender> LocalSender::connect(const QString &address, QDeadlineTimer deadline)
{
    sockaddr_un sa;
    QString error;
    if (!socketAddress(address, &sa, &error))
        return nullptr;
    const int fd = newSocket();
    if (fd < 0)
        return nullptr;
    // Nothing at the path yet, a socket nobody listens on, or a listener whose queue is full: nothing this
    // time. Where the system completes the connection later, it is waited for.
    bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) == 0;
    if (!connected && (errno == EINPROGRESS || errno == EINTR)) {
        int failure = 0;
        socklen_t len = sizeof failure;
        connected =
            waitFor(fd, POLLOUT, deadline) && getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &len) == 0 && failure == 0;
    }
    // The document's path goes only to a program of this user.
    if (!connected || !peerIsThisUser(fd)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<SocketSender>(fd);
}

} // namespace vorn
