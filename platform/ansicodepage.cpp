/*
 * Converts text between QString and bytes in a configurable ANSI code page. codePage() takes the
 * environment variable first, then the mutex-guarded configured name, then GBK; setCodePage()
 * checks that the system can convert both ways before it stores a name. Plain ASCII passes through
 * Latin-1 without a converter. Any other text goes, after name normalisation, to a platform
 * encode/decode: on Windows through the wide-character API with a numeric page, elsewhere through
 * iconv wrapped in Converter. In both directions, input that cannot be converted becomes '?'.
 */
#include "platform/ansicodepage.h"

#include "framework/error.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <iconv.h>
#endif

namespace vorn::ansi {

namespace {

const char kDefaultCodePage[] = "GBK";

QMutex &settingMutex()
{
    // A function-local static is constructed on first use, and C++ makes that first construction
    // thread-safe.
    static QMutex mutex;
    return mutex;
}

QByteArray &configuredCodePage()
{
    // Empty means that no code page has been set, so codePage() falls back to the default.
    static QByteArray name;
    return name;
}

// "936" is the Windows way of naming a code page; iconv knows it as "CP936".
QByteArray normalisedName(const QByteArray &name)
{
    QByteArray trimmed = name.trimmed();
    bool isNumber = false;
    // Only the success flag is used. For example, " 936 " becomes "CP936" and "GBK" stays "GBK";
    // an empty name stays empty.
    trimmed.toUInt(&isNumber);
    return isNumber ? "CP" + trimmed : trimmed;
}

bool isAscii(const QString &text)
{
    // This tests UTF-16 units, so any non-ASCII character, surrogate pairs included, makes it
    // false.
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

bool isAscii(const QByteArray &bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

#ifdef _WIN32

// Untested Windows side: the code page is given by number or by one of the names used on Unix.
UINT windowsCodePage(const QByteArray &name)
{
    // For example, "GBK" gives 936, "cp1252" gives "1252" and so 1252, and "windows-874" gives
    // 874; a name that leaves no number gives 0, which the callers treat as unknown.
    QByteArray n = name.toUpper();
    if (n == "GBK" || n == "WINDOWS-936" || n == "MS936")
        return 936;
    if (n.startsWith("CP"))
        n = n.mid(2);
    else if (n.startsWith("WINDOWS-"))
        n = n.mid(8);
    bool ok = false;
    const uint cp = n.toUInt(&ok);
    return ok ? cp : 0;
}

bool supported(const QByteArray &name)
{
    const UINT cp = windowsCodePage(name);
    return cp != 0 && IsValidCodePage(cp);
}

QByteArray encode(const QString &text, const QByteArray &name)
{
    const UINT cp = windowsCodePage(name);
    if (cp == 0 || !IsValidCodePage(cp))
        throw Error(QStringLiteral("Unknown ANSI code page \"%1\".").arg(QString::fromLatin1(name)));
    const auto *wide = reinterpret_cast<LPCWCH>(text.utf16());
    const int units = static_cast<int>(text.size());
    // No default character is passed for UTF-8 and UTF-7, because WideCharToMultiByte rejects one
    // for those pages.
    const bool utf = cp == CP_UTF8 || cp == CP_UTF7;
    // The first call only measures the output and the second writes it; empty text gives size 0
    // and an empty array.
    const int size = WideCharToMultiByte(cp, 0, wide, units, nullptr, 0, utf ? nullptr : "?", nullptr);
    QByteArray out(size, Qt::Uninitialized);
    WideCharToMultiByte(cp, 0, wide, units, out.data(), size, utf ? nullptr : "?", nullptr);
    return out;
}

QString decode(const QByteArray &bytes, const QByteArray &name)
{
    const UINT cp = windowsCodePage(name);
    if (cp == 0 || !IsValidCodePage(cp))
        throw Error(QStringLiteral("Unknown ANSI code page \"%1\".").arg(QString::fromLatin1(name)));
    // The same two passes as in encode: one to measure, one to convert.
    const int size = MultiByteToWideChar(cp, 0, bytes.constData(), static_cast<int>(bytes.size()), nullptr, 0);
    QString out(size, Qt::Uninitialized);
    MultiByteToWideChar(cp, 0, bytes.constData(), static_cast<int>(bytes.size()), reinterpret_cast<LPWSTR>(out.data()),
                        size);
    return out;
}

#else

class Converter {
public:
    // iconv_open returns (iconv_t)-1 on failure, which valid() checks; the destructor closes only
    // a valid descriptor.
    Converter(const QByteArray &to, const QByteArray &from) : m_cd(iconv_open(to.constData(), from.constData())) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    // Copying is deleted because two copies would close the same descriptor twice.
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts `in` completely. `unitSize` is the size of one input unit that is skipped when it cannot be
    // converted; `replacement` is written in its place (already in the output encoding).
    QByteArray run(const QByteArray &in, size_t unitSize, const QByteArray &replacement)
    {
        QByteArray out;
        // The first guess is twice the input plus 16 bytes; E2BIG doubles the buffer as often as
        // needed.
        out.resize(in.size() * 2 + 16);
        char *inPtr = const_cast<char *>(in.constData());
        size_t inLeft = static_cast<size_t>(in.size());
        size_t used = 0;
        auto grow = [&]() { out.resize(out.size() * 2); };
        auto append = [&](const QByteArray &bytes) {
            while (static_cast<size_t>(out.size()) - used < static_cast<size_t>(bytes.size()))
                grow();
            std::memcpy(out.data() + used, bytes.constData(), static_cast<size_t>(bytes.size()));
            used += static_cast<size_t>(bytes.size());
        };
        while (inLeft > 0) {
            // The pointers are recomputed every round because grow() may move the buffer.
            char *outPtr = out.data() + used;
            size_t outLeft = static_cast<size_t>(out.size()) - used;
            const size_t result = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            used = static_cast<size_t>(outPtr - out.data());
            // Any result other than -1 means all the input was consumed.
            if (result != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                grow();
            } else if (errno == EILSEQ) {
                append(replacement);
                // At most the remaining input is skipped, so a short last unit cannot push inLeft
                // below zero.
                const size_t skip = std::min(unitSize, inLeft);
                inPtr += skip;
                inLeft -= skip;
            } else { // EINVAL: an incomplete sequence at the end of the input
                append(replacement);
                inLeft = 0;
            }
        }
        // Flush the shift state of stateful encodings.
        for (;;) {
            char *outPtr = out.data() + used;
            size_t outLeft = static_cast<size_t>(out.size()) - used;
            // Null input asks iconv to write the closing shift sequence; it is repeated only while
            // the buffer is too small.
            const size_t result = iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft);
            used = static_cast<size_t>(outPtr - out.data());
            if (result == static_cast<size_t>(-1) && errno == E2BIG) {
                grow();
                continue;
            }
            break;
        }
        out.truncate(static_cast<qsizetype>(used));
        return out;
    }

private:
    iconv_t m_cd;
};

[[noreturn]] void throwUnknown(const QByteArray &name)
{
    throw Error(
        QStringLiteral("The ANSI code page \"%1\" is not supported by this system.").arg(QString::fromLatin1(name)));
}

bool supported(const QByteArray &name)
{
    // Both directions are checked, because encode() converts from UTF-32LE and decode() converts
    // to UTF-16LE.
    return !name.isEmpty() && Converter(name, "UTF-32LE").valid() && Converter("UTF-16LE", name).valid();
}

QByteArray encode(const QString &text, const QByteArray &name)
{
    Converter converter(name, "UTF-32LE");
    if (!converter.valid())
        throwUnknown(name);
    // UTF-32 input makes one unconvertible character exactly one skipped unit, surrogate pairs included.
    const QList<uint> ucs4 = text.toUcs4();
    QByteArray in;
    // Each code point is written little-endian, so U+4E2D becomes the bytes 2D 4E 00 00.
    in.resize(ucs4.size() * 4);
    for (qsizetype i = 0; i < ucs4.size(); ++i) {
        const uint c = ucs4[i];
        in[i * 4] = static_cast<char>(c & 0xFF);
        in[i * 4 + 1] = static_cast<char>((c >> 8) & 0xFF);
        in[i * 4 + 2] = static_cast<char>((c >> 16) & 0xFF);
        in[i * 4 + 3] = static_cast<char>((c >> 24) & 0xFF);
    }
    // A plain "?" works as the replacement because the code page must be ASCII-compatible.
    return converter.run(in, 4, QByteArray("?"));
}

QString decode(const QByteArray &bytes, const QByteArray &name)
{
    Converter converter("UTF-16LE", name);
    if (!converter.valid())
        throwUnknown(name);
    // "?\0" is '?' in UTF-16LE; a unit size of 1 skips one bad input byte at a time.
    const QByteArray utf16 = converter.run(bytes, 1, QByteArray("?\0", 2));
    QString out(utf16.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = QChar(static_cast<char16_t>(static_cast<unsigned char>(utf16[2 * i]) |
                                             (static_cast<unsigned char>(utf16[2 * i + 1]) << 8)));
    return out;
}

#endif

} // namespace

QByteArray codePage()
{
    // The environment is read on every call, so it overrides setCodePage() even after a name has
    // been set.
    const QByteArray fromEnvironment = qgetenv("VORN_ANSI_CODEPAGE").trimmed();
    if (!fromEnvironment.isEmpty())
        return normalisedName(fromEnvironment);
    QMutexLocker lock(&settingMutex());
    const QByteArray configured = configuredCodePage();
    return configured.isEmpty() ? QByteArray(kDefaultCodePage) : configured;
}

bool setCodePage(const QByteArray &name)
{
    const QByteArray normalised = normalisedName(name);
    // An empty name is stored without a check, which resets the setting to the default.
    if (!normalised.isEmpty() && !supported(normalised))
        return false;
    QMutexLocker lock(&settingMutex());
    configuredCodePage() = normalised;
    return true;
}

bool isSupported(const QByteArray &name)
{
    return supported(normalisedName(name));
}

QByteArray fromUnicode(const QString &text, const QByteArray &name)
{
    // Every ANSI code page agrees with ASCII; this spares the converter for the common base64 texts.
    if (isAscii(text))
        return text.toLatin1();
    return encode(text, normalisedName(name));
}

QString toUnicode(const QByteArray &bytes, const QByteArray &name)
{
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    return decode(bytes, normalisedName(name));
}

QByteArray fromUnicode(const QString &text)
{
    // The code page is resolved on every call, so a later setCodePage() applies immediately.
    return fromUnicode(text, codePage());
}

QString toUnicode(const QByteArray &bytes)
{
    return toUnicode(bytes, codePage());
}

} // namespace vorn::ansi
