#include "sources/albumpicture.h"

#include <QImageReader>
#include <QtEndian>

namespace vorn::sources {

std::optional<QByteArray> albumPayload(const QImage &picture, QString *error)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_BGR888);
    const qint64 rowBytes = qint64(rgb.width()) * 3;
    if (rgb.isNull() || rowBytes < 6) {
        *error = QStringLiteral("图片太小，没有数据长度");
        return std::nullopt;
    }
    const uchar *top = rgb.constScanLine(0);
    const qint64 length = qFromLittleEndian<quint32>(top);
    const qint64 capacity = rowBytes * rgb.height() - 6;
    if (length > capacity) {
        *error = QStringLiteral("图片中的数据长度 %1 超过图片能容纳的 %2 字节").arg(length).arg(capacity);
        return std::nullopt;
    }
    QByteArray payload;
    payload.reserve(qsizetype(length));
    for (int row = 0; row < rgb.height() && payload.size() < length; ++row) {
        const qint64 skip = row == 0 ? 6 : 0;
        const qint64 take = std::min(rowBytes - skip, length - payload.size());
        payload.append(reinterpret_cast<const char *>(rgb.constScanLine(row)) + skip, qsizetype(take));
    }
    return payload;
}

std::optional<QByteArray> albumPayloadOfFile(const QString &path, QString *error)
{
    QImageReader reader(path);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        *error = QStringLiteral("不是可读的图片（%1）").arg(reader.errorString());
        return std::nullopt;
    }
    return albumPayload(picture, error);
}

} // namespace vorn::sources
