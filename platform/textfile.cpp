#include "platform/textfile.h"

#include "framework/hugepages.h"
#include "framework/utf8.h"
#include "platform/ansicodepage.h"
#include "platform/atomicfile.h"
#include "platform/inputfile.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstring>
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

constexpr std::uint64_t kHighBits = 0x8080808080808080;

// Line breaks in eight ASCII bytes: a byte of `word ^ "\n\n..."` is zero just where `word` has a break, and
// adding 0x7F to a byte below 0x80 sets its high bit unless it is zero (without carrying into the next).
// The multiplication adds up the eight marks in the top byte.
int newlinesIn(std::uint64_t word)
{
    const std::uint64_t x = word ^ 0x0A0A0A0A0A0A0A0A;
    const std::uint64_t nonzero = ((x + 0x7F7F7F7F7F7F7F7F) & kHighBits) >> 7;
    return 8 - int((nonzero * 0x0101010101010101) >> 56);
}

} // namespace

qsizetype invalidUtf8Line(QByteArrayView bytes, const std::function<void(qsizetype)> &consumed)
{
    constexpr qsizetype kStep = 4 << 20;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype line = 1, reported = 0;
    for (qsizetype i = 0; i < n;) {
        if (n - i >= 8) {
            // Plain ASCII, as nearly all of a text holding pictures is, goes eight bytes at a time.
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if ((word & kHighBits) == 0) {
                line += newlinesIn(word);
                i += 8;
                if (consumed && i - reported >= kStep)
                    consumed(reported = i);
                continue;
            }
        }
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
    // Read straight into the buffer, sized from the file with a byte to spare so that the end shows without
    // growing it. Read with a bound even when the size looked fine: a file may grow while it is read.
    const qint64 bound = std::max<qint64>(maxSize, 0);
    QByteArray data = hugePageBuffer(qsizetype(std::min(file.size(), bound)) + 1);
    qsizetype size = 0;
    for (;;) {
        if (size == data.size())
            data.resize(qsizetype(std::min(bound + 1, qint64(size) * 2)));
        const qint64 got = file.read(data.data() + size, data.size() - size);
        if (got < 0) {
            setError(error, QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
            return false;
        }
        if (got == 0)
            break;
        size += qsizetype(got);
        if (size > bound) {
            setError(error, QStringLiteral("%1 is larger than %2 bytes; it is not read.").arg(path).arg(maxSize));
            return false;
        }
    }
    data.truncate(size);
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
        setError(error, QStringLiteral("cannot write %1: %2").arg(path, AtomicFile::writeErrorText(file.device())));
        return false;
    }
    return file.commit(error);
}

} // namespace vorn::textfile
