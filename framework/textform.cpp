#include "framework/textform.h"

#include "framework/valuecodec.h"

#include <QStringBuilder>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vorn {

namespace {

// ---------------------------------------------------------------- binary to text

QString quoteText(const QString &s)
{
    if (s.isEmpty())
        return QStringLiteral("''");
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
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    char buf[64];
    const auto res = single ? std::to_chars(buf, buf + sizeof buf, float(v)) : std::to_chars(buf, buf + sizeof buf, v);
    QString s = QString::fromLatin1(buf, res.ptr - buf);
    if (!s.contains(u'.') && !s.contains(u'e'))
        s += QStringLiteral(".0");
    return s;
}

class TextWriter {
public:
    explicit TextWriter(const QByteArray &stream) : r(stream) {}

    QString run()
    {
        if (r.left() < 4 || std::memcmp(r.take(4), kStreamSignature, 4) != 0)
            throw Error(QStringLiteral("not a component stream (the \"TPF0\" signature is missing)"));
        writeObject(0);
        if (!r.atEnd())
            r.fail(QStringLiteral("unexpected bytes after the root component"));
        return out;
    }

    // Several components, each behind its signature, ended by a zero byte: their blocks one after another.
    QString runList()
    {
        while (r.peekByte() != 0) {
            if (r.left() < 4 || std::memcmp(r.take(4), kStreamSignature, 4) != 0)
                throw Error(QStringLiteral("not a component stream (the \"TPF0\" signature is missing)"));
            writeObject(0);
        }
        r.readByte();
        if (!r.atEnd())
            r.fail(QStringLiteral("unexpected bytes after the last component"));
        return out;
    }

private:
    void indent(int level) { out += QString(level * 2, u' '); }

    void writeObject(int level)
    {
        if (level > ValueReader::kMaxDepth)
            r.fail(QStringLiteral("components nested too deeply"));
        QString keyword = QStringLiteral("object");
        QString position;
        if ((r.peekByte() & 0xF0) == 0xF0) {
            const quint8 flags = r.readByte() & 0x0F;
            if (flags & 1)
                keyword = QStringLiteral("inherited");
            if (flags & 4)
                keyword = QStringLiteral("inline");
            if (flags & 2) {
                const ValueType t = r.readType();
                position = QStringLiteral(" [%1]").arg(r.readIntPayload(t));
            }
        }
        const QString cls = QString::fromUtf8(r.readShortString());
        const QString name = QString::fromUtf8(r.readShortString());
        indent(level);
        out += keyword + u' ' + (name.isEmpty() ? cls : name + QStringLiteral(": ") + cls) + position + u'\n';
        while (r.peekByte() != 0)
            writeProperty(level + 1);
        r.readByte();
        while (r.peekByte() != 0)
            writeObject(level + 1);
        r.readByte();
        indent(level);
        out += QStringLiteral("end\n");
    }

    void writeProperty(int level)
    {
        indent(level);
        out += QString::fromUtf8(r.readShortString()) + QStringLiteral(" = ");
        writeValue(level, 0);
        out += u'\n';
    }

