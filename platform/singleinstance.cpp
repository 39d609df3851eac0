#include "platform/singleinstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#if defined(Q_OS_UNIX)
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>
#endif
#if defined(Q_OS_WIN)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace vorn {

namespace {

// The wire format. A request: the magic "VRN1", a kind byte, and for data the tag (8 bytes) and the
// length (4 bytes, little-endian) followed by the bytes. Answers: one byte 'R' once a whole request has
// arrived, one byte 'D' once it has been handled.
constexpr char kMagic[4] = {'V', 'R', 'N', '1'};
constexpr char kKindData = 1;
constexpr char kKindRaise = 2;
constexpr qsizetype kHeader = 5;      // magic and kind
constexpr qsizetype kDataHeader = 17; // ... tag and length
constexpr char kReceived = 'R';
constexpr char kDone = 'D';
constexpr int kMaxConnections = 8; // a flood of connections cannot exhaust the primary
constexpr int kIdleMs = 30000;     // a sender that stops halfway is dropped

QByteArray frame(char kind, quint64 tag = 0, const QByteArray &bytes = {})
{
    QByteArray f(kMagic, 4);
    f += kind;
    if (kind == kKindData) {
        char header[12];
        qToLittleEndian<quint64>(tag, header);
        qToLittleEndian<quint32>(quint32(bytes.size()), header + 8);
        f += QByteArray(header, 12);
        f += bytes;
    }
    return f;
}

// Whether the process at the other end of `socket` runs as this user.
bool peerIsThisUser(QLocalSocket *socket)
{
#if defined(Q_OS_LINUX)
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    return cred.uid == geteuid();
#elif defined(Q_OS_UNIX)
    uid_t uid = 0;
    gid_t gid = 0;
    if (getpeereid(int(socket->socketDescriptor()), &uid, &gid) != 0)
        return false;
    return uid == geteuid();
#else
    // The pipe is created for this user only (UserAccessOption); Windows enforces it.
    (void)socket;
    return true;
#endif
}

QString defaultFolder()
{
#if defined(Q_OS_WIN)
    return QDir::tempPath(); // the user's own temporary folder
#else
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
#endif
}

} // namespace

// One sender in the primary. Requests are handled one after the other, also when a handler runs a modal
// loop during which more bytes arrive.
class SingleInstance::Connection : public QObject {
public:
    Connection(SingleInstance &owner, QLocalSocket *socket) : QObject(&owner), m_owner(owner), m_socket(socket)
    {
        socket->setParent(this);
        m_idle.setSingleShot(true);
        m_idle.setInterval(kIdleMs);
        QObject::connect(&m_idle, &QTimer::timeout, this, [this] { m_socket->abort(); });
        QObject::connect(socket, &QLocalSocket::readyRead, this, [this] { process(); });
        QObject::connect(socket, &QLocalSocket::disconnected, this, [this] { deleteLater(); });
        m_idle.start();
        process();
    }

private:
    void process()
    {
        if (m_busy)
            return;
        m_busy = true;
        QPointer<Connection> self(this);
        while (self && m_socket->state() == QLocalSocket::ConnectedState) {
            m_buffer += m_socket->read(kDataHeader + SingleInstance::kMaxData - m_buffer.size());
            m_idle.start();
            const std::optional<bool> handled = takeRequest();
            if (!self)
                return;
            if (!handled.has_value())
                break; // waiting for more bytes
            if (!*handled) {
                m_socket->abort(); // not our protocol: drop the sender
                break;
            }
        }
        if (self)
            m_busy = false;
    }

    // One whole request from the buffer: nothing when incomplete, false when malformed, true when handled.
    std::optional<bool> takeRequest()
    {
        const Request request = SingleInstance::parseRequest(m_buffer);
        if (request.kind == Request::Kind::Incomplete)
            return std::nullopt;
        if (request.kind == Request::Kind::Malformed)
            return false;
        m_buffer.remove(0, request.consumed);
        answer(kReceived);
        QPointer<Connection> self(this);
        m_idle.stop(); // a handler may keep a modal window open for long
        if (request.kind == Request::Kind::Raise)
            Q_EMIT m_owner.raiseRequested();
        else
            Q_EMIT m_owner.dataReceived(request.data.tag, request.data.bytes);
        if (self)
            answer(kDone);
        return true;
    }

    void answer(char c)
    {
        m_socket->write(&c, 1);
        m_socket->flush();
    }

    SingleInstance &m_owner;
    QLocalSocket *m_socket;
    QByteArray m_buffer;
    QTimer m_idle;
    bool m_busy = false;
};

