#pragma once
// Readable failure messages for Qt texts and byte arrays in GoogleTest assertions.
#include <QByteArray>
#include <QString>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray &b, std::ostream *os)
{
    *os << (b.size() > 256 ? b.left(256).toHex().toStdString() + "..." : b.toHex().toStdString());
}
QT_END_NAMESPACE