    void writeValue(int level, int depth)
    {
        if (depth > ValueReader::kMaxDepth)
            r.fail(QStringLiteral("values nested too deeply"));
        const ValueType t = r.readType();
        switch (t) {
        case ValueType::Null:
            r.fail(QStringLiteral("end of list where a value belongs"));
        case ValueType::List:
            out += u'(';
            while (r.peekByte() != 0) {
                out += u'\n';
                indent(level + 1);
                writeValue(level + 1, depth + 1);
            }
            r.readByte();
            out += u')';
            return;
        case ValueType::Int8:
        case ValueType::Int16:
        case ValueType::Int32:
        case ValueType::Int64:
            out += QString::number(r.readIntPayload(t));
            return;
        case ValueType::Extended:
            out += floatText(r.readFloatPayload(t));
            return;
        case ValueType::Single:
            out += floatText(r.readFloatPayload(t), true) + u'S';
            return;
        case ValueType::Currency:
            out += floatText(r.readFloatPayload(t)) + u'C';
            return;
        case ValueType::Date:
            out += floatText(r.readFloatPayload(t)) + u'D';
            return;
        case ValueType::Double:
            out += floatText(r.readFloatPayload(t)) + u'F';
            return;
        case ValueType::String:
        case ValueType::LString:
        case ValueType::WString:
        case ValueType::Utf8String:
            out += quoteText(r.readTextPayload(t));
            return;
        case ValueType::Ident:
            out += QString::fromUtf8(r.readShortString());
            return;
        case ValueType::False:
            out += QStringLiteral("False");
            return;
        case ValueType::True:
            out += QStringLiteral("True");
            return;
        case ValueType::Nil:
            out += QStringLiteral("nil");
            return;
        case ValueType::Binary: {
            const QByteArray bytes = r.readBinaryPayload();
            out += u'{';
            for (qsizetype i = 0; i < bytes.size(); i += 32) {
                out += u'\n';
                indent(level + 1);
                out += QString::fromLatin1(bytes.mid(i, 32).toHex().toUpper());
            }
            out += u'}';
            return;
        }
        case ValueType::Set: {
            out += u'[';
            bool first = true;
            for (QByteArray e = r.readShortString(); !e.isEmpty(); e = r.readShortString()) {
                if (!first)
                    out += QStringLiteral(", ");
                out += QString::fromUtf8(e);
                first = false;
            }
            out += u']';
            return;
        }
        case ValueType::Collection:
            out += u'<';
            while (r.peekByte() != 0) {
                out += u'\n';
                indent(level + 1);
                out += QStringLiteral("item");
                if (ValueReader::isIntType(r.peekType())) {
                    const ValueType it = r.readType();
                    out += QStringLiteral(" [%1]").arg(r.readIntPayload(it));
                }
                if (r.readType() != ValueType::List)
                    r.fail(QStringLiteral("collection item expected"));
                out += u'\n';
                while (r.peekByte() != 0)
                    writeProperty(level + 2);
                r.readByte();
                indent(level + 1);
                out += QStringLiteral("end");
            }
            r.readByte();
            out += u'>';
            return;
        }
    }

    ValueReader r;
    QString out;
};

// ---------------------------------------------------------------- text to binary

enum class Tok { End, Ident, Integer, Float, String, Symbol };

struct Token {
    Tok kind = Tok::End;
    QString text;       // identifier, symbol, or the float's digits
    QString str;        // decoded string
    std::int64_t i = 0; // integer
    double f = 0;
    QChar suffix;       // float type suffix
    int line = 1;
};

class Lexer {
public:
    explicit Lexer(const QString &text) : s(text) {}

    Token next()
    {
        skipSpace();
        Token t;
        t.line = line;
        if (p >= s.size())
            return t;
        const QChar c = s[p];
        if (c.isLetter() || c == u'_') {
            const qsizetype start = p;
            while (p < s.size() && (s[p].isLetterOrNumber() || s[p] == u'_' || s[p] == u'.'))
                ++p;
            t.kind = Tok::Ident;
            t.text = s.mid(start, p - start);
            return t;
        }
        if (c == u'\'' || c == u'#')
            return stringToken(t);
        if (c.isDigit() || ((c == u'-' || c == u'+') && p + 1 < s.size() && s[p + 1].isDigit()))
            return numberToken(t);
        if (c == u'-' && s.mid(p, 4) == QLatin1String("-INF")) {
            p += 4;
            t.kind = Tok::Float;
            t.f = -INFINITY;
            return t;
        }
        ++p;
        t.kind = Tok::Symbol;
        t.text = c;
        return t;
    }

    // The raw characters up to `end` (consumed, not returned); for the hex digits of binary values.
    QString rawUntil(QChar end)
    {
        const qsizetype start = p;
        while (p < s.size() && s[p] != end) {
            if (s[p] == u'\n')
                ++line;
            ++p;
        }
        if (p >= s.size())
            fail(line, QStringLiteral("\"%1\" expected").arg(end));
        return s.mid(start, p++ - start);
    }

    [[noreturn]] void fail(int atLine, const QString &what) const
    {
        throw Error(QStringLiteral("line %1: %2").arg(atLine).arg(what));
    }

private:
    void skipSpace()
    {
        while (p < s.size() && (s[p].isSpace() || s[p] == u'\r')) {
            if (s[p] == u'\n')
                ++line;
            ++p;
        }
    }

