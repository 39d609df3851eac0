#include "sources/targetwriter.h"

#include "crypto/cryptoprimitives.h"

namespace vorn::sources {

TargetWriter::TargetWriter(const QString &target)
    : m_target(target), m_file(target, AtomicFile::SkipSync | AtomicFile::Unbuffered)
{
}

TargetWriter::~TargetWriter()
{
    finishHashing();
}

void TargetWriter::hashLoop()
{
    crypto::Md5 md5;
    for (;;) {
        QByteArray piece;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_closed || !m_queue.empty(); });
            if (m_queue.empty())
                break;
            piece = std::move(m_queue.front());
            m_queue.pop_front();
            m_queued -= piece.size();
        }
        m_changed.notify_all();
        md5.add(piece);
    }
    const QByteArray digest = md5.digest();
    std::lock_guard lock(m_mutex);
    m_digest = digest;
}

void TargetWriter::finishHashing()
{
    if (!m_hasher.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
    m_hasher.join();
}

bool TargetWriter::open(QString *error)
{
    // Unbuffered: the pieces are large, and a second copy through the device's buffer only costs time.
    // The temporary file holds the partial download and goes unless it becomes the target.
    if (!m_file.open(error))
        return false;
    m_hasher = std::thread([this] { hashLoop(); });
    return true;
}

bool TargetWriter::write(const char *data, qsizetype size)
{
    if (!m_hasher.joinable() || !m_md5Text.isEmpty())
        return false;
    if (m_file.device().write(data, size) != size) {
        m_writeError = AtomicFile::writeErrorText(m_file.device());
        return false;
    }
    QByteArray piece(data, size);
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this, size] { return m_queued + size <= kMaxQueued || m_queue.empty(); });
        m_queue.push_back(std::move(piece));
        m_queued += size;
    }
    m_changed.notify_all();
    m_size += size;
    return true;
}

QString TargetWriter::md5Text()
{
    if (m_md5Text.isEmpty()) {
        finishHashing();
        std::lock_guard lock(m_mutex);
        m_md5Text = QString::fromLatin1(m_digest.toHex().toUpper());
    }
    return m_md5Text;
}

bool TargetWriter::commit(const QString &code, QString *error)
{
    const QString md5 = md5Text();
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
