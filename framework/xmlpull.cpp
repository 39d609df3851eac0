#include "framework/xmlpull.h"

#include "framework/error.h"
#include "framework/utf8.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace vorn {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Name characters as XML 1.0 (fifth edition) has them, less U+FEFF (a byte order mark, never part of a
// name); colons are checked per name (see readName).
bool isNameStart(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD && c != 0xFEFF) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

// ASCII name characters by byte: 1 may start a name, 2 may only follow (digits, '-', '.', ':').
constexpr auto kAsciiName = [] {
    std::array<unsigned char, 128> t{};
    for (int c = 'a'; c <= 'z'; ++c)
        t[size_t(c)] = t[size_t(c - 'a' + 'A')] = 1;
    t['_'] = 1;
    for (int c = '0'; c <= '9'; ++c)
        t[size_t(c)] = 2;
    t['-'] = t['.'] = t[':'] = 2;
    return t;
}();

bool isNameChar(char32_t c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':' || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

// The code point of the valid UTF-8 sequence of `length` bytes at p.
char32_t codePoint(const char *p, int length)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    if (length == 1)
        return u[0];
    char32_t c = u[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i)
        c = c << 6 | (u[i] & 0x3F);
    return c;
}

// XML 1.0 characters.
bool isXmlChar(uint c)
{
    return (c >= 0x20 && c <= 0xD7FF) || c == 0x9 || c == 0xA || c == 0xD || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Writes the UTF-8 of c at out; returns the end.
char *putUtf8(char *out, uint c)
{
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

bool sameIgnoringAsciiCase(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && QLatin1StringView(a).compare(QLatin1StringView(b), Qt::CaseInsensitive) == 0;
}

} // namespace

QString xmlString(QByteArrayView utf8)
{
    // Well-formed UTF-8, as every text from the parser is, straight into the string's code units (no more
    // of them than bytes, as the general decoder also assumes); anything else goes the general way.
    if (utf8.isEmpty())
        return QString::fromUtf8(utf8);
    QString out(utf8.size(), Qt::Uninitialized);
    char16_t *const first = reinterpret_cast<char16_t *>(out.data());
    char16_t *o = first;
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *const end = p + utf8.size();
    bool wellFormed = true;
    while (p < end) {
        if (*p < 0x80) {
            *o++ = char16_t(*p++);
            continue;
        }
        int length = 0;
        const char32_t u = utf8CodePoint(p, end - p, &length);
        if (length == 0) {
            wellFormed = false;
            break;
        }
        if (QChar::requiresSurrogates(u)) {
            *o++ = QChar::highSurrogate(u);
            *o++ = QChar::lowSurrogate(u);
        } else {
            *o++ = char16_t(u);
        }
        p += length;
    }
    if (wellFormed) {
        out.truncate(o - first);
        return out;
    }
    if (!utf8.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(utf8);
    QStringDecoder decode(QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decode(utf8);
}

XmlPull::XmlPull(QByteArrayView xml)
{
    if (xml.startsWith("\xFF\xFE") || xml.startsWith("\xFE\xFF")) {
        auto decode = QStringDecoder(xml.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                                     QStringDecoder::Flag::Stateless);
        const QString text = decode(xml.sliced(2));
        if (decode.hasError())
            fail(QStringLiteral("Encountered incorrectly encoded content."));
        m_converted = text.toUtf8();
        xml = m_converted;
    } else if (xml.startsWith("\xEF\xBB\xBF")) {
        xml = xml.sliced(3);
    }
    // An incomplete character at the very end is dropped unread, as a decoder that waits for the rest of it
    // would: a document cut there fails on its missing end tags, not on the bytes.
    qsizetype size = xml.size();
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const auto lead = static_cast<unsigned char>(xml[size - back]);
        if ((lead & 0xC0) == 0x80)
            continue;
        const int wanted = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (lead >= 0xC2 && lead <= 0xF4 && wanted > back)
            size -= back;
        break;
    }
    xml.truncate(size);
    m_begin = m_p = xml.data();
    m_end = m_begin + xml.size();
    if (at("<?xml") && m_end - m_p > 5 && isSpace(m_p[5]))
        readDeclaration();
}

void XmlPull::fail(const QString &message) const
{
    const char *where = m_p;
    qsizetype line = 1, column = 0;
    for (const char *p = m_begin; p < where && p < m_end; ++p) {
        if (*p == '\n') {
            ++line;
            column = 0;
        } else if ((*p & 0xC0) != 0x80) {
            ++column;
        }
    }
    throw Error(QStringLiteral("XML line %1, column %2: %3").arg(line).arg(column).arg(message));
}

bool XmlPull::at(QByteArrayView literal) const
{
    return m_end - m_p >= literal.size() && std::memcmp(m_p, literal.data(), size_t(literal.size())) == 0;
}

bool XmlPull::skipSpace()
{
    const char *start = m_p;
    while (m_p < m_end && isSpace(*m_p))
        ++m_p;
    return m_p != start;
}

void XmlPull::expect(char c)
{
    if (m_p == m_end)
        fail(QStringLiteral("Premature end of document."));
    if (*m_p != c)
        fail(QStringLiteral("Expected '%1', but got '%2'.").arg(QString(QLatin1Char(c)), QString(QLatin1Char(*m_p))));
    ++m_p;
}

// Where the character at p ends; fails on bytes that are not UTF-8 or a character XML cannot carry.
const char *XmlPull::charEnd(const char *p) const
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    if (*u < 0x80) {
        if (*u < 0x20 && !isSpace(char(*u)))
            fail(QStringLiteral("Invalid XML character."));
        return p + 1;
    }
    // Three bytes (most of the BMP, every CJK character) without the general decoder: a well-formed
    // sequence of at least U+0800, no surrogate, not U+FFFE or U+FFFF.
    if ((u[0] & 0xF0) == 0xE0 && m_end - p >= 3 && (u[1] & 0xC0) == 0x80 && (u[2] & 0xC0) == 0x80) {
        const unsigned c = (u[0] & 0x0Fu) << 12 | (u[1] & 0x3Fu) << 6 | (u[2] & 0x3Fu);
        if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF) && c < 0xFFFE)
            return p + 3;
    }
    const int length = utf8SequenceLength(u, m_end - p);
    if (length == 0)
        fail(QStringLiteral("Encountered incorrectly encoded content."));
    if (length == 3 && u[0] == 0xEF && u[1] == 0xBF && u[2] >= 0xBE) // U+FFFE, U+FFFF
        fail(QStringLiteral("Invalid XML character."));
    return p + length;
}