    Token stringToken(Token &t)
    {
        t.kind = Tok::String;
        for (;;) {
            if (p < s.size() && s[p] == u'\'') {
                ++p;
                for (;;) {
                    if (p >= s.size() || s[p] == u'\n')
                        fail(line, QStringLiteral("unterminated text"));
                    if (s[p] == u'\'') {
                        if (p + 1 < s.size() && s[p + 1] == u'\'') {
                            t.str += u'\'';
                            p += 2;
                            continue;
                        }
                        ++p;
                        break;
                    }
                    t.str += s[p++];
                }
            } else if (p < s.size() && s[p] == u'#') {
                ++p;
                const qsizetype start = p;
                while (p < s.size() && s[p].isDigit())
                    ++p;
                bool ok = false;
                const uint code = s.mid(start, p - start).toUInt(&ok);
                if (!ok || code > 0xFFFF)
                    fail(line, QStringLiteral("bad character code"));
                t.str += QChar(char16_t(code));
            } else {
                // 'abc' + 'def' continues a text over lines.
                const qsizetype save = p;
                const int saveLine = line;
                skipSpace();
                if (p < s.size() && s[p] == u'+') {
                    ++p;
                    skipSpace();
                    if (p < s.size() && (s[p] == u'\'' || s[p] == u'#'))
                        continue;
                }
                p = save;
                line = saveLine;
                return t;
            }
        }
    }

    Token numberToken(Token &t)
    {
        const qsizetype start = p;
        if (s[p] == u'-' || s[p] == u'+')
            ++p;
        bool isFloat = false;
        while (p < s.size() && (s[p].isDigit() || s[p] == u'.' || s[p] == u'e' || s[p] == u'E' ||
                                ((s[p] == u'-' || s[p] == u'+') && (s[p - 1] == u'e' || s[p - 1] == u'E')))) {
            if (!s[p].isDigit())
                isFloat = true;
            ++p;
        }
        const QString digits = s.mid(start, p - start);
        if (p < s.size() && QStringLiteral("SCDF").contains(s[p].toUpper()) &&
            !(p + 1 < s.size() && (s[p + 1].isLetterOrNumber() || s[p + 1] == u'_'))) {
            t.suffix = s[p].toUpper();
            isFloat = true;
            ++p;
        }
        bool ok = false;
        if (isFloat) {
            t.kind = Tok::Float;
            t.f = digits.toDouble(&ok);
        } else {
            t.kind = Tok::Integer;
            t.i = digits.toLongLong(&ok);
        }
        if (!ok)
            fail(line, QStringLiteral("bad number %1").arg(digits));
        return t;
    }

    const QString &s;
    qsizetype p = 0;
    int line = 1;
};

class TextReader {
public:
    explicit TextReader(const QString &text) : lex(text), w(out) { advance(); }

    QByteArray run()
    {
        out.append(kStreamSignature, 4);
        readObject(0);
        if (tok.kind != Tok::End)
            lex.fail(tok.line, QStringLiteral("text after the last \"end\""));
        return out;
    }

    QByteArray runList()
    {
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
    void advance() { tok = lex.next(); }
    bool isSymbol(const char *sym) const { return tok.kind == Tok::Symbol && tok.text == QLatin1String(sym); }
    bool isWord(const char *word) const
    {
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
        while (!isWord("end") && !isWord("object") && !isWord("inherited") && !isWord("inline"))
            readProperty(depth);
        w.writeListEnd();
        while (!isWord("end"))
            readObject(depth + 1);
        advance();
        w.writeListEnd();
    }

    void readProperty(int depth)
    {
        if (tok.kind == Tok::End)
            lex.fail(tok.line, QStringLiteral("\"end\" expected"));
        const QString name = expectIdent();
        expectSymbol("=");
        w.writeShortString(name.toUtf8());
        readValue(depth);
    }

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

    void readBinary()
    {
        const int line = tok.line;
        QByteArray hex;
        for (QChar ch : lex.rawUntil(u'}')) {
            if (ch.isSpace())
                continue;
            if (!std::isxdigit(ch.unicode() < 128 ? int(ch.unicode()) : 0))
                lex.fail(line, QStringLiteral("hex digits expected"));
            hex += char(ch.unicode());
        }
        if (hex.size() % 2)
            lex.fail(line, QStringLiteral("odd number of hex digits"));
        w.writeBinary(QByteArray::fromHex(hex));
        advance();
    }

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

    Lexer lex;
    Token tok;
    QByteArray out;
    ValueWriter w;
};

} // namespace

QString streamToText(const QByteArray &stream) { return TextWriter(stream).run(); }

QByteArray textToStream(const QString &text) { return TextReader(text).run(); }

QString streamListToText(const QByteArray &list) { return TextWriter(list).runList(); }

QByteArray textToStreamList(const QString &text) { return TextReader(text).runList(); }

} // namespace vorn