SingleInstance::Request SingleInstance::parseRequest(QByteArrayView buffer)
{
    Request request;
    if (buffer.size() < kHeader)
        return request;
    if (!buffer.startsWith(QByteArrayView(kMagic, 4))) {
        request.kind = Request::Kind::Malformed;
        return request;
    }
    const char kind = buffer[4];
    if (kind == kKindRaise) {
        request.kind = Request::Kind::Raise;
        request.consumed = kHeader;
        return request;
    }
    if (kind != kKindData) {
        request.kind = Request::Kind::Malformed;
        return request;
    }
    if (buffer.size() < kDataHeader)
        return request;
    const quint64 tag = qFromLittleEndian<quint64>(buffer.data() + kHeader);
    const quint32 length = qFromLittleEndian<quint32>(buffer.data() + kHeader + 8);
    if (length > SingleInstance::kMaxData) {
        request.kind = Request::Kind::Malformed;
        return request;
    }
    if (buffer.size() < kDataHeader + qsizetype(length))
        return request;
    request.kind = Request::Kind::Data;
    request.data = {tag, buffer.sliced(kDataHeader, length).toByteArray()};
    request.consumed = kDataHeader + length;
    return request;
}

SingleInstance::SingleInstance(const QString &name, const QString &folder, QObject *parent)
    : QObject(parent), m_name(name), m_folder(folder.isEmpty() ? defaultFolder() : folder)
{
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::serverName() const
{
#if defined(Q_OS_WIN)
    // Pipe names are machine-wide: the user's folder makes them per user.
    const QByteArray user = QCryptographicHash::hash(m_folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return m_name + u'-' + QString::fromLatin1(user);
#else
    return QDir(m_folder).filePath(m_name);
#endif
}

bool SingleInstance::listening() const
{
    return m_server && m_server->isListening();
}

SingleInstance::Role SingleInstance::claim()
{
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder))
        return Role::Primary;
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(m_name + QStringLiteral(".lock")));
    // The lock lasts as long as the process; only a dead holder makes it stale, never its age.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        const bool held = m_lock->error() == QLockFile::LockFailedError;
        m_lock.reset();
        return held ? Role::Secondary : Role::Primary;
    }
    // Holding the lock means a socket left at this place belongs to a process that has gone.
    QLocalServer::removeServer(serverName());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(kMaxConnections);
    if (!m_server->listen(serverName())) {
        qWarning("vorn: cannot listen on %s: %s", qPrintable(serverName()), qPrintable(m_server->errorString()));
        return Role::Primary;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return Role::Primary;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (m_connections >= kMaxConnections || !peerIsThisUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_connections;
        auto *connection = new Connection(*this, socket);
        connect(connection, &QObject::destroyed, this, [this] { --m_connections; });
    }
}

namespace {

// Waits for one answer byte; with a negative timeout as long as the connection lasts.
bool waitForAnswer(QLocalSocket &socket, char expected, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(timeoutMs));
    while (socket.bytesAvailable() < 1) {
        if (socket.state() != QLocalSocket::ConnectedState || deadline.hasExpired())
            return false;
        socket.waitForReadyRead(deadline.isForever() ? 1000 : int(qMin<qint64>(deadline.remainingTime(), 1000)));
    }
    char c = 0;
    return socket.getChar(&c) && c == expected;
}

} // namespace

bool SingleInstance::sendToPrimary(const std::optional<Data> &data, bool raise, int connectMs)
{
    if (data && data->bytes.size() > qsizetype(kMaxData))
        return false;
    QLocalSocket socket;
    // The primary may still be starting: it holds the lock before it listens.
    const QDeadlineTimer deadline(connectMs);
    for (;;) {
        socket.connectToServer(serverName());
        if (socket.waitForConnected(int(qBound(qint64(1), deadline.remainingTime(), qint64(500)))))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
#if defined(Q_OS_WIN)
    // The primary may then take the foreground, which Windows grants only with the sender's consent.
    AllowSetForegroundWindow(ASFW_ANY);
#endif
    std::vector<QByteArray> frames;
    if (data)
        frames.push_back(frame(kKindData, data->tag, data->bytes));
    if (raise)
        frames.push_back(frame(kKindRaise));
    for (const QByteArray &f : frames) {
        socket.write(f);
        if (!socket.waitForBytesWritten(connectMs))
            return false;
        // The receipt comes at once; the handling may take as long as a modal window stays open.
        if (!waitForAnswer(socket, kReceived, connectMs) || !waitForAnswer(socket, kDone, -1))
            return false;
    }
    socket.disconnectFromServer();
    return true;
}

} // namespace vorn
