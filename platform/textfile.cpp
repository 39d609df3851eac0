#include "platform/textfile.h"

#include "framework/utf8.h"
#include "platform/ansicodepage.h"
#include "platform/atomicfile.h"
#include "platform/inputfile.h"

#include <QFile>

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

qsizetype invalidUtf8Line(QByteArrayView bytes, const std::function<void(qsizetype)> &consumed)
{
    constexpr qsizetype kStep = 4 << 20;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype line = 1, reported = 0;
    for (qsizetype i = 0; i < n;) {
        if (p[i] < 0x80) {
            line += p[i] == '\n';
            ++i;
        } else if (const int length = utf8SequenceLength(p + i, n - i)) {
            i += length;
        } else {
            return line;
        }
        if (consumed && i - reported >= kStep)
            consumed(reported = i);
    }
    return 0;
}

qsizetype invalidUtf8Line(QByteArrayView bytes)
{
    return invalidUtf8Line(bytes, {});
}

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
    QFile file;
    if (!openInputFile(file, path, error, maxSize))
        return false;
    // Read with a bound even when the size looked fine: a file may grow while it is read.
    QByteArray data;
    data.reserve(file.size());
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = file.read(buffer, sizeof buffer);
        if (got < 0) {
            setError(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
            return false;
        }
        if (got == 0)
            break;
        if (data.size() + got > maxSize) {
            setError(error, QStringLiteral("%1 is larger than %2 bytes; it is not read.").arg(path).arg(maxSize));
            return false;
        }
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
    AtomicFile file(path);
    if (!file.open(error))
        return false;
    if (file.device().write(bytes) != bytes.size()) {
        setError(error, QStringLiteral("cannot write %1: %2").arg(path, file.device().errorString()));
        return false;
    }
    return file.commit(error);
}

} // namespace vorn::textfile
