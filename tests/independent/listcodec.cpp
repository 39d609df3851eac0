/*
 * Reads and writes list files. The text between two #ServerInfo# markers, or else the whole
 * trimmed text, is base64 decoded, deciphered with the key text through bfDecrypt and inflated
 * with zlibDecompress into XML; encoding runs the steps in reverse. Parser reads that XML into an
 * XElement tree, accepting only elements, text, comments, CDATA and character references, with no
 * attributes or declarations. Key text is sealed by enciphering its UTF-16LE bytes with a master
 * password and base64 encoding the result.
 */
#include "listcodec.h"

#include "skincodec.h"

#include <cstdint>
#include <stdexcept>

namespace vorn::indep {

namespace {

[[noreturn]] void bad(const std::string &what)
{
    throw std::runtime_error("list XML: " + what);
}

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Linear search of the alphabet, giving -1 for any other character, which base64DecodeGroups then
// treats as 0.
int value64(char c)
{
    for (int i = 0; i < 64; ++i)
        if (kAlphabet[i] == c)
            return i;
    return -1;
}

void appendUtf8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Bytes 0x80 and above are accepted so UTF-8 names pass without decoding.
bool isNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == ':' || (static_cast<unsigned char>(c) >= 0x80);
}

struct Parser {
    const std::string &s;
    size_t pos = 0;

    // True when the literal starts at pos; near the end the comparison is against a shorter tail
    // and fails.
    bool at(std::string_view lit) const { return s.compare(pos, lit.size(), lit) == 0; }

    // Skips whitespace and comments, the only things allowed around the root element.
    void skipMisc()
    {
        for (;;) {
            while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == '\r' || s[pos] == '\n'))
                ++pos;
            if (at("<!--"))
                comment();
            else
                return;
        }
    }

    void comment()
    {
        const size_t end = s.find("-->", pos + 4);
        if (end == std::string::npos)
            bad("unterminated comment");
        pos = end + 3;
    }

    std::string name()
    {
        const size_t start = pos;
        while (pos < s.size() && isNameChar(s[pos]))
            ++pos;
        if (pos == start)
            bad("name expected at " + std::to_string(start));
        return s.substr(start, pos - start);
    }

    // pos is at '&' and the ';' must lie within 12 bytes. Named entities map to one character and
    // numeric ones go through appendUtf8, so &#x41; and &#65; both give A.
    void reference(std::string &out)
    {
        const size_t end = s.find(';', pos);
        if (end == std::string::npos || end - pos > 12)
            bad("bad reference at " + std::to_string(pos));
        const std::string ref = s.substr(pos + 1, end - pos - 1);
        pos = end + 1;
        if (ref == "lt")
            out += '<';
        else if (ref == "gt")
            out += '>';
        else if (ref == "amp")
            out += '&';
        else if (ref == "quot")
            out += '"';
        else if (ref == "apos")
            out += '\'';
        else if (ref.size() > 1 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            const uint32_t cp = uint32_t(std::stoul(ref.substr(hex ? 2 : 1), nullptr, hex ? 16 : 10));
            appendUtf8(out, cp);
        } else
            bad("unknown entity &" + ref + ";");
    }

    // Reads one element starting at '<'. Every text piece, including those between child elements,
    // is appended in order to one text string. Depth is capped at 64.
    XElement element(int depth)
    {
        if (depth > 64)
            bad("nested too deeply");
        if (!at("<"))
            bad("element expected at " + std::to_string(pos));
        ++pos;
        XElement e;
        e.name = name();
        // A self-closing element has no text or children.
        if (at("/>")) {
            pos += 2;
            return e;
        }
        if (!at(">"))
            bad("attributes are not part of a list (element " + e.name + ")");
        ++pos;
        for (;;) {
            if (pos >= s.size())
                bad("unterminated element " + e.name);
            if (at("</")) {
                pos += 2;
                if (name() != e.name)
                    bad("mismatched end tag of " + e.name);
                if (!at(">"))
                    bad("> expected");
                ++pos;
                return e;
            }
            if (at("<!--")) {
                comment();
            } else if (at("<![CDATA[")) {
                const size_t end = s.find("]]>", pos);
                if (end == std::string::npos)
                    bad("unterminated CDATA");
                // CDATA content is copied raw, with no reference or line-end handling.
                e.text += s.substr(pos + 9, end - pos - 9);
                pos = end + 3;
            } else if (at("<!") || at("<?")) {
                bad("declarations and processing instructions are not part of a list");
            } else if (at("<")) {
                e.children.push_back(element(depth + 1));
            } else if (s[pos] == '&') {
                reference(e.text);
            } else if (s[pos] == '\r') {
                // XML line-end normalisation: CR LF and a lone CR become LF.
                e.text += '\n';
                pos += at("\r\n") ? 2 : 1;
            } else {
                e.text += s[pos++];
            }
        }
    }
};

} // namespace