void XmlPull::checkChars(const char *from, const char *to) const
{
    while (from < to)
        from = charEnd(from);
}

// The text up to `terminator`, checked; the position moves past the terminator.
QByteArrayView XmlPull::until(QByteArrayView terminator, const char *what)
{
    const QByteArrayView rest(m_p, m_end - m_p);
    const qsizetype found = rest.indexOf(terminator);
    if (found < 0)
        fail(QStringLiteral("Premature end of document (an unterminated %1).").arg(QLatin1StringView(what)));
    checkChars(m_p, m_p + found);
    const QByteArrayView text = rest.first(found);
    m_p += found + terminator.size();
    return text;
}

QByteArrayView XmlPull::readName()
{
    const char *start = m_p;
    // Names of ASCII letters, the common case, go by the table; the first other byte falls through. A name
    // of ASCII alone, ended by an ASCII byte and without a colon, is complete then.
    if (m_p < m_end && static_cast<unsigned char>(*m_p) < 0x80 && kAsciiName[size_t(*m_p)] == 1) {
        bool colon = false;
        ++m_p;
        while (m_p < m_end && static_cast<unsigned char>(*m_p) < 0x80 && kAsciiName[size_t(*m_p)] != 0) {
            colon = colon || *m_p == ':';
            ++m_p;
        }
        if (!colon && (m_p == m_end || static_cast<unsigned char>(*m_p) < 0x80))
            return QByteArrayView(start, m_p - start);
    }
    while (m_p < m_end) {
        const auto *u = reinterpret_cast<const unsigned char *>(m_p);
        const int length = *u < 0x80 ? 1 : utf8SequenceLength(u, m_end - m_p);
        if (length == 0)
            fail(QStringLiteral("Encountered incorrectly encoded content."));
        const char32_t c = codePoint(m_p, length);
        if (!(m_p == start ? isNameStart(c) : isNameChar(c)))
            break;
        m_p += length;
    }
    if (m_p == start) {
        if (m_p == m_end)
            fail(QStringLiteral("Premature end of document."));
        fail(QStringLiteral("Expected a name, but got '%1'.").arg(QString::fromUtf8(m_p, charEnd(m_p) - m_p)));
    }
    // A name is a qualified name, as namespaces want: at most one colon, with something either side.
    const QByteArrayView name(start, m_p - start);
    const qsizetype colon = name.indexOf(':');
    if (colon >= 0) {
        const QByteArrayView local = name.sliced(colon + 1);
        const auto *u = reinterpret_cast<const unsigned char *>(local.data());
        if (local.isEmpty() || local.contains(':') ||
            !isNameStart(codePoint(local.data(), *u < 0x80 ? 1 : utf8SequenceLength(u, local.size()))))
            fail(QStringLiteral("Invalid XML name."));
    }
    return name;
}

