/*
 * Converts between binary component streams and an indented text form, in both directions.
 * TextWriter walks a stream with ValueReader and emits UTF-8 lines, handing them to a sink in
 * pieces of about a megabyte, so a dump never holds all of its text. Lexer turns UTF-8 text into
 * tokens one at a time, and TextReader parses objects, properties and values from them, encoding
 * each with ValueWriter straight into one growing QByteArray. Hex digits of binary values are
 * decoded directly into that array, bypassing tokens. The free functions at the end wrap both
 * classes for whole streams and for signature-prefixed lists ended by a zero byte.
 */
#include "framework/textform.h"

#include "framework/hugepages.h"
#include "framework/utf8.h"
#include "framework/valuecodec.h"

#include <QtEndian>

#include <QStringBuilder>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vorn {

namespace {

// ---------------------------------------------------------------- binary to text

QString quoteText(const QString &s)
{
    // The loop below writes nothing for an empty string, so the empty pair of quotes is produced
    // here.
    if (s.isEmpty())
        return QStringLiteral("''");
    // Printable runs go inside quotes and control characters below 32 go outside them as #n. For
    // example, "a\nb" becomes 'a'#10'b': the quote opens at 'a', closes before #10 and reopens at
    // 'b'.
    QString out;
    bool inQuote = false;
    for (QChar c : s) {
        if (c.unicode() < 32) {
            if (inQuote) {
                out += u'\'';
                inQuote = false;
            }
            out += u'#' + QString::number(c.unicode());
            continue;
        }
        if (!inQuote) {
            out += u'\'';
            inQuote = true;
        }
        // A quote inside the text is doubled, so it's becomes 'it''s'.
        if (c == u'\'')
            out += u'\'';
        out += c;
    }
    if (inQuote)
        out += u'\'';
    return out;
}

// The shortest text that reads back to the same value; singles are shortened as singles.
QString floatText(double v, bool single = false)
{
    // These words are read back as identifiers by TextReader::readValue, and "-INF" by the lexer.
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    char buf[64];
    // to_chars without a format gives the shortest text that round-trips. The float overload keeps
    // 0.1f as "0.1" instead of the digits of its double widening.
    const auto res = single ? std::to_chars(buf, buf + sizeof buf, float(v)) : std::to_chars(buf, buf + sizeof buf, v);
    QString s = QString::fromLatin1(buf, res.ptr - buf);
    // "1" becomes "1.0", so numberToken sees a '.' and reads a float, not an integer.
    if (!s.contains(u'.') && !s.contains(u'e'))
        s += QStringLiteral(".0");
    return s;
}

// Bytes of output gathered before they go to the sink: a dump never holds more of its text than this.
constexpr qsizetype kSinkChunk = 1 << 20;

// Writes one stream's text, reading through `r` and collecting output in `out` until a piece is
// big enough for the sink.
class TextWriter {
public:
    // The extra room lets the line that crosses the chunk size finish before a flush, without
    // reallocating.
    TextWriter(QByteArrayView stream, const TextSink &sink) : r(stream.data(), stream.size()), m_sink(sink)
    {
        out.reserve(kSinkChunk + 4096);
    }

    void run()
    {
        // The stream must start with the signature and hold exactly one root object; trailing
        // bytes are an error, and the last piece is flushed only on success.
        if (r.left() < 4 || std::memcmp(r.take(4), kStreamSignature, 4) != 0)
            throw Error(QStringLiteral("not a component stream (the \"TPF0\" signature is missing)"));
        writeObject(0);
        if (!r.atEnd())
            r.fail(QStringLiteral("unexpected bytes after the root component"));
        flush();
    }

    // Several components, each behind its signature, ended by a zero byte: their blocks one after another.
    void runList()
    {
        // Each component carries its own signature; a zero byte where the next signature would
        // start ends the list.
        while (r.peekByte() != 0) {
            if (r.left() < 4 || std::memcmp(r.take(4), kStreamSignature, 4) != 0)
                throw Error(QStringLiteral("not a component stream (the \"TPF0\" signature is missing)"));
            writeObject(0);
        }
        // Consumes the terminating zero byte.
        r.readByte();
        if (!r.atEnd())
            r.fail(QStringLiteral("unexpected bytes after the last component"));
        flush();
    }

private:
    void flush()
    {
        // truncate(0) rather than clear() keeps the reserved capacity for the next piece.
        if (!out.isEmpty())
            m_sink(out);
        out.truncate(0); // keeps the buffer
    }
    void lineDone()
    {
        out += '\n';
        // Pieces end at a line end here; only writeBinary also flushes between its hex lines.
        if (out.size() >= kSinkChunk)
            flush();
    }
    void indent(int level) { out.append(qsizetype(level) * 2, ' '); }
    void text(const QString &s) { out += s.toUtf8(); }
    void utf8(const QByteArray &s) { out += s; }

