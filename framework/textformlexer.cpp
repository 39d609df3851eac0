/*
 * Splits UTF-8 text into tokens for the text reader, one next call at a time, keeping the byte
 * position p and the line number in step. Code points are decoded in place by at, which also
 * records bytes that are not valid UTF-8; spans copied without decoding go through checkUtf8
 * instead. Binary values bypass tokens: once the reader has taken a "{" symbol it calls hexUntil,
 * which decodes the digits from the same position straight into the output, and next then resumes
 * after the closing brace. Every error throws through fail with a line number.
 */
#include "framework/textformlexer.h"

#include "framework/error.h"
#include "framework/hugepages.h"
#include "framework/utf8.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstring>

namespace vorn::textform {

// Chooses the kind from the first code point: a letter or underscore starts an identifier that may
// go on with letters, digits, underscores and dots, so "Font.Name" is one token; a quote or "#"
// starts a text; a digit, or a sign directly before a digit, starts a number; "-INF" is the only
// signed float written as a word. Anything else is a one-code-point symbol. At the end of the text
// the token keeps kind End, with the current line.
Token Lexer::next()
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
    // The number test above may have left length holding the size of the next code point, so the
    // length of c is taken again before it is skipped.
    at(p, &length);
    p += length;
    t.kind = Tok::Symbol;
    t.text = QString::fromUcs4(&c, 1);
    return t;
}

void Lexer::hexUntil(char end, QByteArray &out, int startLine)
{
    const qsizetype start = out.size();
    // Each decoded byte needs at least two text bytes, so the rest of the text bounds the output:
    // with 10 bytes left after p, at most 5 bytes are added to what out already holds.
    const qsizetype most = start + (s.size() - p) / 2;
    // Only when out cannot already hold that bound is a new buffer taken from hugePageBuffer, with
    // the bytes already in the stream copied across.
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
            qsizetype i = p;
            for (; i + 1 < s.size(); i += 2) {
                // hexDigit gives -1 for a non-digit, so the OR of the two is negative exactly when
                // either is not a digit and the run stops there; an odd last digit, or one next to
                // a space, is left to the single-digit path below.
                const int first = hexDigit(text[i]), second = hexDigit(text[i + 1]);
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
        if (digit >= 0) {
            // A digit parted from its partner by spaces is held in high, so "A B" decodes to the
            // byte 0xAB; the pair path is not used again until that byte is complete.
            if (high < 0) {
                high = digit;
            } else {
                *d++ = char(high << 4 | digit);
                high = -1;
            }
            ++p;
            continue;
        }
        // A newline counts a line, any other space (including a multi-byte Unicode space, skipped
        // whole by its length from at) is passed over, and anything else fails at the line where
        // the value began.
        int length = 1;
        if (ch == '\n')
            ++line;
        else if (ch != ' ' && !QChar::isSpace(at(p, &length)))
            fail(startLine, QStringLiteral("hex digits expected"));
        p += length;
    }
    // Cuts out back to the bytes actually written, dropping the unused part of the bound.
    out.truncate(d - out.constData());
    // Running off the end of the text without meeting end fails at the current line; the closing
    // character itself is consumed by the final increment.
    if (p >= s.size())
        fail(line, QStringLiteral("\"%1\" expected").arg(QLatin1Char(end)));
    if (high >= 0)
        fail(startLine, QStringLiteral("odd number of hex digits"));
    ++p;
}

void Lexer::fail(int atLine, const QString &what) const
{
    throw Error(QStringLiteral("line %1: %2").arg(atLine).arg(what));
}

