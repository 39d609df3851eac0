// The independent codec's component stream: the binary form of a component tree, written and read.
#include "skincodec.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace vorn::indep {

// Compares every field whatever the type, so fields a type does not use must also match. Two NaN
// doubles count as equal, so a value holding NaN compares equal to its own decoded copy.
bool IValue::operator==(const IValue &o) const
{
    return type == o.type && i == o.i && (f == o.f || (std::isnan(f) && std::isnan(o.f))) && bytes == o.bytes &&
           wide == o.wide && list == o.list && set == o.set && items == o.items;
}

namespace {

// Caps recursion depth on both the writer and the reader, so a deeply nested tree or stream is
// refused with an exception instead of exhausting the stack.
constexpr int kMaxDepth = 256;

// Decoding errors are std::runtime_error while encoding refusals are std::invalid_argument, so
// callers can tell malformed input bytes from a tree that cannot be encoded.
[[noreturn]] void fail(const std::string &msg)
{
    throw std::runtime_error("component stream: " + msg);
}
[[noreturn]] void refuse(const std::string &msg)
{
    throw std::invalid_argument("encodeStream: " + msg);
}

// ---------------------------------------------------------------------------------------------------
// Writer

class Writer {
public:
    // Accumulates the encoded bytes; encodeStream puts the signature here before writing the root.
    std::string out;

    void u8(uint8_t b) { out.push_back(static_cast<char>(b)); }
    // Writes the low n bytes of v, least significant first; v = 0x1234 with n = 2 gives 34 12, and
    // a negative value cast to uint64_t gives its two's-complement bytes, so -1 with n = 2 gives
    // FF FF.
    void le(uint64_t v, int n)
    {
        for (int k = 0; k < n; ++k)
            u8(static_cast<uint8_t>(v >> (8 * k)));
    }
    // One length byte then the raw bytes, so 255 is the largest length that fits.
    void shortStr(const std::string &s, const char *what)
    {
        if (s.size() > 255)
            refuse(std::string(what) + " longer than 255 bytes");
        u8(static_cast<uint8_t>(s.size()));
        out += s;
    }
    // The 4-byte length must stay within the signed 32-bit range, matching the reader, which
    // treats a length above 0x7FFFFFFF as negative.
    void len32(size_t n)
    {
        if (n > 0x7FFFFFFFu)
            refuse("payload too long");
        le(n, 4);
    }
    // Stores the IEEE 754 bit pattern of the double, little-endian.
    void f64(double d)
    {
        uint64_t b;
        std::memcpy(&b, &d, 8);
        le(b, 8);
    }

    void props(const std::vector<IProp> &ps, int depth)
    {
        for (const IProp &p : ps) {
            // An empty name would write a 0 length byte, which the reader takes as the end of the
            // property list.
            if (p.name.empty())
                refuse("empty property name");
            shortStr(p.name, "property name");
            value(p.value, depth + 1, false);
        }
    }

    // Writes the type byte, then a payload whose form depends on the type; the integer cases check
    // the range so the stored bytes read back as the same signed value.
    void value(const IValue &v, int depth, bool inList)
    {
        if (depth > kMaxDepth)
            refuse("nesting too deep");
        u8(v.type);
        switch (v.type) {
        case tEnd:
            // Inside a list a 0 byte ends the list, so it cannot stand for a value there.
            if (inList)
                refuse("end-of-list value inside a list");
            break;
        case tList:
            for (const IValue &e : v.list)
                value(e, depth + 1, true);
            // The reader stops a list at the first 0 type byte.
            u8(0);
            break;
        case tInt8:
            if (v.i < -128 || v.i > 127)
                refuse("value does not fit an 8-bit integer");
            le(static_cast<uint64_t>(v.i), 1);
            break;
        case tInt16:
            if (v.i < -32768 || v.i > 32767)
                refuse("value does not fit a 16-bit integer");
            le(static_cast<uint64_t>(v.i), 2);
            break;
        case tInt32:
            if (v.i < std::numeric_limits<int32_t>::min() || v.i > std::numeric_limits<int32_t>::max())
                refuse("value does not fit a 32-bit integer");
            le(static_cast<uint64_t>(v.i), 4);
            break;
        case tExtended:
            // Ten stored bytes are written back unchanged so a decoded extended float round-trips
            // bit for bit; otherwise the double is widened with doubleToExtended.
            out += v.bytes.size() == 10 ? v.bytes : doubleToExtended(v.f);
            break;
        case tString:
        case tIdent:
            shortStr(v.bytes, "short string");
            break;
        case tFalse:
        case tTrue:
        case tNil:
            break;
        case tBinary:
        case tLString:
        case tUtf8String:
            len32(v.bytes.size());
            out += v.bytes;
            break;
        case tSet:
            for (const std::string &e : v.set) {
                // A 0-length element would be read back as the terminating 0 written after the
                // elements.
                if (e.empty())
                    refuse("empty set element name");
                shortStr(e, "set element");
            }
            u8(0);
            break;
        // Each item is a tList byte, its properties and a 0; one more 0 closes the collection,
        // matching the reader's loop.
        case tCollection:
            for (const auto &item : v.items) {
                u8(tList);
                props(item, depth + 1);
                u8(0);
            }
            u8(0);
            break;
        case tSingle: {
            // Narrowed to float, so a double with more precision than a float does not survive the
            // round trip exactly.
            float fl = static_cast<float>(v.f);
            uint32_t b;
            std::memcpy(&b, &fl, 4);
            le(b, 4);
            break;
        }
        case tCurrency:
        // Both store the 64-bit integer in v.i as 8 little-endian bytes.
        case tInt64:
            le(static_cast<uint64_t>(v.i), 8);
            break;
        case tDate:
        case tDouble:
            f64(v.f);
            break;
        case tWString:
            // The length counts UTF-16 code units, each written as 2 little-endian bytes.
            len32(v.wide.size());
            for (char16_t c : v.wide)
                le(c, 2);
            break;
        default:
            refuse("unknown value type " + std::to_string(v.type));
        }
    }