    void writeObject(int level)
    {
        // The same depth limit as ValueReader keeps recursion bounded on hostile streams.
        if (level > ValueReader::kMaxDepth)
            r.fail(QStringLiteral("components nested too deeply"));
        const char *keyword = "object";
        QByteArray position;
        // A byte whose high nibble is F is a flag prefix. Bit 1 means inherited, bit 4 inline
        // (checked later, so it wins if both are set), and bit 2 means an integer child position
        // follows. For example, 0xF3 with position 3 gives "inherited Name: Cls [3]".
        // TextReader::readObject writes the same prefix.
        if ((r.peekByte() & 0xF0) == 0xF0) {
            const quint8 flags = r.readByte() & 0x0F;
            if (flags & 1)
                keyword = "inherited";
            if (flags & 4)
                keyword = "inline";
            if (flags & 2) {
                const ValueType t = r.readType();
                position = " [" + QByteArray::number(r.readIntPayload(t)) + ']';
            }
        }
        // The class comes before the name; an empty name drops the "name: " part, and the reader
        // then takes the single identifier as the class.
        const QByteArray cls = validUtf8(r.readShortString());
        const QByteArray name = validUtf8(r.readShortString());
        indent(level);
        out += keyword;
        out += ' ';
        if (!name.isEmpty()) {
            out += name;
            out += ": ";
        }
        out += cls;
        out += position;
        lineDone();
        // Properties run until a zero byte, then child objects until another zero byte; each
        // terminator is consumed after its loop.
        while (r.peekByte() != 0)
            writeProperty(level + 1);
        r.readByte();
        while (r.peekByte() != 0)
            writeObject(level + 1);
        r.readByte();
        indent(level);
        out += "end";
        lineDone();
    }

    // Names are short strings of any bytes; the text is UTF-8, so damaged bytes become U+FFFD as before.
    static QByteArray validUtf8(const QByteArray &bytes)
    {
        // Pure ASCII is returned unchanged. Anything else goes through QString, which replaces
        // invalid sequences.
        for (char c : bytes)
            if (c & 0x80)
                return QString::fromUtf8(bytes).toUtf8();
        return bytes;
    }

    void writeProperty(int level)
    {
        // Emits "Name = value"; lists, collections and binaries inside the value add their own
        // line breaks.
        indent(level);
        utf8(validUtf8(r.readShortString()));
        out += " = ";
        writeValue(level, 0);
        lineDone();
    }

    // Lines of 32 bytes as hex digits, made straight into the buffer a batch of lines at a time: for big
    // pictures this is most of the work of a dump.
    void writeBinary(QByteArrayView bytes, int level)
    {
        // The two digits of every byte value, so that each byte is one lookup and one two-byte store.
        static const auto kDigitPairs = [] {
            const char hex[] = "0123456789ABCDEF";
            std::array<char, 512> pairs;
            for (int v = 0; v < 256; ++v) {
                pairs[size_t(2 * v)] = hex[v >> 4];
                pairs[size_t(2 * v + 1)] = hex[v & 15];
            }
            return pairs;
        }();
        constexpr qsizetype kLineBytes = 32;
        // Hex lines sit one level deeper than the property that holds them.
        const qsizetype indentWidth = qsizetype(level + 1) * 2;
        const qsizetype lineWidth = 1 + indentWidth + 2 * kLineBytes; // '\n', indent, digits
        // For example, at level 1 the indent is 4 and a line is 1+4+64 = 69 bytes, so a batch is
        // 1048576/69 = 15196 lines.
        const qsizetype batch = std::max<qsizetype>(1, kSinkChunk / lineWidth);
        out += '{';
        const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
        for (qsizetype i = 0; i < bytes.size();) {
            // Remaining bytes rounded up to whole lines, capped at one batch; 70 bytes give 3
            // lines of 32, 32 and 6 bytes.
            const qsizetype lines = std::min(batch, (bytes.size() - i + kLineBytes - 1) / kLineBytes);
            const qsizetype at = out.size();
            // The buffer is grown for full-width lines, written through a raw pointer, then cut
            // back at 343.
            out.resize(at + lines * lineWidth);
            char *d = out.data() + at;
            for (qsizetype line = 0; line < lines; ++line) {
                const qsizetype n = std::min(kLineBytes, bytes.size() - i);
                *d++ = '\n';
                std::memset(d, ' ', size_t(indentWidth));
                d += indentWidth;
                for (qsizetype k = 0; k < n; ++k)
                    std::memcpy(d + 2 * k, &kDigitPairs[size_t(2 * b[i + k])], 2);
                d += 2 * n;
                i += n;
            }
            out.truncate(d - out.constData()); // the last line may be short
            if (out.size() >= kSinkChunk)
                flush();
        }
        // The closing brace follows the last digits on the same line.
        out += '}';
    }

