#pragma once
// The tokens of the textual form of a component stream, for the text reader (textformreader.cpp).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace vorn::textform {

enum class Tok { End, Ident, Integer, Float, String, Symbol };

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

    Token next();

    // Decodes the hex digits up to `end` into `out` (consumed with `end`); spaces between them are skipped.
    // The bytes go straight into `out`, which is grown once to what the rest of the text could hold (only
    // what is written is ever touched) and cut back afterwards.
    void hexUntil(char end, QByteArray &out, int startLine);

    [[noreturn]] void fail(int atLine, const QString &what) const;

    qsizetype pos() const { return p; }

private:
    static int hexDigit(unsigned char c);
    // The code point at byte i and its length in bytes.
    char32_t at(qsizetype i, int *length) const;
    char32_t cur() const;
    void skipSpace();
    Token stringToken(Token &t);
    Token numberToken(Token &t);
    void noteInvalid() const;
    // For bytes decoded without going through `at`: every byte of the text goes through one or the other.
    void checkUtf8(qsizetype from, qsizetype to);

    QByteArrayView s;
    qsizetype p = 0;
    int line = 1;
    bool *m_replacedInvalid;
};

} // namespace vorn::textform
