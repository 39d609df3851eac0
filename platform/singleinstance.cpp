// The protocol of the hand-off, the same on every system; the byte stream under it is the local channel.
#include "platform/singleinstance.h"

#include "platform/localchannel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLockFile>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <vector>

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
constexpr int kMaxConnections = 8; // served at once: a flood of connections cannot exhaust the primary
// Senders beyond those wait in the system's queue, in the order they came, until one of the eight goes.
constexpr int kQueued = 64;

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

} // namespace

// One sender in the primary. Requests are handled one after the other, also when a handler runs a modal
// loop during which more bytes arrive.
class SingleInstance::Connection : public QObject {
public:
    Connection(SingleInstance &owner, std::unique_ptr<LocalPeer> peer)
        : QObject(&owner), m_owner(owner), m_peer(std::move(peer))
    {
        m_idle.setSingleShot(true);
        m_idle.setInterval(owner.m_idleMs);
        QObject::connect(&m_idle, &QTimer::timeout, this, [this] { m_peer->abort(); });
        QObject::connect(m_peer.get(), &LocalPeer::readyRead, this, [this] { process(); });
        QObject::connect(m_peer.get(), &LocalPeer::disconnected, this, [this] { deleteLater(); });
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
        while (self && m_peer->isConnected()) {
            m_buffer += m_peer->read(kDataHeader + SingleInstance::kMaxData - m_buffer.size());
            m_idle.start();
            const std::optional<bool> handled = takeRequest();
            if (!self)
                return;
            if (!handled.has_value())
                break; // waiting for more bytes
            if (!*handled) {
                m_peer->abort(); // not our protocol: drop the sender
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

    void answer(char c) { m_peer->write(QByteArrayView(&c, 1)); }

    SingleInstance &m_owner;
    std::unique_ptr<LocalPeer> m_peer;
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
    : QObject(parent), m_name(name), m_folder(folder.isEmpty() ? localChannelFolder() : folder)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName() const
{
    return localChannelAddress(m_folder, m_name);
}

bool SingleInstance::listening() const
{
    return m_server != nullptr;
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
    // Holding the lock means a socket left at this place belongs to a process that has gone: it is replaced.
    QString error;
    m_server = LocalServer::listen(serverName(), kQueued, &error);
    if (!m_server) {
        qWarning("vorn: cannot listen on %s: %s", qPrintable(serverName()), qPrintable(error));
        return Role::Primary;
    }
    connect(m_server.get(), &LocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return Role::Primary;
}

void SingleInstance::acceptConnections()
{
    if (!m_server)
        return;
    // With eight senders served, the rest wait where they are, in order, rather than being turned away: a
    // second start that is hung up on would lose its document.
    m_server->setAccepting(m_connections < kMaxConnections);
    // The channel has already closed connections of other users.
    while (m_connections < kMaxConnections) {
        std::unique_ptr<LocalPeer> peer = m_server->nextConnection();
        if (!peer)
            break;
        ++m_connections;
        auto *connection = new Connection(*this, std::move(peer));
        connect(connection, &QObject::destroyed, this, [this] {
            --m_connections;
            // The next waiting sender is taken once this one has quite gone.
            QMetaObject::invokeMethod(this, &SingleInstance::acceptConnections, Qt::QueuedConnection);
        });
    }
    m_server->setAccepting(m_connections < kMaxConnections);
}

bool SingleInstance::sendToPrimary(const std::optional<Data> &data, bool raise, int waitMs)
{
    if (data && data->bytes.size() > qsizetype(kMaxData))
        return false;
    std::vector<QByteArray> frames;
    if (data)
        frames.push_back(frame(kKindData, data->tag, data->bytes));
    if (raise)
        frames.push_back(frame(kKindRaise));
    // The primary may still be starting (it holds the lock before it listens), may serve other senders
    // first, or may hang up before it has the request: all of that is waited out, up to the deadline. A
    // request it has received is never sent again.
    const QDeadlineTimer deadline(waitMs);
    size_t next = 0;
    while (next < frames.size()) {
        std::unique_ptr<LocalSender> channel = LocalSender::connect(
            serverName(), QDeadlineTimer(qBound(qint64(1), deadline.remainingTime(), qint64(500))));
        if (!channel) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(50);
            continue;
        }
        for (; next < frames.size(); ++next) {
            if (!channel->write(frames[next], deadline) || channel->readByte(deadline) != kReceived)
                break; // not received: on a new connection, while there is time
            // The handling may take as long as a modal window of the primary stays open.
            if (channel->readByte(QDeadlineTimer(QDeadlineTimer::Forever)) != kDone)
                return false;
        }
        if (next < frames.size() && deadline.hasExpired())
            return false;
    }
    return true;
}

} // namespace vorn