    void writeValue(int level, int depth)
    {
        if (depth > ValueReader::kMaxDepth)
            r.fail(QStringLiteral("values nested too deeply"));
        const ValueType t = r.readType();
        switch (t) {
        // A zero type byte ends a list, so meeting it where a value is expected means the stream
        // is malformed.
        case ValueType::Null:
            r.fail(QStringLiteral("end of list where a value belongs"));
        // Each element goes on its own line one level deeper; the closing parenthesis follows the
        // last element directly.
        case ValueType::List:
            out += '(';
            while (r.peekByte() != 0) {
                lineDone();
                indent(level + 1);
                writeValue(level + 1, depth + 1);
            }
            r.readByte();
            out += ')';
            return;
        case ValueType::Int8:
        case ValueType::Int16:
        case ValueType::Int32:
        case ValueType::Int64:
            out += QByteArray::number(r.readIntPayload(t));
            return;
        // The suffix letters S, C, D and F record the stored float type, and
        // TextReader::writeFloat maps them back. Extended has no suffix.
        case ValueType::Extended:
            text(floatText(r.readFloatPayload(t)));
            return;
        case ValueType::Single:
            text(floatText(r.readFloatPayload(t), true));
            out += 'S';
            return;
        case ValueType::Currency:
            text(floatText(r.readFloatPayload(t)));
            out += 'C';
            return;
        case ValueType::Date:
            text(floatText(r.readFloatPayload(t)));
            out += 'D';
            return;
        case ValueType::Double:
            text(floatText(r.readFloatPayload(t)));
            out += 'F';
            return;
        case ValueType::String:
        case ValueType::LString:
        case ValueType::WString:
        case ValueType::Utf8String:
            text(quoteText(r.readTextPayload(t)));
            return;
        // Identifiers (enumeration names, references) are written bare, without quotes.
        case ValueType::Ident:
            utf8(validUtf8(r.readShortString()));
            return;
        case ValueType::False:
            out += "False";
            return;
        case ValueType::True:
            out += "True";
            return;
        case ValueType::Nil:
            out += "nil";
            return;
        case ValueType::Binary:
            writeBinary(r.readBinaryView(), level);
            return;
        // Set elements are short strings ended by an empty one; "[a, b]" is the result for two
        // elements.
        case ValueType::Set: {
            out += '[';
            bool first = true;
            for (QByteArray e = r.readShortString(); !e.isEmpty(); e = r.readShortString()) {
                if (!first)
                    out += ", ";
                utf8(validUtf8(e));
                first = false;
            }
            out += ']';
            return;
        }
        // Each item is "item", an optional "[n]" index, its properties two levels deeper, then
        // "end"; the closing '>' follows the last "end".
        case ValueType::Collection:
            out += '<';
            while (r.peekByte() != 0) {
                lineDone();
                indent(level + 1);
                out += "item";
                // Peeking leaves a non-integer type byte for the list check below.
                if (ValueReader::isIntType(r.peekType())) {
                    const ValueType it = r.readType();
                    out += " [" + QByteArray::number(r.readIntPayload(it)) + ']';
                }
                if (r.readType() != ValueType::List)
                    r.fail(QStringLiteral("collection item expected"));
                lineDone();
                while (r.peekByte() != 0)
                    writeProperty(level + 2);
                r.readByte();
                indent(level + 1);
                out += "end";
            }
            r.readByte();
            out += '>';
            return;
        }
    }

