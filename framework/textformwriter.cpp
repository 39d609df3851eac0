/*
 * Turns a binary component stream into its textual form in one pass. TextWriter reads values
 * through a ValueReader and appends their UTF-8 text to out, which flush hands to the sink once it
 * holds about kSinkChunk bytes and then reuses; that check is made at each line end in lineDone
 * and between batches of hex lines. writeObject, writeProperty and writeValue recurse along the
 * stream's nesting and print the forms the text reader parses: suffixed floats, quoted texts with
 * "#" codes and keywords for flags. Errors come from the ValueReader's fail or an Error for a
 * missing signature.
 */
#include "framework/textform.h"

#include "framework/valuecodec.h"

#include <QStringBuilder>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vorn {

namespace {

// Printable characters go inside quotes with each quote doubled; control characters and lone
// surrogates go outside as "#" codes, closing and reopening quotes around them. "a", a line feed,
// "b" becomes 'a'#10'b', and "it's" becomes 'it''s'; the empty text needs '' because no run is
// ever opened.
QString quoteText(const QString &s)
{
    if (s.isEmpty())
        return QStringLiteral("''");
    QString out;
    bool inQuote = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // A surrogate without its partner has no UTF-8 form: write it as a code so the text reads back.
        const bool paired = (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ||
                            (c.isLowSurrogate() && i > 0 && s[i - 1].isHighSurrogate());
        if (c.unicode() < 32 || (c.isSurrogate() && !paired)) {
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
    // NAN, INF and -INF are the words the reader and lexer take back for these values.
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    char buf[64];
    // to_chars without a format gives the shortest digits that read back to the same value; the
    // float overload is used for singles, so a single 0.1 prints as 0.1 rather than its double
    // expansion.
    const auto res = single ? std::to_chars(buf, buf + sizeof buf, float(v)) : std::to_chars(buf, buf + sizeof buf, v);
    QString s = QString::fromLatin1(buf, res.ptr - buf);
    // Adds ".0" where the digits alone would lex as an integer: 1.0 prints as "1" and becomes
    // "1.0", while "1e+20" already has an exponent, which numberToken also reads as a float.
    if (!s.contains(u'.') && !s.contains(u'e'))
        s += QStringLiteral(".0");
    return s;
}

// Bytes of output gathered before they go to the sink: a dump never holds more of its text than this.
constexpr qsizetype kSinkChunk = 1 << 20;

class TextWriter {
public:
    TextWriter(QByteArrayView stream, const TextSink &sink) : r(stream.data(), stream.size()), m_sink(sink)
    {
        // Text runs a few times longer than its stream; a small dump should not pay for a full chunk.
        out.reserve(std::min<qsizetype>(kSinkChunk, 4 * stream.size()) + 4096);
    }

    void run()
    {
        // The signature must come first, and the root's blocks must use up every remaining byte.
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
        // A zero byte where a signature would start ends the list; it is read and nothing may
        // follow it.
        while (r.peekByte() != 0) {
            if (r.left() < 4 || std::memcmp(r.take(4), kStreamSignature, 4) != 0)
                throw Error(QStringLiteral("not a component stream (the \"TPF0\" signature is missing)"));
            writeObject(0);
        }
        r.readByte();
        if (!r.atEnd())
            r.fail(QStringLiteral("unexpected bytes after the last component"));
        flush();
    }

private:
    void flush()
    {
        // An empty buffer is not passed on, so the sink never receives an empty piece.
        if (!out.isEmpty())
            m_sink(out);
        out.truncate(0); // keeps the buffer
    }
    void lineDone()
    {
        // The buffer is checked only after a whole line, so it can pass kSinkChunk by up to one
        // line before it goes out.
        out += '\n';
        if (out.size() >= kSinkChunk)
            flush();
    }
    void indent(int level) { out.append(qsizetype(level) * 2, ' '); }
    void text(const QString &s) { out += s.toUtf8(); }
    void utf8(const QByteArray &s) { out += s; }

    void writeObject(int level)
    {
        if (level > ValueReader::kMaxDepth)
            r.fail(QStringLiteral("components nested too deeply"));
        const char *keyword = "object";
        QByteArray position;
        // A byte with high nibble 0xF0 carries flags: 1 prints inherited, 4 inline (winning when
        // both are set), and 2 a child position read as an integer of any width and printed in
        // brackets after the class, so 0xF6 with position 2 prints "inline Name: Class [2]".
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
        // The class comes before the name in the stream; an empty name is left out of the text,
        // and the reader then takes the single word as the class.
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
        // Properties end at one zero byte and children at another; each zero is consumed before
        // what follows.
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
        // Only names with a byte at or above 0x80 pay for the round trip through QString; ASCII
        // names come back untouched.
        for (char c : bytes)
            if (c & 0x80)
                return QString::fromUtf8(bytes).toUtf8();
        return bytes;
    }

    void writeProperty(int level)
    {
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
            // Entries 2v and 2v+1 hold the uppercase digits of v: for 0xAB they are 'A' and 'B'.
            const char hex[] = "0123456789ABCDEF";
            std::array<char, 512> pairs;
            for (int v = 0; v < 256; ++v) {
                pairs[size_t(2 * v)] = hex[v >> 4];
                pairs[size_t(2 * v + 1)] = hex[v & 15];
            }
            return pairs;
        }();
        constexpr qsizetype kLineBytes = 32;
        // A full line is a newline, the indent one level deeper than the property, and 64 digits;
        // at level 1 that is 1 + 4 + 64 = 69 bytes, and a batch is 1048576 / 69 = 15196 lines.
        const qsizetype indentWidth = qsizetype(level + 1) * 2;
        const qsizetype lineWidth = 1 + indentWidth + 2 * kLineBytes; // '\n', indent, digits
        const qsizetype batch = std::max<qsizetype>(1, kSinkChunk / lineWidth);
        out += '{';
        const auto *b = reinterpret_cast<const unsigned char *>(bytes.data());
        for (qsizetype i = 0; i < bytes.size();) {
            // The batch is cut to the lines left, rounding up: 100 bytes left make 4 lines, the
            // last holding 4 bytes.
            const qsizetype lines = std::min(batch, (bytes.size() - i + kLineBytes - 1) / kLineBytes);
            const qsizetype at = out.size();
            // Room for the whole batch is made once and filled through a raw pointer; what a short
            // last line leaves unused is cut off below.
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
            // Flushing between batches keeps the buffer near the chunk size however large the
            // value, even in the middle of a text line.
            if (out.size() >= kSinkChunk)
                flush();
        }
        // An empty value prints as "{}"; the brace follows the last digits directly, and the
        // reader's hexUntil skips the newlines and spaces between digits.
        out += '}';
    }

    void writeValue(int level, int depth)
    {
        // Bounds recursion into nested lists the same way the reader bounds nested values.
        if (depth > ValueReader::kMaxDepth)
            r.fail(QStringLiteral("values nested too deeply"));
        const ValueType t = r.readType();
        switch (t) {
        // The zero type byte closes lists; met here, it means a value is missing.
        case ValueType::Null:
            r.fail(QStringLiteral("end of list where a value belongs"));
        case ValueType::List:
            // Each element goes on its own line one level deeper, with ")" right after the last
            // one: a list of 1 and 2 in a property at level 1 prints "(" and then lines "    1"
            // and "    2)".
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
        // Each float type prints the suffix letter that the reader's writeFloat maps back to the
        // same type; extended values print none.
        case ValueType::Extended:
            text(floatText(r.readFloatPayload(t)));
            return;
        case ValueType::Single:
            // A single is shortened at its own precision, so its digits are the shortest that read
            // back to the same single.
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
        // All four text types print the same quoted form; which type comes back is left to the
        // writer's text encoding rule.
        case ValueType::String:
        case ValueType::LString:
        case ValueType::WString:
        case ValueType::Utf8String:
            text(quoteText(r.readTextPayload(t)));
            return;
        case ValueType::Ident:
            // Identifiers print bare, since the reader takes any word other than True, False, nil,
            // NAN and INF for one.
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
        case ValueType::Set: {
            out += '[';
            bool first = true;
            // Elements run until an empty short string and print comma-separated in brackets, "[a,
            // b]", or "[]" for an empty set.
            for (QByteArray e = r.readShortString(); !e.isEmpty(); e = r.readShortString()) {
                if (!first)
                    out += ", ";
                utf8(validUtf8(e));
                first = false;
            }
            out += ']';
            return;
        }
        case ValueType::Collection:
            out += '<';
            while (r.peekByte() != 0) {
                lineDone();
                indent(level + 1);
                out += "item";
                // An item index is printed only when the next type byte is an integer type; each
                // item must then open a list, whose properties print two levels deeper, ended by
                // "end" one level deeper.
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
            // The closing ">" follows the last item's "end" on the same line.
            out += '>';
            return;
        }
    }

    ValueReader r;
    const TextSink &m_sink;
    QByteArray out;
};

} // namespace

void writeStreamText(QByteArrayView stream, const TextSink &sink)
{
    TextWriter(stream, sink).run();
}

QString streamToText(const QByteArray &stream)
{
    QByteArray text;
    // Collects every piece and converts to UTF-16 once at the end.
    writeStreamText(stream, [&](QByteArrayView piece) { text += piece; });
    return QString::fromUtf8(text);
}

QString streamListToText(const QByteArray &list)
{
    QByteArray text;
    TextWriter(list, [&](QByteArrayView piece) { text += piece; }).runList();
    return QString::fromUtf8(text);
}

} // namespace vorn
