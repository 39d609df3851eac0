#pragma once
// Writes a download into a file beside its target and replaces the target only when the file is complete,
// not empty and, when the item names an MD5, has that MD5. A failed or abandoned download leaves the
// target as it was and no partial file behind. The file goes through the atomic writer
// (platform/atomicfile.h), so a download follows the rules of every save: only a regular file is
// replaced, a link is followed, names are bytes, and what a killed download left goes at the next save.
//
// The MD5 is computed on a thread of its own while the bytes arrive, so that hashing overlaps the transfer
// instead of adding to it. The file is not synced to disk before it replaces the target (a gigabyte costs
// seconds to sync): the replacement is still atomic for every reader, and a file cut short by a power loss
// fails the MD5 check that launchers make.
#include "platform/atomicfile.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vorn::sources {

class TargetWriter {
public:
    explicit TargetWriter(const QString &target);
    ~TargetWriter();
    TargetWriter(const TargetWriter &) = delete;
    TargetWriter &operator=(const TargetWriter &) = delete;

    bool open(QString *error);
    bool write(const char *data, qsizetype size);
    qint64 size() const { return m_size; }
    // Why the last write failed ("no space left on the device", ...); empty when none did.
    QString writeError() const { return m_writeError; }
    // The MD5 of everything written, 32 upper-case hex digits; nothing may be written afterwards.
    QString md5Text();

    // Replaces the target when the file is not empty and matches `code` (compared without regard to case;
    // empty: no check); otherwise discards it. False with *error set when the target was not replaced.
    bool commit(const QString &code, QString *error);

private:
    void hashLoop();
    void finishHashing();

    QString m_target;
    AtomicFile m_file;
    qint64 m_size = 0;
    QString m_writeError;
    QString m_md5Text;

    // Pieces waiting for the hashing thread, bounded so that a slow hash cannot hold the download in memory.
    static constexpr qint64 kMaxQueued = qint64(8) << 20;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_queue;
    qint64 m_queued = 0;
    bool m_closed = false;
    QByteArray m_digest;
    std::thread m_hasher;
};

} // namespace vorn::sources
