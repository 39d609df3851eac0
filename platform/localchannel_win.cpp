// The Windows side of the local channel; localchannel.cpp is the POSIX one (CMake builds one of the two).
// A named pipe through Qt Network's local sockets. The pipe is made for this user only
// (UserAccessOption) and Windows enforces that, so every process that can open it runs as this user.
#include "platform/localchannel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <climits>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace vorn {

QString localChannelFolder()
{
    return QDir::tempPath(); // the user's own temporary folder
}

QString localChannelAddress(const QString &folder, const QString &name)
{
    // Pipe names are machine-wide: the user's folder makes them per user.
    const QByteArray user = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return name + u'-' + QString::fromLatin1(user);
}

namespace {

// Milliseconds for Qt's waiting functions: -1 without a deadline.
int waitMs(QDeadlineTimer deadline)
{
    const qint64 left = deadline.remainingTime();
    return left < 0 ? -1 : int(qMin<qint64>(left, INT_MAX));
}

class PipePeer final : public LocalPeer {
public:
    explicit PipePeer(QLocalSocket *socket) : m_socket(socket)
    {
        socket->setParent(this);
        QObject::connect(socket, &QLocalSocket::readyRead, this, &LocalPeer::readyRead);
        QObject::connect(socket, &QLocalSocket::disconnected, this, &LocalPeer::disconnected);
    }

    QByteArray read(qsizetype max) override { return m_socket->read(max); }
    void write(QByteArrayView bytes) override
    {
        m_socket->write(bytes.data(), bytes.size());
        m_socket->flush();
    }
    bool isConnected() const override { return m_socket->state() == QLocalSocket::ConnectedState; }
    void abort() override { m_socket->abort(); }

private:
    QLocalSocket *m_socket;
};

class PipeServer final : public LocalServer {
public:
    PipeServer() { QObject::connect(&m_server, &QLocalServer::newConnection, this, &LocalServer::newConnection); }

    std::unique_ptr<LocalPeer> nextConnection() override
    {
        QLocalSocket *socket = m_server.nextPendingConnection();
        if (!socket)
            return nullptr;
        return std::make_unique<PipePeer>(socket);
    }

    QLocalServer m_server;
};

class PipeSender final : public LocalSender {
public:
    bool write(QByteArrayView bytes, QDeadlineTimer deadline) override
    {
        m_socket.write(bytes.data(), bytes.size());
        return m_socket.waitForBytesWritten(waitMs(deadline));
    }

    std::optional<char> readByte(QDeadlineTimer deadline) override
    {
        while (m_socket.bytesAvailable() < 1) {
            if (m_socket.state() != QLocalSocket::ConnectedState || deadline.hasExpired())
                return std::nullopt;
            m_socket.waitForReadyRead(deadline.isForever() ? 1000 : qMin(waitMs(deadline), 1000));
        }
        char c = 0;
        if (!m_socket.getChar(&c))
            return std::nullopt;
        return c;
    }

    QLocalSocket m_socket;
};

} // namespace

std::unique_ptr<LocalServer> LocalServer::listen(const QString &address, int backlog, QString *error)
{
    auto server = std::make_unique<PipeServer>();
    // The caller holds the lock: a pipe left at this name belongs to a process that has gone.
    QLocalServer::removeServer(address);
    server->m_server.setSocketOptions(QLocalServer::UserAccessOption);
    server->m_server.setMaxPendingConnections(backlog);
    if (!server->m_server.listen(address)) {
        *error = server->m_server.errorString();
        return nullptr;
    }
    return server;
}

std::unique_ptr<LocalSender> LocalSender::connect(const QString &address, QDeadlineTimer deadline)
{
    auto sender = std::make_unique<PipeSender>();
    sender->m_socket.connectToServer(address);
    const int ms = waitMs(deadline);
    if (!sender->m_socket.waitForConnected(ms == 0 ? 1 : ms))
        return nullptr;
    // The primary may then take the foreground, which Windows grants only with the sender's consent.
    AllowSetForegroundWindow(ASFW_ANY);
    return sender;
}

} // namespace vorn
