// A second, self-contained reader and writer of launcher list files, kept apart from the program's code so
// that tests can check one against the other. Like skincodec (whose cipher and zlib helpers it uses), it
// depends only on the standard library, zlib and libcrypto and includes no project header on purpose.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn::indep {

// One element of a list's XML: its name, the text directly inside it (all its text pieces joined, entities
// resolved, line ends normalised as XML says) and its child elements.
struct XElement {
    std::string name;
    std::string text;
    std::vector<XElement> children;

    // The first child with exactly this name, or null.
    const XElement *child(std::string_view childName) const;
    std::vector<std::string> childNames() const;
};

// Parses the XML a list holds: elements without attributes, text, the five predefined entities, decimal
// and hexadecimal character references, comments. Anything else (DTDs, attributes, processing
// instructions, malformed input) throws std::runtime_error.
XElement parseXml(const std::string &utf8);

// Escapes text for an element's content (& < > and CR, which XML readers would turn into LF).
std::string escapeXml(std::string_view utf8);

// base64 with the standard alphabet and "=" padding, no line breaks.
std::string base64Encode(const std::string &bytes);
// Groups of four characters, a group ending at its first "="; a trailing group of fewer than four
// characters is ignored; characters outside the alphabet count as 0.
std::string base64DecodeGroups(std::string_view text);

// A carried key text: base64 of the password cipher of its UTF-16LE bytes under the master password.
std::string sealKeyText(const std::u16string &keyText, const std::u16string &masterPassword);
std::u16string revealKeyText(const std::string &base64, const std::u16string &masterPassword);

// The base64 text of the list in a whole text: between the first and last "#ServerInfo#" marker of the
// first line that holds two (spaces and control characters removed), else the whole text trimmed.
std::string findListText(std::string_view text);

// A list file's content (one base64 line, or a page with markers) to the XML it holds, and XML to the
// bytes of a list file (the base64 line followed by CR LF), under the given key text.
std::string decodeListFile(std::string_view fileContent, const std::u16string &keyText);
std::string encodeListFile(const std::string &xml, const std::u16string &keyText);

} // namespace vorn::indep