void XmlPull::readDeclaration()
{
    m_p += 5;
    QString encoding;
    bool first = true;
    for (;;) {
        const bool space = skipSpace();
        if (at("?>")) {
            m_p += 2;
            break;
        }
        if (!space)
            fail(QStringLiteral("Expected '?>' after the XML declaration."));
        const QByteArrayView name = readName();
        skipSpace();
        expect('=');
        skipSpace();
        if (m_p == m_end || (*m_p != '"' && *m_p != '\''))
            fail(QStringLiteral("Expected ''' or '\"' in the XML declaration."));
        const char quote[2] = {*m_p++, 0};
        const QByteArrayView value = until(quote, "XML declaration");
        if (first && name != "version")
            fail(QStringLiteral("Expected 'version' in the XML declaration."));
        if (name == "version" && value != "1.0")
            fail(QStringLiteral("Unsupported XML version."));
        else if (name == "encoding")
            encoding = QString::fromLatin1(value);
        else if (name != "version" && name != "standalone")
            fail(QStringLiteral("Unexpected '%1' in the XML declaration.").arg(QString::fromUtf8(name)));
        first = false;
    }
    if (!encoding.isEmpty() && m_converted.isEmpty() && encoding.compare(u"UTF-8", Qt::CaseInsensitive) != 0 &&
        encoding.compare(u"UTF8", Qt::CaseInsensitive) != 0)
        convertFrom(encoding, m_p);
}

// Makes the rest of the document, from `from`, UTF-8.
void XmlPull::convertFrom(const QString &encoding, const char *from)
{
    QStringDecoder decode(encoding.toLatin1().constData(), QStringDecoder::Flag::Stateless);
    if (!decode.isValid())
        fail(QStringLiteral("The encoding %1 is not known.").arg(encoding));
    const QString text = decode(QByteArrayView(from, m_end - from));
    if (decode.hasError())
        fail(QStringLiteral("Encountered incorrectly encoded content."));
    // The declaration stays at the start so that positions in messages still count it.
    m_converted = QByteArray(m_begin, from - m_begin) + text.toUtf8();
    m_p = m_converted.constData() + (from - m_begin);
    m_begin = m_converted.constData();
    m_end = m_begin + m_converted.size();
}

XmlPull::Token XmlPull::next()
{
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_name = m_open.back();
        m_open.pop_back();
        return EndElement;
    }
    for (;;) {
        if (m_p == m_end) {
            if (!m_open.empty() || !m_sawRoot)
                fail(QStringLiteral("Premature end of document."));
            return EndDocument;
        }
        if (*m_p == '<') {
            bool token = false;
            const Token t = readMarkup(&token);
            if (token)
                return t;
            continue;
        }
        if (m_open.empty()) {
            while (m_p < m_end && isSpace(*m_p))
                ++m_p;
            if (m_p < m_end && *m_p != '<')
                fail(m_sawRoot ? QStringLiteral("Extra content at end of document.")
                               : QStringLiteral("Start tag expected."));
            continue;
        }
        readCharacters();
        return Characters;
    }
}

XmlPull::Token XmlPull::readMarkup(bool *token)
{
    *token = true;
    const char second = m_end - m_p > 1 ? m_p[1] : '\0';
    if (second != '!' && second != '?' && second != '/') { // the common case first
        if (m_open.empty() && m_sawRoot)
            fail(QStringLiteral("Extra content at end of document."));
        readStartTag();
        return StartElement;
    }
    if (second == '/') {
        readEndTag();
        return EndElement;
    }
    if (at("<!--")) {
        skipComment();
        *token = false;
        return EndDocument;
    }
    if (at("<?")) {
        skipProcessingInstruction();
        *token = false;
        return EndDocument;
    }
    if (at("<!DOCTYPE") || at("<!ENTITY"))
        fail(QStringLiteral("document type declarations (DTDs) and entity declarations are refused"));
    if (at("<![CDATA[")) {
        if (m_open.empty())
            fail(QStringLiteral("Start tag expected."));
        readCData();
        return Characters;
    }
    fail(QStringLiteral("Expected a comment, a CDATA section or a document type after '<!'."));
}

void XmlPull::skipComment()
{
    m_p += 4;
    until("--", "comment");
    if (m_p == m_end || *m_p != '>')
        fail(QStringLiteral("'--' is not allowed inside a comment."));
    ++m_p;
}

