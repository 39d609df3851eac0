// The independent codec's lookups in a component tree and its readable dump, for failure messages.
#include "skincodec.h"

#include <sstream>

namespace vorn::indep {

const IProp *findProp(const std::vector<IProp> &props, std::string_view name)
{
    // A linear scan that returns the first match, so a later duplicate name is never found. The
    // result is nullptr when the name is absent and points into props otherwise.
    for (const IProp &p : props)
        if (p.name == name)
            return &p;
    return nullptr;
}

const IProp *findProp(const IComponent &c, std::string_view name)
{
    return findProp(c.props, name);
}

// Each child is checked before its own subtree is searched, so a match deep under an earlier child
// wins over a later sibling with that name. An empty name finds the first unnamed component.
const IComponent *findChild(const IComponent &c, std::string_view name)
{
    for (const IComponent &ch : c.children) {
        if (ch.name == name)
            return &ch;
        if (const IComponent *deeper = findChild(ch, name))
            return deeper;
    }
    return nullptr;
}

static std::string quoted(const std::string &s)
{
    std::string o = "\"";
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : s) {
        // Printable ASCII other than quote and backslash is kept as it is; every other byte
        // becomes \x with two uppercase hex digits, so 0xE9 prints as \xE9.
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            o.push_back(static_cast<char>(c));
        } else {
            o += "\\x";
            o.push_back(hex[c >> 4]);
            o.push_back(hex[c & 15]);
        }
    }
    return o + "\"";
}

std::string toText(const IValue &v)
{
    std::ostringstream o;
    // The numeric type comes first, so even types that the switch does not handle, tEnd included,
    // show up as just their number.
    o << "[" << int(v.type) << "] ";
    switch (v.type) {
    case tInt8:
    case tInt16:
    case tInt32:
    case tInt64:
    case tCurrency:
        o << v.i;
        break;
    case tExtended:
    case tSingle:
    case tDate:
    case tDouble:
        // 17 significant digits are enough to tell any two distinct doubles apart.
        o.precision(17);
        o << v.f;
        break;
    case tString:
    case tIdent:
    case tLString:
    case tUtf8String:
        o << quoted(v.bytes);
        break;
    case tBinary:
        // Only the size of a binary payload is printed, which keeps dumps short even for the
        // 70000-byte fixture.
        o << v.bytes.size() << " bytes";
        break;
    case tWString:
        // Wide text is shown as UTF-8, and lone surrogates appear as U+FFFD.
        o << "L" << quoted(utf16ToUtf8(v.wide));
        break;
    case tFalse:
        o << "False";
        break;
    case tTrue:
        o << "True";
        break;
    case tNil:
        o << "nil";
        break;
    case tSet: {
        o << "[";
        for (size_t k = 0; k < v.set.size(); ++k)
            o << (k ? ", " : "") << v.set[k];
        o << "]";
        break;
    }
    case tList: {
        o << "(";
        for (size_t k = 0; k < v.list.size(); ++k)
            o << (k ? ", " : "") << toText(v.list[k]);
        o << ")";
        break;
    }
    case tCollection: {
        o << "<";
        for (const auto &item : v.items) {
            o << " item{";
            for (const IProp &p : item)
                o << " " << p.name << "=" << toText(p.value);
            o << " }";
        }
        o << " >";
        break;
    }
    default:
        break;
    }
    return o.str();
}

std::string toText(const IComponent &c, int indent)
{
    // Two spaces per nesting level; each component is closed by an "end" line at its own indent.
    const std::string pad(static_cast<size_t>(indent) * 2, ' ');
    std::string o = pad + "object " + c.name + ": " + c.className + "\n";
    for (const IProp &p : c.props)
        o += pad + "  " + p.name + " = " + toText(p.value) + "\n";
    for (const IComponent &ch : c.children)
        o += toText(ch, indent + 1);
    return o + pad + "end\n";
}

} // namespace vorn::indep
