#pragma once
// Reading big-endian fields from outside bytes, every length checked: a read past the end throws
// vorn::Error naming what was being read, so a damaged file fails with a message and never reads beyond it.
#include "framework/error.h"

#include <QByteArrayView>
#include <QtEndian>

namespace vorn::design {

class ByteCursor {
public:
    ByteCursor(QByteArrayView bytes, const char *format) : m_bytes(bytes), m_format(format) {}
    qsizetype at() const { return m_at; }
    qsizetype left() const { return m_bytes.size() - m_at; }
    QByteArrayView bytes() const { return m_bytes; }

    void need(qint64 n, const char *what) const
    {
        if (n < 0 || n > left())
            throw Error(
                QStringLiteral("%1: the file ends inside %2").arg(QLatin1String(m_format), QLatin1String(what)));
    }
    QByteArrayView take(qint64 n, const char *what)
    {
        need(n, what);
        const QByteArrayView v = m_bytes.sliced(m_at, qsizetype(n));
        m_at += qsizetype(n);
        return v;
    }
    void skip(qint64 n, const char *what) { take(n, what); }
    quint8 u8(const char *what) { return quint8(take(1, what)[0]); }
    quint16 u16(const char *what) { return qFromBigEndian<quint16>(take(2, what).data()); }
    qint16 i16(const char *what) { return qFromBigEndian<qint16>(take(2, what).data()); }
    quint32 u32(const char *what) { return qFromBigEndian<quint32>(take(4, what).data()); }
    qint32 i32(const char *what) { return qFromBigEndian<qint32>(take(4, what).data()); }
    // A section that starts with its own 32-bit length: the cursor moves past it.
    QByteArrayView section(const char *what) { return take(u32(what), what); }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    const char *m_format;
};

} // namespace vorn::design
