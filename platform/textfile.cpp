#include "platform/textfile.h"

#include "platform/ansicodepage.h"

#include <QFile>
#include <QSaveFile>

#include <utility>

namespace vorn::textfile {

namespace {

void setError(QString *error, const QString &message)
{
    if (error)
        *error = message;
}

QString decodeUtf16(const QByteArray &bytes, qsizetype offset, bool bigEndian)
{
    const qsizetype units = (bytes.size() - offset) / 2;
    QString out(units, Qt::Uninitialized);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData() + offset);
    for (qsizetype i = 0; i < units; ++i) {
        const unsigned first = p[2 * i], second = p[2 * i + 1];
        out[i] = QChar(static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first)));
    }
    return out;
}

} // namespace

QString decode(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE"))
        return decodeUtf16(bytes, 2, false);
    if (bytes.startsWith("\xFE\xFF"))
        return decodeUtf16(bytes, 2, true);
    return ansi::toUnicode(bytes);
}

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

bool readBytes(const QString &path, QByteArray *bytes, QString *error, qint64 maxSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString()));
        return false;
    }
    const auto tooLarge = [&]() {
        setError(error,
                 QStringLiteral("\"%1\" is larger than %2 bytes; it is not read.").arg(path).arg(maxSize));
        return false;
    };
    if (!file.isSequential() && file.size() > maxSize)
        return tooLarge();
    // Read with a bound even when the size looked fine: devices and growing files report sizes that lie.
    QByteArray data;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = file.read(buffer, sizeof buffer);
        if (got < 0) {
            setError(error, QStringLiteral("Cannot read \"%1\": %2").arg(path, file.errorString()));
            return false;
        }
        if (got == 0)
            break;
        if (data.size() + got > maxSize)
            return tooLarge();
        data.append(buffer, got);
    }
    *bytes = std::move(data);
    return true;
}

bool readLines(const QString &path, QStringList *lines, QString *error)
{
    QByteArray bytes;
    if (!readBytes(path, &bytes, error))
        return false;
    *lines = splitLines(decode(bytes));
    return true;
}

bool atomicWrite(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        setError(error, QStringLiteral("Cannot write \"%1\": %2").arg(path, file.errorString()));
        return false;
    }
    return true;
}

} // namespace vorn::textfile
