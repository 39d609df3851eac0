#include "sources/targetwriter.h"

namespace vorn::sources {

TargetWriter::TargetWriter(const QString &target) : m_file(target) {}

bool TargetWriter::open(QString *error)
{
    // Unbuffered: the pieces are large, and a second copy through the device's buffer only costs time.
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return true;
    *error = QStringLiteral("无法创建文件 %1：%2").arg(m_file.fileName(), m_file.errorString());
    return false;
}

bool TargetWriter::write(const char *data, qsizetype size)
{
    if (!m_md5Text.isEmpty() || m_file.write(data, size) != size)
        return false;
    m_md5.add(QByteArrayView(data, size));
    m_size += size;
    return true;
}

QString TargetWriter::md5Text()
{
    if (m_md5Text.isEmpty())
        m_md5Text = QString::fromLatin1(m_md5.digest().toHex().toUpper());
    return m_md5Text;
}

bool TargetWriter::commit(const QString &code, QString *error)
{
    if (m_size == 0) {
        m_file.cancelWriting();
        m_file.commit();
        *error = QStringLiteral("下载的文件是空的");
        return false;
    }
    if (!code.isEmpty() && code.compare(md5Text(), Qt::CaseInsensitive) != 0) {
        m_file.cancelWriting();
        m_file.commit();
        *error = QStringLiteral("文件的MD5值 %1 与列表中的 %2 不符").arg(md5Text(), code);
        return false;
    }
    // QSaveFile syncs the file to disk before it replaces the target: a crash cannot leave a target that
    // names a complete download but holds less.
    if (!m_file.commit()) {
        *error = QStringLiteral("无法保存文件 %1：%2").arg(m_file.fileName(), m_file.errorString());
        return false;
    }
    return true;
}

} // namespace vorn::sources
