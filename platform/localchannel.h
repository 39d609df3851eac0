#pragma once
// A byte stream between two processes of one user on this machine, under which the single-instance
// hand-off runs: on POSIX a Unix domain socket in a folder only the user can enter (localchannel.cpp), on
// Windows a named pipe made for the user only (localchannel_win.cpp, through Qt Network). The listening
// end is driven by the event loop; the connecting end blocks with deadlines, as a sender has nothing else
// to do meanwhile.
//
// POSIX has its own small implementation rather than Qt's local sockets because Qt Network, loaded for this
// alone, brought nine more libraries (Kerberos, GSSAPI, libproxy and theirs) into every start of the
// desktop program.
#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace vorn {

// The user's folder for the channel when none is given: the runtime folder (Windows: the temporary one).
QString localChannelFolder();
// The address of the channel `name` in `folder`: the socket's path, or a pipe name made per user.
QString localChannelAddress(const QString &folder, const QString &name);

// One accepted connection in the listening process. Nothing blocks.
class LocalPeer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // What has arrived, at most `max` bytes; empty when nothing is waiting. Until it is called again after
    // readyRead, no further readyRead comes (a busy reader is not woken over and over).
    virtual QByteArray read(qsizetype max) = 0;
    // A few bytes for the other end. On POSIX a peer that does not take them (it stopped reading its
    // answers) is hung up on rather than buffered for.
    virtual void write(QByteArrayView bytes) = 0;
    virtual bool isConnected() const = 0;
    // Hangs up at once; disconnected follows.
    virtual void abort() = 0;

Q_SIGNALS:
    void readyRead();
    // Once, when the other end has gone or the connection was ended.
    void disconnected();
};

// The listening end.
class LocalServer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Listens at `address` for processes of this user, with room for `backlog` connections not yet
    // accepted. Whatever was left at the address is replaced: call it only while holding the lock that makes
    // this process the owner. Nothing, with a message in *error, when it cannot.
    static std::unique_ptr<LocalServer> listen(const QString &address, int backlog, QString *error);

    // The next waiting connection of a process of this user; nothing when none waits. Connections of other
    // users are closed on the way.
    virtual std::unique_ptr<LocalPeer> nextConnection() = 0;
    // Off: connections wait in the system's queue, in the order they came, and newConnection is not
    // signalled for them until it is on again (where the system keeps such a queue; else nothing changes).
    virtual void setAccepting(bool on) { (void)on; }

Q_SIGNALS:
    void newConnection();
};

// The connecting end, blocking.
class LocalSender {
public:
    virtual ~LocalSender() = default;
    // One attempt to connect to the listener at `address`; nothing when none listens (yet) or it does not
    // accept before the deadline.
    static std::unique_ptr<LocalSender> connect(const QString &address, QDeadlineTimer deadline);

    // Writes all of `bytes`; false when the other end went or the deadline passed first.
    virtual bool write(QByteArrayView bytes, QDeadlineTimer deadline) = 0;
    // The next byte from the other end; nothing when it hung up or the deadline passed first.
    virtual std::optional<char> readByte(QDeadlineTimer deadline) = 0;
};

} // namespace vorn