int Lexer::hexDigit(unsigned char c)
{
    // Built once at compile time: -1 for every byte value except 0-9, A-F and a-f, so
    // hexDigit('b') is 11 and hexDigit('g') is -1.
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

char32_t Lexer::at(qsizetype i, int *length) const
{
    const auto *b = reinterpret_cast<const unsigned char *>(s.data() + i);
    if (b[0] < 0x80) {
        *length = 1;
        return b[0];
    }
    // A result of 0 from utf8SequenceLength, given only the bytes left in the text, is taken as an
    // invalid sequence.
    const int n = utf8SequenceLength(b, s.size() - i);
    // An invalid byte reads as U+FFFD of length 1, so decoding resumes at the very next byte.
    if (n == 0) {
        noteInvalid();
        *length = 1;
        return 0xFFFD;
    }
    *length = n;
    // The lead byte keeps 5, 4 or 3 payload bits for sequences of 2, 3 or 4 bytes and each
    // continuation byte adds 6: C3 A9 gives 0x03 << 6 | 0x29 = 0xE9.
    char32_t c = n == 2 ? b[0] & 0x1F : n == 3 ? b[0] & 0x0F : b[0] & 0x07;
    for (int k = 1; k < n; ++k)
        c = c << 6 | (b[k] & 0x3F);
    return c;
}

char32_t Lexer::cur() const
{
    int length = 0;
    return at(p, &length);
}

// Lines are counted only at newlines, so a carriage return before a newline does not count a
// second line.
void Lexer::skipSpace()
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

// Gathers every piece of one text: quoted runs, "#" codes and further pieces joined by "+", so
// 'it''s'#10 + 'x' gives it's, a line feed and x. A quoted run may not cross a line end.
Token Lexer::stringToken(Token &t)
{
    t.kind = Tok::String;
    for (;;) {
        if (p < s.size() && s[p] == '\'') {
            ++p;
            for (;;) {
                const qsizetype start = p;
                while (p < s.size() && s[p] != '\'' && s[p] != '\n')
                    ++p;
                // These bytes are decoded by QString::fromUtf8 rather than at, so checkUtf8
                // records any invalid bytes among them.
                checkUtf8(start, p);
                t.str += QString::fromUtf8(s.sliced(start, p - start));
                if (p >= s.size() || s[p] == '\n')
                    fail(line, QStringLiteral("unterminated text"));
                // A doubled quote inside quotes is one literal quote, and scanning goes on within
                // the same run.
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
            while (p < s.size() && QChar::isDigit(cur())) {
                int length = 0;
                at(p, &length);
                p += length;
            }
            bool ok = false;
            // No digits at all, or a code above 0xFFFF, fails; the code becomes one UTF-16 unit,
            // so a lone surrogate written as #55296 reads back as itself.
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
            // Without a following piece, position and line go back to before the spaces and the
            // "+", so next reads them as ordinary tokens.
            p = save;
            line = saveLine;
            return t;
        }
    }
}

// Takes an optional sign, then digits, dots, exponent letters and a sign only right after e or E;
// any non-digit among them makes the number a float. A following S, C, D or F in either case, not
// itself followed by a letter, digit or underscore, is the type suffix and also makes a float:
// "12" is Integer 12, "3c" is Float 3 with suffix C, and "3Cx" leaves "Cx" to the next token.
Token Lexer::numberToken(Token &t)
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
        // strchr also matches the terminating zero of its string, so upper has to be nonzero as
        // well.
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
    // Shapes the loop accepts but Qt cannot parse, such as "1e" or "1.2.3", fail here, as does an
    // integer outside the 64-bit range.
    if (!ok)
        fail(line, QStringLiteral("bad number %1").arg(digits));
    return t;
}

void Lexer::noteInvalid() const
{
    // Only ever sets the flag; clearing it is left to the caller.
    if (m_replacedInvalid)
        *m_replacedInvalid = true;
}

void Lexer::checkUtf8(qsizetype from, qsizetype to)
{
    const auto *b = reinterpret_cast<const unsigned char *>(s.data());
    for (qsizetype i = from; i < to;) {
        // Stops at the first invalid sequence, since one is enough to set the flag.
        const int n = b[i] < 0x80 ? 1 : utf8SequenceLength(b + i, to - i);
        if (n == 0)
            return noteInvalid();
        i += n;
    }
}

} // namespace vorn::textform