    // Layout: optional prefix, class name, component name, properties ending in 0, child
    // components ending in 0.
    void component(const IComponent &c, int depth)
    {
        if (depth > kMaxDepth)
            refuse("nesting too deep");
        if (c.hasPrefix) {
            if (c.flags > 0x0F)
                refuse("prefix flags above 0x0F");
            // The high nibble 0xF marks a prefix and the low nibble carries the flags; flags 2
            // gives byte 0xF2.
            u8(static_cast<uint8_t>(0xF0 | c.flags));
            // Flag bit 2 means an integer child position follows the prefix byte.
            if (c.flags & 2) {
                IValue pos = vInt(c.childPos);
                // The reader accepts only 8-, 16- or 32-bit integer types for the child position.
                if (pos.type == tInt64)
                    refuse("child position outside 32 bits");
                value(pos, depth, false);
            }
        }
        // An empty class name would write a 0 length byte, which the reader takes as the end of
        // the parent's child list.
        if (c.className.empty())
            refuse("empty class name");
        // Without a prefix, a length byte of 0xF0 or more would be read back as a prefix.
        if (!c.hasPrefix && c.className.size() >= 0xF0)
            refuse("class name of 240 bytes or more needs a prefix byte");
        shortStr(c.className, "class name");
        shortStr(c.name, "component name");
        props(c.props, depth);
        u8(0);
        for (const IComponent &ch : c.children)
            component(ch, depth + 1);
        u8(0);
    }
};

// ---------------------------------------------------------------------------------------------------
// Reader

class Reader {
public:
    // Keeps a reference to the input, so the string must outlive the Reader.
    explicit Reader(const std::string &d) : data(d) {}

    const std::string &data;
    size_t pos = 0;

    size_t left() const { return data.size() - pos; }
    // Every read goes through this check, so truncated input throws with the offset instead of
    // reading past the end.
    void need(size_t n, const char *what)
    {
        if (n > left())
            fail(std::string("truncated ") + what + " at offset " + std::to_string(pos));
    }
    uint8_t u8(const char *what)
    {
        need(1, what);
        return static_cast<uint8_t>(data[pos++]);
    }
    uint8_t peek(const char *what)
    {
        need(1, what);
        return static_cast<uint8_t>(data[pos]);
    }
    // Assembles n little-endian bytes; bytes 34 12 with n = 2 give 0x1234.
    uint64_t le(int n, const char *what)
    {
        need(static_cast<size_t>(n), what);
        uint64_t v = 0;
        for (int k = 0; k < n; ++k)
            v |= static_cast<uint64_t>(static_cast<uint8_t>(data[pos + k])) << (8 * k);
        pos += static_cast<size_t>(n);
        return v;
    }
    std::string take(size_t n, const char *what)
    {
        need(n, what);
        std::string s = data.substr(pos, n);
        pos += n;
        return s;
    }
    std::string shortStr(const char *what)
    {
        uint8_t n = u8(what);
        return take(n, what);
    }
    size_t len32(const char *what)
    {
        uint32_t n = static_cast<uint32_t>(le(4, what));
        // Values above 0x7FFFFFFF would be negative as signed 32-bit lengths and are refused.
        if (n > 0x7FFFFFFFu)
            fail(std::string("negative length of ") + what + " at offset " + std::to_string(pos - 4));
        return n;
    }
    double f64(const char *what)
    {
        uint64_t b = le(8, what);
        double d;
        std::memcpy(&d, &b, 8);
        return d;
    }

    // Reads name/value pairs until a 0 byte; that 0 is consumed here, so callers continue after
    // the list.
    std::vector<IProp> props(int depth)
    {
        std::vector<IProp> ps;
        while (peek("property list") != 0) {
            IProp p;
            p.name = shortStr("property name");
            p.value = value(depth + 1);
            ps.push_back(std::move(p));
        }
        ++pos; // the 0 that ends the list
        return ps;
    }