void XmlPull::skipProcessingInstruction()
{
    m_p += 2;
    const QByteArrayView target = readName();
    if (sameIgnoringAsciiCase(target, "xml"))
        fail(QStringLiteral("XML declaration not at start of document."));
    if (at("?>")) {
        m_p += 2;
        return;
    }
    if (!skipSpace())
        fail(QStringLiteral("Expected '?>' after a processing instruction's target."));
    until("?>", "processing instruction");
}

void XmlPull::readStartTag()
{
    ++m_p;
    m_name = readName();
    readAttributes();
    m_sawRoot = true;
    m_open.push_back(m_name);
    if (m_p < m_end && *m_p == '>') {
        ++m_p;
    } else if (at("/>")) {
        m_p += 2;
        m_pendingEnd = true;
    } else {
        expect('>');
    }
}

// Attributes are checked (quoted values, references, no name twice) and dropped.
void XmlPull::readAttributes()
{
    if (m_p < m_end && (*m_p == '>' || *m_p == '/'))
        return; // no attributes (a '/' not followed by '>' fails in readStartTag)
    // Names given twice are found by sorting once the tag is read, so that many attributes cost n log n,
    // not n squared. The sort orders by a hash first: comparing two numbers side by side costs less than
    // comparing names scattered through the document (generated names sharing long prefixes were the slow
    // part). Names that share a hash still compare as text, so a crafted collision costs no more than the
    // text comparisons every name paid before.
    struct Name {
        std::uint64_t hash;
        std::string_view text;
        bool operator<(const Name &o) const { return hash != o.hash ? hash < o.hash : text < o.text; }
        bool operator==(const Name &o) const { return hash == o.hash && text == o.text; }
    };
    std::vector<Name> names;
    const auto checkNames = [&] {
        std::sort(names.begin(), names.end());
        const auto twice = std::adjacent_find(names.begin(), names.end());
        if (twice != names.end())
            fail(QStringLiteral("Attribute '%1' redefined.")
                     .arg(QString::fromUtf8(twice->text.data(), qsizetype(twice->text.size()))));
    };
    for (;;) {
        const bool space = skipSpace();
        if (m_p == m_end)
            fail(QStringLiteral("Premature end of document."));
        if (*m_p == '>' || at("/>"))
            return checkNames();
        if (!space)
            fail(QStringLiteral("Expected '>' or '/', but got '%1'.").arg(QString(QLatin1Char(*m_p))));
        const QByteArrayView name = readName();
        std::uint64_t hash = 14695981039346656037ull; // FNV-1a
        for (const char c : name) {
            hash ^= static_cast<unsigned char>(c);
            hash *= 1099511628211ull;
        }
        names.push_back({hash, std::string_view(name.data(), size_t(name.size()))});
        skipSpace();
        expect('=');
        skipSpace();
        if (m_p == m_end)
            fail(QStringLiteral("Premature end of document."));
        const char quote = *m_p;
        if (quote != '"' && quote != '\'')
            fail(QStringLiteral("Expected ''' or '\"', but got '%1'.").arg(QString(QLatin1Char(quote))));
        ++m_p;
        for (;;) {
            if (m_p == m_end)
                fail(QStringLiteral("Premature end of document."));
            if (*m_p == quote)
                break;
            if (*m_p == '<')
                fail(QStringLiteral("Unexpected '<'."));
            if (*m_p == '&')
                readReference();
            else
                m_p = charEnd(m_p);
        }
        ++m_p;
    }
}

void XmlPull::readEndTag()
{
    m_p += 2;
    // The end tag of the open element names it again: the bytes compared (a loop: names are short), it
    // needs no second reading as a name, nor a second comparison, when a '>' or a space follows them.
    const qsizetype n = m_open.empty() ? 0 : m_open.back().size();
    bool matched = n > 0 && m_end - m_p > n;
    for (qsizetype i = 0; matched && i < n; ++i)
        matched = m_p[i] == m_open.back()[i];
    matched = matched && (m_p[n] == '>' || isSpace(m_p[n]));
    if (matched) {
        m_name = QByteArrayView(m_p, n);
        m_p += n;
    } else {
        m_name = readName();
    }
    if (m_p < m_end && *m_p == '>') {
        ++m_p;
    } else {
        skipSpace();
        expect('>');
    }
    if (!matched && (m_open.empty() || m_open.back() != m_name))
        fail(QStringLiteral("Opening and ending tag mismatch."));
    m_open.pop_back();
}

