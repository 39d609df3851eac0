#pragma once
// One running desktop program per user. The first process takes a lock file named after the program in
// the user's own runtime folder and listens on a local socket beside it (platform/localchannel.h; on
// Windows a named pipe); a later process finds the lock taken, hands its message to the first one over that
// socket and ends.
//
// A message is either a block of bytes with a numeric tag (the way a window message carries data) or a
// request to bring the program to the front. The sender waits until the receiver's handlers have returned.
// Only processes of the same user are accepted as senders, and every length on the wire is checked before
// anything is read or allocated. Eight senders are served at once; later ones wait their turn in order.
#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QLockFile;

namespace vorn {

class LocalServer;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Largest data block a message may carry; paths are far shorter.
    static constexpr quint32 kMaxData = 64 * 1024;

    // `name` names the lock and the socket; `folder` is where they live, by default the user's runtime
    // folder (a folder only the user can enter).
    explicit SingleInstance(const QString &name, const QString &folder = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Role { Primary, Secondary };
    // Primary: this process holds the lock and listens (or, when the folder is unusable, runs on its own).
    // Secondary: another process of this user holds it.
    Role claim();
    bool listening() const;
    // How long a sender may stay silent before its request is whole: 30 seconds unless changed.
    void setIdleTimeout(int ms) { m_idleMs = ms; }

    struct Data {
        quint64 tag = 0;
        QByteArray bytes;
    };
    // From a secondary process: hands `data` (when given) and then, with `raise`, a front request to the
    // primary and waits until it has handled them. A primary that is starting, busy with other senders or
    // hangs up first is tried again; false when it has not received them within `waitMs`.
    bool sendToPrimary(const std::optional<Data> &data, bool raise, int waitMs = 5000);

    // The path of the socket (on Windows the pipe name).
    QString serverName() const;

    // One request at the front of the bytes a sender wrote, as the primary reads it: more bytes needed, not
    // this program's protocol (the sender is dropped), or a whole request of `consumed` bytes.
    struct Request {
        enum class Kind { Incomplete, Malformed, Data, Raise } kind = Kind::Incomplete;
        Data data; // for Kind::Data
        qsizetype consumed = 0;
    };
    static Request parseRequest(QByteArrayView buffer);

Q_SIGNALS:
    // In the primary, once per message; the sender is released when the connected slots return, which may
    // be after a modal window they open has closed.
    void dataReceived(quint64 tag, const QByteArray &bytes);
    void raiseRequested();

private:
    class Connection;
    void acceptConnections();

    QString m_name, m_folder;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<LocalServer> m_server; // after the lock: goes while the lock is still held
    int m_connections = 0;
    int m_idleMs = 30000;
};

} // namespace vorn
