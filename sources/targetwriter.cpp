#include "sources/targetwriter.h"

namespace vorn::sources {

TargetWriter::TargetWriter(const QString &target) : m_file(target) {}

bool TargetWriter::open(QString *error)
{
    if (m_file.open(QIODevice::WriteOnly))
        return true;
    *error = QStringLiteral("无法创建文件 %1：%2").arg(m_file.fileName(), m_file.errorString());
    return false;
}

bool TargetWriter::write(const char *data, qsizetype size)
{
    if (m_file.write(data, size) != size)
        return false;
    m_md5.addData(QByteArrayView(data, size));
    m_size += size;
    return true;
}

QString TargetWriter::md5Text() const
{
    return QString::fromLatin1(m_md5.result().toHex().toUpper());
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
    if (!m_file.commit()) {
        *error = QStringLiteral("无法保存文件 %1：%2").arg(m_file.fileName(), m_file.errorString());
        return false;
    }
    return true;
}

} // namespace vorn::sources