// The character a reference (between '&' and ';') stands for; 0 when it stands for none.
static uint referenceChar(QByteArrayView ref)
{
    if (ref.startsWith('#')) {
        const bool hex = ref.startsWith("#x");
        const QByteArrayView digits = ref.sliced(hex ? 2 : 1);
        bool ok = !digits.isEmpty() && digits.size() <= 8;
        uint c = 0;
        for (char d : digits) {
            const int v = d >= '0' && d <= '9'                            ? d - '0'
                          : hex && (d | 0x20) >= 'a' && (d | 0x20) <= 'f' ? (d | 0x20) - 'a' + 10
                                                                          : -1;
            ok = ok && v >= 0;
            c = c * (hex ? 16 : 10) + uint(v < 0 ? 0 : v);
        }
        return ok && isXmlChar(c) ? c : 0;
    }
    return ref == "lt" ? '<' : ref == "gt" ? '>' : ref == "amp" ? '&' : ref == "apos" ? '\'' : ref == "quot" ? '"' : 0;
}

// At '&': checks the reference and moves past it.
void XmlPull::readReference()
{
    const char *start = ++m_p;
    while (m_p < m_end && *m_p != ';' && m_p - start < 16 && *m_p != '<' && !isSpace(*m_p))
        ++m_p;
    if (m_p == m_end)
        fail(QStringLiteral("Premature end of document."));
    if (*m_p != ';')
        fail(QStringLiteral("Expected ';', but got '%1'.").arg(QString(QLatin1Char(*m_p))));
    const QByteArrayView ref(start, m_p - start);
    ++m_p;
    if (referenceChar(ref) != 0)
        return;
    if (ref.startsWith('#'))
        fail(QStringLiteral("Invalid character reference."));
    fail(QStringLiteral("entity references other than the predefined ones are refused"));
}

// Bytes of character data by what readCharacters does with them: 0 passes them (printable ASCII other
// than the three below, tab, LF), 1 marks a text to resolve (CR), 2 needs a look (markup, references,
// ']', other controls, anything beyond ASCII).
constexpr auto kTextByte = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[size_t(c)] = c >= 0x20 && c < 0x80 ? 0 : 2;
    t['\t'] = t['\n'] = 0;
    t['\r'] = 1;
    t['<'] = t['&'] = t[']'] = 2;
    return t;
}();

// Text up to the next markup, checked. Plain runs are handed out as views of the document; a text with
// references or CRs is resolved into a buffer (never longer than the text) when text() asks for it.
void XmlPull::readCharacters()
{
    const char *start = m_p;
    bool plain = true;
    while (m_p < m_end) {
        const unsigned char kind = kTextByte[static_cast<unsigned char>(*m_p)];
        if (kind == 0) {
            ++m_p;
            continue;
        }
        const char c = *m_p;
        if (c == '<')
            break;
        if (kind == 1) {
            ++m_p;
            plain = false;
        } else if (c == '&') {
            readReference();
            plain = false;
        } else if (c == ']') {
            if (at("]]>"))
                fail(QStringLiteral("Sequence ']]>' not allowed in content."));
            ++m_p;
        } else {
            m_p = charEnd(m_p);
        }
    }
    m_text = QByteArrayView(start, m_p - start);
    m_textPending = !plain;
}

void XmlPull::resolveText() const
{
    const char *const begin = m_text.data(), *const end = begin + m_text.size();
    m_textBuffer.resize(m_text.size()); // keeps the allocation from text to text
    char *out = m_textBuffer.data();
    for (const char *p = begin; p < end;) {
        if (*p == '\r') { // CR LF and a lone CR become LF
            *out++ = '\n';
            p += p + 1 < end && p[1] == '\n' ? 2 : 1;
        } else if (*p == '&') {
            const char *semicolon = static_cast<const char *>(std::memchr(p, ';', size_t(end - p)));
            out = putUtf8(out, referenceChar(QByteArrayView(p + 1, semicolon - p - 1)));
            p = semicolon + 1;
        } else {
            *out++ = *p++;
        }
    }
    m_textBuffer.truncate(out - m_textBuffer.constData());
    m_text = m_textBuffer;
    m_textPending = false;
}

void XmlPull::readCData()
{
    m_p += 9;
    m_textPending = false;
    const QByteArrayView text = until("]]>", "CDATA section");
    if (!text.contains('\r')) {
        m_text = text;
        return;
    }
    m_textBuffer.resize(0);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            m_textBuffer.append(text[i]);
        } else {
            m_textBuffer.append('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        }
    }
    m_text = m_textBuffer;
}

qsizetype XmlPull::textLength() const
{
    qsizetype units = 0;
    for (char c : text()) {
        const auto u = static_cast<unsigned char>(c);
        units += (u & 0xC0) != 0x80; // a character's first byte
        units += u >= 0xF0;          // beyond the BMP: a surrogate pair
    }
    return units;
}

} // namespace vorn
