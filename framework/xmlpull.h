#pragma once
// A pull parser for XML documents held in memory as UTF-8, for the object storage. It checks the document
// is well formed XML 1.0 (names, nesting, character references, encoding, characters XML cannot carry,
// duplicate attributes) in time linear in its size, and hands out element names as bytes and texts as
// UTF-8 without building strings for what the caller skips. Document type declarations, and with them
// every entity other than the five predefined ones, are refused. Attributes are checked, then dropped: the
// storage has no use for them.
//
// A document that declares an encoding other than UTF-8, or starts with a UTF-16 byte order mark, is
// converted to UTF-8 first.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace vorn {

// UTF-8 from the parser as a string. Unlike QString::fromUtf8 it keeps a leading U+FEFF, which inside a
// document is a character of the text, not a byte order mark.
QString xmlString(QByteArrayView utf8);

class XmlPull {
public:
    enum Token { StartElement, EndElement, Characters, EndDocument };

    explicit XmlPull(QByteArrayView xml);

    // The next token; comments, processing instructions and the declaration are passed over. An empty
    // element gives a StartElement and then an EndElement. Throws Error on the first fault, naming line and
    // column.
    Token next();

    // The name of the element just started or ended.
    QByteArrayView name() const { return m_name; }
    // The text of a Characters token as UTF-8: references resolved, line ends normalised to LF. A text
    // that needs either is resolved only when asked for: most such texts are the layout between elements
    // (CR LF and tabs), which callers pass over.
    QByteArrayView text() const
    {
        if (m_textPending)
            resolveText();
        return m_text;
    }
    // The size of text() at most, known without resolving it.
    qsizetype textSizeBound() const { return m_text.size(); }
    // True when text() points into the document, where it stays valid; otherwise the next token reuses it.
    bool textIsStable() const { return !m_textPending && m_text.data() >= m_begin && m_text.data() < m_end; }
    // The length of text() in UTF-16 code units, the measure of the limits on texts.
    qsizetype textLength() const;

    // Throws Error naming the line and column the parser has reached.
    [[noreturn]] void fail(const QString &message) const;

private:
    void readDeclaration();
    void convertFrom(const QString &encoding, const char *from);
    Token readMarkup(bool *token);
    void readStartTag();
    void readEndTag();
    void readAttributes();
    void readCharacters();
    void readCData();
    void skipComment();
    void skipProcessingInstruction();
    void readReference();
    QByteArrayView readName();
    bool skipSpace();
    bool at(QByteArrayView literal) const;
    void checkChars(const char *from, const char *to) const;
    const char *charEnd(const char *p) const;
    void expect(char c);
    QByteArrayView until(QByteArrayView terminator, const char *what);

    QByteArray m_converted; // the document as UTF-8 when it came in another encoding
    const char *m_begin = nullptr, *m_p = nullptr, *m_end = nullptr;
    void resolveText() const;

    QByteArrayView m_name;
    mutable QByteArrayView m_text;      // as in the document while m_textPending
    mutable bool m_textPending = false; // m_text holds references or CRs still to resolve
    mutable QByteArray m_textBuffer;    // a text that needed references resolved or line ends changed
    std::vector<QByteArrayView> m_open; // the elements open around the current token
    bool m_pendingEnd = false;          // an empty element's end
    bool m_sawRoot = false;
};

} // namespace vorn