    ValueReader r;
    const TextSink &m_sink;
    QByteArray out;
};

// ---------------------------------------------------------------- text to binary

enum class Tok { End, Ident, Integer, Float, String, Symbol };

// Which fields hold meaning depends on `kind`; `line` is where the token starts, for error
// messages.
struct Token {
    Tok kind = Tok::End;
    QString text;       // identifier, symbol, or the float's digits
    QString str;        // decoded string
    std::int64_t i = 0; // integer
    double f = 0;
    QChar suffix; // float type suffix
    int line = 1;
};

// Reads the text as UTF-8 bytes: a text holding big pictures is twice their size in hex digits, and it is not
// copied into UTF-16 first. Bytes that are not valid UTF-8 read as U+FFFD.
class Lexer {
public:
    // `replacedInvalid`, when given, is set as soon as bytes that are not valid UTF-8 are read as U+FFFD.
    Lexer(QByteArrayView text, bool *replacedInvalid) : s(text), m_replacedInvalid(replacedInvalid) {}

    // Identifiers may contain '.', so a dotted name such as Font.Height is one token. A sign
    // counts as part of a number only when a digit follows, and a leading unsigned "INF" stays an
    // identifier for the reader.
    Token next()
    {
        skipSpace();
        Token t;
        t.line = line;
        if (p >= s.size())
            return t;
        int length = 0;
        const char32_t c = at(p, &length);
        if (QChar::isLetter(c) || c == u'_') {
            const qsizetype start = p;
            while (p < s.size()) {
                const char32_t d = at(p, &length);
                if (!(QChar::isLetterOrNumber(d) || d == u'_' || d == u'.'))
                    break;
                p += length;
            }
            t.kind = Tok::Ident;
            t.text = QString::fromUtf8(s.sliced(start, p - start));
            return t;
        }
        if (c == u'\'' || c == u'#')
            return stringToken(t);
        if (QChar::isDigit(c) || ((c == u'-' || c == u'+') && p + 1 < s.size() && QChar::isDigit(at(p + 1, &length))))
            return numberToken(t);
        if (c == u'-' && s.sliced(p).startsWith("-INF")) {
            p += 4;
            t.kind = Tok::Float;
            t.f = -INFINITY;
            return t;
        }
        // The digit check at 500 may have overwritten `length` with the next character's length,
        // so the current one is measured again.
        at(p, &length);
        p += length;
        t.kind = Tok::Symbol;
        t.text = QString::fromUcs4(&c, 1);
        return t;
    }

    // Decodes the hex digits up to `end` into `out` (consumed with `end`); spaces between them are skipped.
    // The bytes go straight into `out`, which is grown once to what the rest of the text could hold (only
    // what is written is ever touched) and cut back afterwards.
    void hexUntil(char end, QByteArray &out, int startLine)
    {
        // Each output byte needs at least two text bytes, so 100 bytes of text left allow at most
        // 50 output bytes. The buffer from hugePageBuffer receives the bytes already in `out`
        // before the swap.
        const qsizetype start = out.size();
        const qsizetype most = start + (s.size() - p) / 2;
        if (most > out.capacity()) {
            QByteArray bigger = hugePageBuffer(most);
            std::memcpy(bigger.data(), out.constData(), size_t(start));
            out = std::move(bigger);
        }
        out.resize(most);
        char *d = out.data() + start;
        int high = -1;
        const auto *text = reinterpret_cast<const unsigned char *>(s.data());
        for (;;) {
            // Runs of digits, as whole lines of them are, go two at a time.
            if (high < 0) {
                // Fast path over pairs of digits; it stops at the first pair holding a non-digit,
                // which the single-character path then handles.
                qsizetype i = p;
                for (; i + 1 < s.size(); i += 2) {
                    const int first = hexDigit(text[i]), second = hexDigit(text[i + 1]);
                    // A negative hexDigit result in either place makes the OR negative.
                    if ((first | second) < 0)
                        break;
                    *d++ = char(first << 4 | second);
                }
                p = i;
            }
            if (p >= s.size() || s[p] == end)
                break;
            const unsigned char ch = uchar(s[p]);
            const int digit = hexDigit(ch);
            // A lone digit waits in `high` for its partner. This lets a pair split by whitespace
            // still decode, so "A\n  B" gives 0xAB.
            if (digit >= 0) {
                if (high < 0) {
                    high = digit;
                } else {
                    *d++ = char(high << 4 | digit);
                    high = -1;
                }
                ++p;
                continue;
            }
            // Whitespace, including multi-byte space characters, is skipped and newlines are
            // counted; anything else fails with the line where the value began.
            int length = 1;
            if (ch == '\n')
                ++line;
            else if (ch != ' ' && !QChar::isSpace(at(p, &length)))
                fail(startLine, QStringLiteral("hex digits expected"));
            p += length;
        }
        // Cut back to the bytes actually written before the end checks, so `out` is consistent
        // even when they throw.
        out.truncate(d - out.constData());
        if (p >= s.size())
            fail(line, QStringLiteral("\"%1\" expected").arg(QLatin1Char(end)));
        if (high >= 0)
            fail(startLine, QStringLiteral("odd number of hex digits"));
        // Consumes the end character itself.
        ++p;
    }

