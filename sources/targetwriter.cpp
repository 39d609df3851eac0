#include "sources/targetwriter.h"

#include "crypto/cryptoprimitives.h"
#include "framework/error.h"

#include <algorithm>
#include <cstring>

namespace vorn::sources {

TargetWriter::TargetWriter(const QString &target)
    : m_target(target), m_file(target, AtomicFile::SkipSync | AtomicFile::Unbuffered)
{
}

TargetWriter::~TargetWriter()
{
    finish();
}

void TargetWriter::workLoop()
{
    for (;;) {
        Block block;
        bool failed = false;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_closed || !m_full.empty(); });
            if (m_full.empty())
                break;
            block = std::move(m_full.front());
            m_full.pop_front();
            failed = m_failed;
        }
        m_changed.notify_all();
        // After a failure the blocks still coming are only taken back: the download is lost anyway.
        QString error;
        if (!failed) {
            try {
                m_md5->add(QByteArrayView(block.bytes.get(), block.size));
            } catch (const Error &e) {
                error = e.message();
            }
        }
        {
            std::lock_guard lock(m_mutex);
            if (!error.isEmpty() && !m_failed) {
                m_failed = true;
                m_writeError = error;
            }
            block.size = 0;
            m_spare.push_back(std::move(block));
        }
        m_changed.notify_all();
    }
    QByteArray digest;
    try {
        digest = m_md5->digest();
    } catch (const Error &) { // an MD5 no item can match: the check fails
    }
    std::lock_guard lock(m_mutex);
    m_digest = digest;
}

bool TargetWriter::handOver()
{
    std::unique_lock lock(m_mutex);
    if (m_failed)
        return false;
    // The block goes to the file from here, so that a full disk stops the transfer at once; the worker
    // only hashes it.
    if (m_block.size > 0) {
        lock.unlock();
        const bool written = m_file.device().write(m_block.bytes.get(), m_block.size) == m_block.size;
        const QString error = written ? QString() : AtomicFile::writeErrorText(m_file.device());
        lock.lock();
        if (!written) {
            m_failed = true;
            m_writeError = error;
            return false;
        }
    }
    m_changed.wait(lock, [this] { return m_full.size() < kMaxFullBlocks || m_failed; });
    if (m_failed)
        return false;
    if (m_block.size > 0)
        m_full.push_back(std::move(m_block));
    m_block = Block();
    if (!m_spare.empty()) {
        m_block = std::move(m_spare.back());
        m_spare.pop_back();
    }
    lock.unlock();
    m_changed.notify_all();
    return true;
}

void TargetWriter::finish()
{
    if (!m_worker.joinable())
        return;
    handOver();
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

bool TargetWriter::open(QString *error)
{
    // Unbuffered: the blocks are large, and a second copy through the device's buffer only costs time.
    // The temporary file holds the partial download and goes unless it becomes the target.
    try {
        m_md5 = std::make_unique<crypto::Md5>();
    } catch (const Error &e) {
        *error = e.message();
        return false;
    }
    if (!m_file.open(error))
        return false;
    m_worker = std::thread([this] { workLoop(); });
    return true;
}

bool TargetWriter::write(const char *data, qsizetype size)
{
    if (!m_worker.joinable() || !m_md5Text.isEmpty())
        return false;
    while (size > 0) {
        if (!m_block.bytes)
            m_block.bytes = std::make_unique_for_overwrite<char[]>(size_t(kBlockBytes));
        const qsizetype take = std::min(size, kBlockBytes - m_block.size);
        std::memcpy(m_block.bytes.get() + m_block.size, data, size_t(take));
        m_block.size += take;
        m_size += take;
        data += take;
        size -= take;
        if (m_block.size == kBlockBytes && !handOver())
            return false;
    }
    return true;
}

QString TargetWriter::writeError() const
{
    std::lock_guard lock(m_mutex);
    return m_writeError;
}

QString TargetWriter::md5Text()
{
    if (m_md5Text.isEmpty()) {
        finish();
        std::lock_guard lock(m_mutex);
        m_md5Text = QString::fromLatin1(m_digest.toHex().toUpper());
    }
    return m_md5Text;
}

bool TargetWriter::commit(const QString &code, QString *error)
{
    const QString md5 = md5Text();
    if (const QString failure = writeError(); !failure.isEmpty()) {
        *error = QStringLiteral("无法写入下载的文件：%1").arg(failure);
        return false;
    }
    if (m_size == 0) {
        *error = QStringLiteral("下载的文件是空的");
        return false;
    }
    if (!code.isEmpty() && code.compare(md5, Qt::CaseInsensitive) != 0) {
        *error = QStringLiteral("文件的MD5值 %1 与列表中的 %2 不符").arg(md5, code);
        return false;
    }
    // A download is an ordinary file of the operator's: the atomic writer gives it the permissions of the
    // file it replaces, else those a new file of the user gets.
    return m_file.commit(error);
}

} // namespace vorn::sources
