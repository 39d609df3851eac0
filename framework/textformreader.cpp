/*
 * Parses the textual form back into a binary component stream without building a tree. TextReader
 * keeps one token of lookahead in tok and writes each construct as soon as it is recognised,
 * through a ValueWriter over out. readObject, readProperty and readValue recurse along the nesting
 * of the text, with depth bounded by ValueReader's maximum, while binary values are decoded by the
 * lexer straight into out. Any syntax error throws from the lexer's fail with a line number, and
 * the consumed callback hears how far the lexer has read.
 */
#include "framework/textform.h"

#include "framework/textformlexer.h"
#include "framework/valuecodec.h"

#include <QtEndian>

#include <cmath>
#include <optional>

namespace vorn {

namespace {

using textform::Lexer;
using textform::Tok;
using textform::Token;

class TextReader {
public:
    TextReader(QByteArrayView utf8, const std::function<void(qsizetype)> &consumed, bool *replacedInvalid = nullptr)
        : lex(utf8, replacedInvalid), w(out), m_consumed(consumed)
    {
        // Reads the first token, so every method can look at tok before consuming it.
        advance();
    }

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
        // An empty text is refused, so the list holds at least one component before the zero byte
        // that ends it, as the writer's runList expects.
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
            // Reports at most once per kConsumedStep bytes, giving the position after the current
            // token; a text shorter than one step is never reported.
            m_reported = lex.pos();
            m_consumed(m_reported);
        }
    }
    bool isSymbol(const char *sym) const { return tok.kind == Tok::Symbol && tok.text == QLatin1String(sym); }
    bool isWord(const char *word) const
    {
        // Keywords and the words True, False, nil, NAN and INF match in any case.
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
        // Bounds the recursion by the same limit ValueReader uses for nested components.
        if (depth > ValueReader::kMaxDepth)
            lex.fail(tok.line, QStringLiteral("objects nested too deeply"));
        // Flag bits are inherited 1, a [position] 2 and inline 4; the byte 0xF0 | flags, then the
        // position as an integer, precedes the class name only when a bit is set. "inline Frame1:
        // TFrame1 [2]" writes 0xF6, the integer 2, then class and name.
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
        // Without a colon the single name is the class and the component name stays empty, the
        // form the writer prints for an unnamed component.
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
        // Properties run until a keyword that begins a child or ends the block; the first list end
        // closes the properties, the second the children.
        while (!isWord("end") && !isWord("object") && !isWord("inherited") && !isWord("inline"))
            readProperty(depth);
        w.writeListEnd();
        // An End token here makes readObject fail with "object expected".
        while (!isWord("end"))
            readObject(depth + 1);
        advance();
        w.writeListEnd();
    }

    void readProperty(int depth)
    {
        if (tok.kind == Tok::End)
            lex.fail(tok.line, QStringLiteral("\"end\" expected"));
        // Written name first, then the value, matching the writer's "Name = value" line.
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
            // fail does not return, so this case does not fall through into the integer case.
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
        // "( )" holds a list of values, "[ ]" a set of names separated by commas and ended in the
        // stream by an empty short string, "{ }" binary data, and "< >" a collection of items.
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
                // An item may carry an index in brackets, written as an integer before the item's
                // property list.
                if (isSymbol("[")) {
                    advance();
                    if (tok.kind != Tok::Integer)
                        lex.fail(tok.line, QStringLiteral("item index expected"));
                    w.writeInteger(tok.i);
                    advance();
                    expectSymbol("]");
                }
                w.writeType(ValueType::List);
                // Each item's properties run to its "end" and are closed by one list end; the list
                // end after ">" closes the collection.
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
        // tok is the "{" symbol, so the lexer stands right after it and hexUntil starts on the
        // first digit; advance comes only afterwards, or the digits would be read as tokens.
        const int line = tok.line;
        w.writeType(ValueType::Binary);
        // lengthAt marks the four placeholder bytes; the length is everything appended after them.
        const qsizetype lengthAt = out.size();
        w.writeUInt32(0);
        lex.hexUntil('}', out, line);
        const qsizetype length = out.size() - lengthAt - 4;
        if (length > qsizetype(UINT32_MAX))
            lex.fail(line, QStringLiteral("binary value too long"));
        // Patches the placeholder in place, little-endian: 300 bytes of data give 2C 01 00 00.
        qToLittleEndian<quint32>(quint32(length), out.data() + lengthAt);
        advance();
    }

    void writeFloat(double v, QChar suffix)
    {
        // Maps the lexer's suffix to the stream type: S single, C currency scaled by 10000 and
        // rounded (1.5C gives 15000), D date, F double, and no suffix extended.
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

    // 4 << 20 is 4 MiB of text between reports.
    static constexpr qsizetype kConsumedStep = 4 << 20;

    Lexer lex;
    Token tok;
    QByteArray out;
    ValueWriter w;
    const std::function<void(qsizetype)> &m_consumed;
    qsizetype m_reported = 0;
};

} // namespace

QByteArray utf8TextToStream(QByteArrayView utf8)
{
    // An empty function means no progress reports.
    return TextReader(utf8, {}).run();
}

QByteArray utf8TextToStream(QByteArrayView utf8, const std::function<void(qsizetype)> &consumed, bool *replacedInvalid)
{
    // The lexer only ever sets the flag, so it is cleared first and stays false unless a
    // replacement happens.
    if (replacedInvalid)
        *replacedInvalid = false;
    return TextReader(utf8, consumed, replacedInvalid).run();
}

QByteArray textToStream(const QString &text)
{
    // Goes through UTF-8 so that one lexer serves both forms; textToStreamList does the same for
    // lists.
    return utf8TextToStream(text.toUtf8());
}

QByteArray textToStreamList(const QString &text)
{
    return TextReader(text.toUtf8(), {}).runList();
}

} // namespace vorn