    [[noreturn]] void fail(int atLine, const QString &what) const
    {
        throw Error(QStringLiteral("line %1: %2").arg(atLine).arg(what));
    }

    qsizetype pos() const { return p; }

private:
    // The table maps both letter cases to 10-15 and every other byte to -1.
    static int hexDigit(unsigned char c)
    {
        static constexpr auto kTable = [] {
            std::array<signed char, 256> t{};
            for (signed char &v : t)
                v = -1;
            for (int i = 0; i < 10; ++i)
                t[size_t('0' + i)] = static_cast<signed char>(i);
            for (int i = 0; i < 6; ++i)
                t[size_t('A' + i)] = t[size_t('a' + i)] = static_cast<signed char>(10 + i);
            return t;
        }();
        return kTable[c];
    }

    // The code point at byte i and its length in bytes.
    char32_t at(qsizetype i, int *length) const
    {
        const auto *b = reinterpret_cast<const unsigned char *>(s.data() + i);
        if (b[0] < 0x80) {
            *length = 1;
            return b[0];
        }
        const int n = utf8SequenceLength(b, s.size() - i);
        if (n == 0) {
            noteInvalid();
            *length = 1;
            return 0xFFFD;
        }
        *length = n;
        // The lead byte keeps 5, 4 or 3 bits for sequences of 2, 3 or 4 bytes, then each
        // continuation adds 6. For example, C3 A9 gives (0x03 << 6) | 0x29 = U+00E9.
        char32_t c = n == 2 ? b[0] & 0x1F : n == 3 ? b[0] & 0x0F : b[0] & 0x07;
        for (int k = 1; k < n; ++k)
            c = c << 6 | (b[k] & 0x3F);
        return c;
    }
    char32_t cur() const
    {
        int length = 0;
        return at(p, &length);
    }

    void skipSpace()
    {
        while (p < s.size()) {
            int length = 0;
            const char32_t c = at(p, &length);
            if (!QChar::isSpace(c) && c != u'\r')
                break;
            if (c == u'\n')
                ++line;
            p += length;
        }
    }

