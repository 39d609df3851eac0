/*
 * Turns the bytes of file names into QString and back without loss. Bytes that are not valid UTF-8
 * become lone low surrogates in U+DC80..U+DCFF. Names that are entirely valid, or that contain no
 * such escape, go through Qt's own codec unchanged. encodeFileName reverses decodeFileName, so a
 * name read from the system can be handed back to it byte for byte.
 */
#include "platform/filenames.h"

#include "framework/utf8.h"

#include <QFile>

namespace vorn {

namespace {

// Example: the byte 0xE9 becomes U+DCE9.
constexpr char16_t kEscapeBase = 0xDC00; // U+DC80..U+DCFF stand for the bytes 0x80..0xFF

} // namespace

QString decodeFileName(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    bool valid = true;
    // A length of zero marks a position that starts no valid UTF-8 sequence. One such position
    // sends the whole name down the escaping path.
    for (qsizetype i = 0; i < n && valid;) {
        const int length = utf8SequenceLength(p + i, n - i);
        valid = length > 0;
        i += length;
    }
    if (valid)
        return QFile::decodeName(bytes);
    QString name;
    for (qsizetype i = 0; i < n;) {
        if (const int length = utf8SequenceLength(p + i, n - i)) {
            name += QString::fromUtf8(bytes.constData() + i, length);
            i += length;
        } else {
            // Example: the bytes "a", 0xFF, "b" decode to 'a', U+DCFF, 'b'.
            name += QChar(char16_t(kEscapeBase + p[i]));
            ++i;
        }
    }
    return name;
}

QByteArray encodeFileName(const QString &name)
{
    bool escaped = false;
    // Any character in the escape range means the name needs the manual encoder below.
    for (QChar c : name)
        escaped = escaped || (c.unicode() >= kEscapeBase + 0x80 && c.unicode() <= kEscapeBase + 0xFF);
    if (!escaped)
        return QFile::encodeName(name);
    QByteArray bytes;
    qsizetype start = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        // A lone low surrogate is an escape; a valid pair is left to the UTF-8 encoder.
        const bool lone =
            u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF && !(i > 0 && name.at(i - 1).isHighSurrogate());
        if (!lone)
            continue;
        // The ordinary text since the last escape is written first, then the single raw byte.
        // Example: 'a', U+DCFF, 'b' gives 'a', 0xFF, 'b'.
        bytes += name.mid(start, i - start).toUtf8();
        bytes += char(u - kEscapeBase);
        start = i + 1;
    }
    bytes += name.mid(start).toUtf8();
    return bytes;
}

// Index 0, the program name, is skipped.
QStringList argumentsAsFileNames(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << decodeFileName(QByteArray(argv[i]));
    return arguments;
}

} // namespace vorn
