#pragma once
// Writes a download into a file beside its target and replaces the target only when the file is complete,
// not empty and, when the item names an MD5, has that MD5. A failed or abandoned download leaves the
// target as it was and no partial file behind. The file goes through the atomic writer
// (platform/atomicfile.h), so a download follows the rules of every save: only a regular file is
// replaced, a link is followed, names are bytes, and what a killed download left goes at the next save.
//
// The receiving thread gathers the pieces into large blocks and writes each full block to the file; a
// thread of its own hashes the blocks, so that hashing overlaps the transfer instead of adding to it, with
// one write and one hand-over per block rather than per piece. The file is not synced to disk
// before it replaces the target (a gigabyte costs seconds to sync): the replacement is still atomic for
// every reader, and a file cut short by a power loss fails the MD5 check that launchers make.
#include "platform/atomicfile.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vorn::crypto {
class Md5;
}

namespace vorn::sources {

class TargetWriter {
public:
    explicit TargetWriter(const QString &target);
    ~TargetWriter();
    TargetWriter(const TargetWriter &) = delete;
    TargetWriter &operator=(const TargetWriter &) = delete;

    bool open(QString *error);
    // False once writing has failed (see writeError); the bytes reach the file a block at a time, the
    // last one when the MD5 is asked for.
    bool write(const char *data, qsizetype size);
    qint64 size() const { return m_size; }
    // Why writing failed ("no space left on the device", ...); empty while it has not.
    QString writeError() const;
    // The MD5 of everything written, 32 upper-case hex digits; nothing may be written afterwards.
    QString md5Text();

    // Replaces the target when every byte reached the file, the file is not empty and it matches `code`
    // (compared without regard to case; empty: no check); otherwise discards it. False with *error set
    // when the target was not replaced.
    bool commit(const QString &code, QString *error);

private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        qsizetype size = 0;
    };

    void workLoop();
    bool handOver(); // writes the block being filled and hands it to the worker; false once writing failed
    void finish();   // hands over the last block and waits for the worker to be done

    QString m_target;
    AtomicFile m_file;
    qint64 m_size = 0;
    QString m_md5Text;
    std::unique_ptr<crypto::Md5> m_md5; // used by the worker only, once it runs

    // Blocks in flight are bounded, so that a slow disk cannot make the download pile up in memory; spent
    // blocks are used again rather than allocated anew.
    static constexpr qsizetype kBlockBytes = qsizetype(1) << 20;
    static constexpr size_t kMaxFullBlocks = 4;
    Block m_block; // being filled by the receiving thread
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Block> m_full;
    std::vector<Block> m_spare;
    bool m_closed = false;
    bool m_failed = false;
    QString m_writeError;
    QByteArray m_digest;
    std::thread m_worker;
};

} // namespace vorn::sources