    IValue value(int depth)
    {
        if (depth > kMaxDepth)
            fail("nesting deeper than " + std::to_string(kMaxDepth));
        // Remembered so an unknown type is reported at the type byte's offset.
        const size_t at = pos;
        IValue v;
        v.type = u8("value type");
        switch (v.type) {
        case tEnd:
        case tFalse:
        case tTrue:
        case tNil:
            break;
        // Reads elements until a 0 byte, then skips it; an element of type tEnd cannot occur since
        // the 0 stops the loop.
        case tList:
            while (peek("list") != 0)
                v.list.push_back(value(depth + 1));
            ++pos;
            break;
        case tInt8:
            // Casting through the signed width sign-extends, so byte 0xFF gives -1, not 255.
            v.i = static_cast<int8_t>(le(1, "8-bit integer"));
            break;
        case tInt16:
            v.i = static_cast<int16_t>(le(2, "16-bit integer"));
            break;
        case tInt32:
            v.i = static_cast<int32_t>(le(4, "32-bit integer"));
            break;
        case tExtended:
            // Keeps the raw 10 bytes alongside the double so the writer can reproduce them
            // exactly.
            v.bytes = take(10, "extended float");
            v.f = extendedToDouble(v.bytes);
            break;
        case tString:
            v.bytes = shortStr("short string");
            break;
        case tIdent:
            v.bytes = shortStr("identifier");
            break;
        case tBinary: {
            size_t n = len32("binary length");
            v.bytes = take(n, "binary data");
            break;
        }
        case tLString: {
            size_t n = len32("long string length");
            v.bytes = take(n, "long string");
            break;
        }
        case tUtf8String: {
            size_t n = len32("UTF-8 string length");
            v.bytes = take(n, "UTF-8 string");
            break;
        }
        case tSet:
            // Elements are short strings; the first empty one is the terminator.
            for (;;) {
                std::string e = shortStr("set element");
                if (e.empty())
                    break;
                v.set.push_back(std::move(e));
            }
            break;
        case tCollection:
            for (;;) {
                // Each item must begin with tList; a 0 ends the collection.
                uint8_t b = u8("collection");
                if (b == 0)
                    break;
                if (b != tList)
                    fail("collection item does not start with a list byte at offset " + std::to_string(pos - 1));
                v.items.push_back(props(depth + 1));
            }
            break;
        case tSingle: {
            uint32_t b = static_cast<uint32_t>(le(4, "single float"));
            float fl;
            std::memcpy(&fl, &b, 4);
            v.f = fl;
            break;
        }
        case tCurrency:
            v.i = static_cast<int64_t>(le(8, "currency"));
            break;
        case tInt64:
            v.i = static_cast<int64_t>(le(8, "64-bit integer"));
            break;
        case tDate:
            v.f = f64("date");
            break;
        case tDouble:
            v.f = f64("double");
            break;
        case tWString: {
            size_t n = len32("wide string length");
            // Checks all n * 2 bytes before resizing, so a large length over little data fails
            // before allocating.
            need(n * 2, "wide string");
            v.wide.resize(n);
            for (size_t k = 0; k < n; ++k)
                v.wide[k] = static_cast<char16_t>(le(2, "wide string"));
            break;
        }
        default:
            fail("unknown value type " + std::to_string(v.type) + " at offset " + std::to_string(at));
        }
        return v;
    }

    // Mirrors Writer::component. A first byte with the high nibble 0xF is taken as a prefix, which
    // is why the writer bars unprefixed class names of 240 bytes or more.
    IComponent component(int depth)
    {
        if (depth > kMaxDepth)
            fail("components nested deeper than " + std::to_string(kMaxDepth));
        IComponent c;
        uint8_t b = peek("component");
        if ((b & 0xF0) == 0xF0) {
            ++pos;
            c.hasPrefix = true;
            c.flags = b & 0x0F;
            if (c.flags & 2) {
                IValue p = value(depth + 1);
                if (p.type != tInt8 && p.type != tInt16 && p.type != tInt32)
                    fail("child position is not an integer");
                c.childPos = p.i;
            }
        }
        c.className = shortStr("class name");
        // A component cannot start with 0, since the caller takes a 0 as the end of the child
        // list.
        if (c.className.empty())
            fail("empty class name at offset " + std::to_string(pos - 1));
        c.name = shortStr("component name");
        c.props = props(depth);
        // Children follow until a 0, which the ++pos below consumes.
        while (peek("child list") != 0)
            c.children.push_back(component(depth + 1));
        ++pos;
        return c;
    }
};

} // namespace

// Output is the four-byte signature followed by exactly one root component.
std::string encodeStream(const IComponent &root)
{
    Writer w;
    w.out = "TPF0";
    w.component(root, 0);
    return std::move(w.out);
}

IComponent decodeStream(const std::string &data)
{
    Reader r(data);
    if (data.size() < 4 || data.compare(0, 4, "TPF0") != 0)
        fail("missing TPF0 signature");
    r.pos = 4;
    IComponent root = r.component(0);
    // The stream must hold exactly one root; any bytes after it are an error.
    if (r.left() != 0)
        fail(std::to_string(r.left()) + " bytes after the root component");
    return root;
}

} // namespace vorn::indep