    // Joins adjacent quoted and #n pieces into one string, so 'a'#10'b' reads as "a\nb". A quoted
    // piece may not cross a line end.
    Token stringToken(Token &t)
    {
        t.kind = Tok::String;
        for (;;) {
            if (p < s.size() && s[p] == '\'') {
                ++p;
                for (;;) {
                    const qsizetype start = p;
                    while (p < s.size() && s[p] != '\'' && s[p] != '\n')
                        ++p;
                    // fromUtf8 below bypasses `at`, so invalid bytes are noted separately.
                    checkUtf8(start, p);
                    t.str += QString::fromUtf8(s.sliced(start, p - start));
                    if (p >= s.size() || s[p] == '\n')
                        fail(line, QStringLiteral("unterminated text"));
                    if (p + 1 < s.size() && s[p + 1] == '\'') {
                        t.str += u'\'';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
            } else if (p < s.size() && s[p] == '#') {
                ++p;
                const qsizetype start = p;
                // "#" with no digits fails in toUInt and is reported. Codes above 0xFFFF are
                // rejected because each code becomes one QChar.
                while (p < s.size() && QChar::isDigit(cur())) {
                    int length = 0;
                    at(p, &length);
                    p += length;
                }
                bool ok = false;
                const uint code = QString::fromUtf8(s.sliced(start, p - start)).toUInt(&ok);
                if (!ok || code > 0xFFFF)
                    fail(line, QStringLiteral("bad character code"));
                t.str += QChar(char16_t(code));
            } else {
                // 'abc' + 'def' continues a text over lines.
                const qsizetype save = p;
                const int saveLine = line;
                skipSpace();
                if (p < s.size() && s[p] == '+') {
                    ++p;
                    skipSpace();
                    if (p < s.size() && (s[p] == '\'' || s[p] == '#'))
                        continue;
                }
                p = save;
                line = saveLine;
                return t;
            }
        }
    }

    // Digits, '.', 'e'/'E', and a sign right after an e make up the number, and any non-digit
    // among them makes it a float. A trailing S, C, D or F (either case) also makes a float,
    // unless a letter, digit or underscore follows. So "12S" is a single float, while "12Sx" is
    // the integer 12 followed by the identifier "Sx".
    Token numberToken(Token &t)
    {
        const qsizetype start = p;
        if (s[p] == '-' || s[p] == '+')
            ++p;
        bool isFloat = false;
        while (p < s.size()) {
            int length = 0;
            const char32_t c = at(p, &length);
            const bool sign = (c == u'-' || c == u'+') && (s[p - 1] == 'e' || s[p - 1] == 'E');
            if (!(QChar::isDigit(c) || c == u'.' || c == u'e' || c == u'E' || sign))
                break;
            if (!QChar::isDigit(c))
                isFloat = true;
            p += length;
        }
        const QString digits = QString::fromUtf8(s.sliced(start, p - start));
        if (p < s.size()) {
            const char upper = char(std::toupper(uchar(s[p])));
            int length = 0;
            const bool followed = p + 1 < s.size() && (QChar::isLetterOrNumber(at(p + 1, &length)) || s[p + 1] == '_');
            // strchr finds the terminating NUL when `upper` is 0, hence the extra check.
            if (std::strchr("SCDF", upper) && upper && !followed) {
                t.suffix = QChar::fromLatin1(upper);
                isFloat = true;
                ++p;
            }
        }
        bool ok = false;
        if (isFloat) {
            t.kind = Tok::Float;
            t.f = digits.toDouble(&ok);
        } else {
            t.kind = Tok::Integer;
            t.i = digits.toLongLong(&ok);
        }
        // Malformed digits such as "1.2.3", or an integer out of 64-bit range, fail with the text
        // shown.
        if (!ok)
            fail(line, QStringLiteral("bad number %1").arg(digits));
        return t;
    }

    void noteInvalid() const
    {
        if (m_replacedInvalid)
            *m_replacedInvalid = true;
    }
    // For bytes decoded without going through `at`: every byte of the text goes through one or the other.
    void checkUtf8(qsizetype from, qsizetype to)
    {
        const auto *b = reinterpret_cast<const unsigned char *>(s.data());
        for (qsizetype i = from; i < to;) {
            const int n = b[i] < 0x80 ? 1 : utf8SequenceLength(b + i, to - i);
            if (n == 0)
                return noteInvalid();
            i += n;
        }
    }

    QByteArrayView s;
    qsizetype p = 0;
    int line = 1;
    bool *m_replacedInvalid;
};

// Recursive-descent parser with one token of lookahead in `tok`. It writes through `w` into `out`.
class TextReader {
public:
    // `out` is declared before `w`, so it exists when `w` is bound to it. advance() primes the
    // first token.
    TextReader(QByteArrayView utf8, const std::function<void(qsizetype)> &consumed, bool *replacedInvalid = nullptr)
        : lex(utf8, replacedInvalid), w(out), m_consumed(consumed)
    {
        advance();
    }

    QByteArray run()
    {
        // Exactly one object after the signature; any token left over is an error.
        out.append(kStreamSignature, 4);
        readObject(0);
        if (tok.kind != Tok::End)
            lex.fail(tok.line, QStringLiteral("text after the last \"end\""));
        return out;
    }

    QByteArray runList()
    {
        // Empty text is rejected. Each object gets its own signature and a zero byte ends the
        // list, matching TextWriter::runList.
        if (tok.kind == Tok::End)
            lex.fail(tok.line, QStringLiteral("\"object\" expected"));
        while (tok.kind != Tok::End) {
            out.append(kStreamSignature, 4);
            readObject(0);
        }
        out.append('\0');
        return out;
    }

private:
    void advance()
    {
        tok = lex.next();
        // Between tokens nothing before the lexer's position is read again.
        if (m_consumed && lex.pos() - m_reported >= kConsumedStep) {
            m_reported = lex.pos();
            m_consumed(m_reported);
        }
    }
    bool isSymbol(const char *sym) const { return tok.kind == Tok::Symbol && tok.text == QLatin1String(sym); }
    bool isWord(const char *word) const
    {
        // Keywords and True/False/nil are matched without letter case; symbols are matched
        // exactly.
        return tok.kind == Tok::Ident && tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    void expectSymbol(const char *sym)
    {
        if (!isSymbol(sym))
            lex.fail(tok.line, QStringLiteral("\"%1\" expected").arg(QLatin1String(sym)));
        advance();
    }
    QString expectIdent()
    {
        if (tok.kind != Tok::Ident)
            lex.fail(tok.line, QStringLiteral("name expected"));
        QString s = tok.text;
        advance();
        return s;
    }

    // "name: Class" or a bare "Class" (empty name), then an optional "[n]" position. The flag
    // prefix byte is written only when some flag is set, so "inherited F: C [2]" gives 0xF3
    // followed by the integer 2.
    void readObject(int depth)
    {
        if (depth > ValueReader::kMaxDepth)
            lex.fail(tok.line, QStringLiteral("objects nested too deeply"));
        quint8 flags = 0;
        if (isWord("inherited"))
            flags |= 1;
        else if (isWord("inline"))
            flags |= 4;
        else if (!isWord("object"))
            lex.fail(tok.line, QStringLiteral("\"object\" expected"));
        advance();
        QString name = expectIdent();
        QString cls;
        if (isSymbol(":")) {
            advance();
            cls = expectIdent();
        } else {
            cls = name;
            name.clear();
        }
        std::optional<std::int64_t> position;
        if (isSymbol("[")) {
            advance();
            if (tok.kind != Tok::Integer)
                lex.fail(tok.line, QStringLiteral("child position expected"));
            position = tok.i;
            advance();
            expectSymbol("]");
            flags |= 2;
        }
        if (flags) {
            out.append(char(0xF0 | flags));
            if (position)
                w.writeInteger(*position);
        }
        w.writeShortString(cls.toUtf8());
        w.writeShortString(name.toUtf8());
        // Properties end where "end" or a keyword that starts a child object appears.
        while (!isWord("end") && !isWord("object") && !isWord("inherited") && !isWord("inline"))
            readProperty(depth);
        w.writeListEnd();
        while (!isWord("end"))
            readObject(depth + 1);
        advance();
        w.writeListEnd();
    }

    // End of text here means an object was never closed.
    void readProperty(int depth)
    {
        if (tok.kind == Tok::End)
            lex.fail(tok.line, QStringLiteral("\"end\" expected"));
        const QString name = expectIdent();
        expectSymbol("=");
        w.writeShortString(name.toUtf8());
        readValue(depth);
    }

    // Recursion depth is counted through lists and collection items, with the same limit as the
    // writer.
    void readValue(int depth)
    {
        if (depth > ValueReader::kMaxDepth)
            lex.fail(tok.line, QStringLiteral("values nested too deeply"));
        switch (tok.kind) {
        case Tok::End:
            lex.fail(tok.line, QStringLiteral("value expected"));
        case Tok::Integer:
            w.writeInteger(tok.i);
            advance();
            return;
        case Tok::Float:
            writeFloat(tok.f, tok.suffix);
            advance();
            return;
        case Tok::String:
            w.writeText(tok.str);
            advance();
            return;
        case Tok::Ident:
            // Bare NAN and INF become Extended values, as floatText writes them without a suffix.
            if (isWord("False"))
                w.writeBool(false);
            else if (isWord("True"))
                w.writeBool(true);
            else if (isWord("nil"))
                w.writeType(ValueType::Nil);
            else if (isWord("NAN") || isWord("INF"))
                writeFloat(isWord("NAN") ? std::nan("") : INFINITY, QChar());
            else
                w.writeIdent(tok.text);
            advance();
            return;
        case Tok::Symbol:
            break;
        }
        if (isSymbol("(")) {
            advance();
            w.writeType(ValueType::List);
            while (!isSymbol(")"))
                readValue(depth + 1);
            advance();
            w.writeListEnd();
        } else if (isSymbol("[")) {
            advance();
            w.writeType(ValueType::Set);
            while (!isSymbol("]")) {
                w.writeShortString(expectIdent().toUtf8());
                if (isSymbol(","))
                    advance();
                else if (!isSymbol("]"))
                    lex.fail(tok.line, QStringLiteral("\",\" or \"]\" expected"));
            }
            advance();
            w.writeShortString({});
        } else if (isSymbol("{")) {
            readBinary();
        } else if (isSymbol("<")) {
            advance();
            w.writeType(ValueType::Collection);
            while (!isSymbol(">")) {
                if (!isWord("item"))
                    lex.fail(tok.line, QStringLiteral("\"item\" expected"));
                advance();
                // The optional index is written before the item's list; TextWriter recognises it
                // by peeking an integer type.
                if (isSymbol("[")) {
                    advance();
                    if (tok.kind != Tok::Integer)
                        lex.fail(tok.line, QStringLiteral("item index expected"));
                    w.writeInteger(tok.i);
                    advance();
                    expectSymbol("]");
                }
                w.writeType(ValueType::List);
                while (!isWord("end"))
                    readProperty(depth + 1);
                advance();
                w.writeListEnd();
            }
            advance();
            w.writeListEnd();
        } else {
            lex.fail(tok.line, QStringLiteral("value expected, found \"%1\"").arg(tok.text));
        }
    }

    // The digits are decoded straight into the stream, its length filled in afterwards.
    void readBinary()
    {
        // When `tok` is '{', the lexer has read nothing beyond it, so hexUntil starts right at the
        // first digit. The length slot is written as 0 and patched little-endian once the bytes
        // are in place, so "{0A0B}" ends up with length 2.
        const int line = tok.line;
        w.writeType(ValueType::Binary);
        const qsizetype lengthAt = out.size();
        w.writeUInt32(0);
        lex.hexUntil('}', out, line);
        const qsizetype length = out.size() - lengthAt - 4;
        if (length > qsizetype(UINT32_MAX))
            lex.fail(line, QStringLiteral("binary value too long"));
        qToLittleEndian<quint32>(quint32(length), out.data() + lengthAt);
        // hexUntil consumed the '}', so this reads the token after the binary value.
        advance();
    }

    // The suffix chooses the stored type. Currency is scaled by 10000 and rounded, so "1.5C" is
    // stored as 15000.
    void writeFloat(double v, QChar suffix)
    {
        if (suffix == u'S')
            w.writeSingle(float(v));
        else if (suffix == u'C')
            w.writeCurrency(std::llround(v * 10000.0));
        else if (suffix == u'D')
            w.writeDate(v);
        else if (suffix == u'F')
            w.writeDouble(v);
        else
            w.writeExtended(v);
    }

    static constexpr qsizetype kConsumedStep = 4 << 20;

    Lexer lex;
    Token tok;
    QByteArray out;
    ValueWriter w;
    // A reference to the caller's function: TextReader lives only within one call, and the `{}`
    // arguments at 1005 and 1029 live until the end of those full expressions.
    const std::function<void(qsizetype)> &m_consumed;
    qsizetype m_reported = 0;
};

} // namespace

// The sink receives the text in pieces as they fill; nothing is kept after the call.
void writeStreamText(QByteArrayView stream, const TextSink &sink)
{
    TextWriter(stream, sink).run();
}

// The pieces are gathered as bytes and decoded to UTF-16 only once at the end.
QString streamToText(const QByteArray &stream)
{
    QByteArray text;
    writeStreamText(stream, [&](QByteArrayView piece) { text += piece; });
    return QString::fromUtf8(text);
}

QByteArray utf8TextToStream(QByteArrayView utf8)
{
    return TextReader(utf8, {}).run();
}

QByteArray utf8TextToStream(QByteArrayView utf8, const std::function<void(qsizetype)> &consumed, bool *replacedInvalid)
{
    // Cleared first because the lexer only ever sets the flag.
    if (replacedInvalid)
        *replacedInvalid = false;
    return TextReader(utf8, consumed, replacedInvalid).run();
}

// Same as the UTF-8 entry point, after one conversion of the whole text.
QByteArray textToStream(const QString &text)
{
    return utf8TextToStream(text.toUtf8());
}

// Collects the text of a signature-prefixed list ended by a zero byte.
QString streamListToText(const QByteArray &list)
{
    QByteArray text;
    TextWriter(list, [&](QByteArrayView piece) { text += piece; }).runList();
    return QString::fromUtf8(text);
}

QByteArray textToStreamList(const QString &text)
{
    return TextReader(text.toUtf8(), {}).runList();
}

} // namespace vorn