const XElement *XElement::child(std::string_view childName) const
{
    for (const XElement &c : children)
        if (c.name == childName)
            return &c;
    return nullptr;
}

std::vector<std::string> XElement::childNames() const
{
    std::vector<std::string> names;
    for (const XElement &c : children)
        names.push_back(c.name);
    return names;
}

// After whitespace and comments the input must start with the root element, so an XML declaration
// is refused; only whitespace and comments may follow the root.
XElement parseXml(const std::string &utf8)
{
    Parser p{utf8};
    p.skipMisc();
    if (p.at("<?") || p.at("<!"))
        bad("a declaration before the root element");
    XElement root = p.element(0);
    p.skipMisc();
    if (p.pos != utf8.size())
        bad("content after the root element");
    return root;
}

// Escapes only &, <, > and CR. CR becomes &#13; so that it survives the parser's CR-to-LF
// normalisation. Quotes are left alone, since the parser takes no attributes.
std::string escapeXml(std::string_view utf8)
{
    std::string out;
    for (char c : utf8) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\r':
            out += "&#13;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Standard base64 with padding; the two bytes "Ma" give TWE=.
std::string base64Encode(const std::string &bytes)
{
    std::string out;
    size_t i = 0;
    const auto b = [&](size_t k) { return uint32_t(static_cast<unsigned char>(bytes[k])); };
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = b(i) << 16 | b(i + 1) << 8 | b(i + 2);
        for (int k = 3; k >= 0; --k)
            out += kAlphabet[(v >> (6 * k)) & 63];
    }
    if (bytes.size() - i == 1) {
        const uint32_t v = b(i) << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (bytes.size() - i == 2) {
        const uint32_t v = b(i) << 16 | b(i + 1) << 8;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Decodes only whole 4-character groups, so a trailing partial group is dropped. Within a group, n
// characters before the first '=' give n - 1 bytes, so TWE= yields 2 bytes.
std::string base64DecodeGroups(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i + 4 <= text.size(); i += 4) {
        uint32_t v = 0;
        int n = 0;
        while (n < 4 && text[i + size_t(n)] != '=') {
            const int d = value64(text[i + size_t(n)]);
            v |= uint32_t(d < 0 ? 0 : d) << (18 - 6 * n);
            ++n;
        }
        for (int k = 0; k < n - 1; ++k)
            out += char((v >> (16 - 8 * k)) & 0xFF);
    }
    return out;
}

std::string sealKeyText(const std::u16string &keyText, const std::u16string &masterPassword)
{
    std::string bytes;
    // Writes the key text as UTF-16LE bytes; u"A" gives 41 00.
    for (char16_t c : keyText) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return base64Encode(bfEncrypt(bytes, masterPassword));
}

std::u16string revealKeyText(const std::string &base64, const std::u16string &masterPassword)
{
    const std::string plain = bfDecrypt(base64DecodeGroups(base64), masterPassword);
    std::u16string text;
    // Rebuilds UTF-16LE code units; an odd final byte is dropped.
    for (size_t i = 0; i + 1 < plain.size(); i += 2)
        text += char16_t(static_cast<unsigned char>(plain[i]) | static_cast<unsigned char>(plain[i + 1]) << 8);
    return text;
}

// First looks for a line, split at CR or LF, that holds the marker twice, and returns what lies
// between the first and last occurrence with every byte up to 0x20 removed; "#ServerInfo#ab
// c#ServerInfo#" gives "abc". Otherwise it returns the whole text with such bytes trimmed from
// both ends.
std::string findListText(std::string_view text)
{
    const std::string_view marker = "#ServerInfo#";
    size_t lineStart = 0;
    while (lineStart <= text.size()) {
        size_t lineEnd = text.find_first_of("\r\n", lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        const size_t first = line.find(marker);
        const size_t last = line.rfind(marker);
        // last >= first + marker length means two separate, non-overlapping markers; a line with
        // only one is skipped.
        if (first != std::string_view::npos && last >= first + marker.size()) {
            std::string out;
            for (char c : line.substr(first + marker.size(), last - first - marker.size()))
                if (static_cast<unsigned char>(c) > 0x20)
                    out += c;
            return out;
        }
        lineStart = lineEnd + 1;
    }
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 0x20)
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 0x20)
        --e;
    return std::string(text.substr(b, e - b));
}

std::string decodeListFile(std::string_view fileContent, const std::u16string &keyText)
{
    const std::string list = findListText(fileContent);
    // Empty text, or markers with nothing but blanks between them, is refused before decoding.
    if (list.empty())
        throw std::runtime_error("the text holds no list");
    return zlibDecompress(bfDecrypt(base64DecodeGroups(list), keyText));
}

std::string encodeListFile(const std::string &xml, const std::u16string &keyText)
{
    // The base64 text is followed by a CRLF.
    return base64Encode(bfEncrypt(zlibCompress(xml), keyText)) + "\r\n";
}

} // namespace vorn::indep
