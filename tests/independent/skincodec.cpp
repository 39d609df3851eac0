/*
 * Encodes and decodes skin component streams, and also applies and removes the compression and
 * cipher that wrap them. encodeStream drives a Writer that walks an IComponent tree depth-first.
 * For each component it writes an optional prefix byte, the class and name, the properties as
 * typed values and then the children, closing each list with a 0 byte. decodeStream drives a
 * Reader that reads the same layout back and requires that the whole input is consumed. A skin
 * file is such a stream, zlib-compressed, then Blowfish-encrypted behind a random 8-byte IV in CBC
 * mode with the last partial block stolen from its neighbour. The helpers below build typed
 * values, convert between UTF-8, UTF-16 and the 10-byte extended float, and search and print
 * trees.
 */
#include "skincodec.h"

#include <openssl/rand.h>
#include <openssl/sha.h>
#include <zlib.h>

// The one-block Blowfish functions are marked deprecated in OpenSSL 3 but remain in libcrypto; the
// modes are built here by hand, so the raw block function is all that is wanted.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <openssl/blowfish.h>
#pragma GCC diagnostic pop

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace vorn::indep {

bool IValue::operator==(const IValue &o) const
{
    // NaN compares equal to NaN here so that a decoded float can match the value it was built
    // from. Every field is compared whatever the type, not just the one the type uses.
    return type == o.type && i == o.i && (f == o.f || (std::isnan(f) && std::isnan(o.f))) && bytes == o.bytes &&
           wide == o.wide && list == o.list && set == o.set && items == o.items;
}

namespace {

// Caps recursion for both writer and reader, so deeply nested lists, collections or components end
// in an exception instead of exhausting the stack.
constexpr int kMaxDepth = 256;

// Reader errors throw std::runtime_error. refuse throws std::invalid_argument for trees the writer
// cannot represent, so a bad stream and a bad input tree are told apart.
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
    // Holds the encoded bytes. encodeStream seeds it with the signature before writing the root.
    std::string out;

    void u8(uint8_t b) { out.push_back(static_cast<char>(b)); }
    // Writes the low n bytes of v, least significant first; e.g. v = 0x1234 with n = 2 gives 34
    // 12. Negative integers cast to uint64_t come out in two's complement.
    void le(uint64_t v, int n)
    {
        for (int k = 0; k < n; ++k)
            u8(static_cast<uint8_t>(v >> (8 * k)));
    }
    // One length byte, then the raw bytes. Anything over 255 bytes cannot be represented and is
    // refused rather than truncated.
    void shortStr(const std::string &s, const char *what)
    {
        if (s.size() > 255)
            refuse(std::string(what) + " longer than 255 bytes");
        u8(static_cast<uint8_t>(s.size()));
        out += s;
    }
    // Lengths stop at 0x7FFFFFFF because the reader treats a larger 32-bit length as negative and
    // rejects it.
    void len32(size_t n)
    {
        if (n > 0x7FFFFFFFu)
            refuse("payload too long");
        le(n, 4);
    }
    void f64(double d)
    {
        uint64_t b;
        std::memcpy(&b, &d, 8);
        le(b, 8);
    }

    // Names must be non-empty because a 0 length byte is what the reader takes as the end of a
    // property list.
    void props(const std::vector<IProp> &ps, int depth)
    {
        for (const IProp &p : ps) {
            if (p.name.empty())
                refuse("empty property name");
            shortStr(p.name, "property name");
            value(p.value, depth + 1, false);
        }
    }

    // Writes the type byte, then its payload. inList marks values inside a list, where a tEnd type
    // byte would be read back as the list's terminator.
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
            u8(0);
            break;
        // Each fixed-size integer type checks its range first, so a value stored with a type too
        // small for it is refused instead of wrapping.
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
        // Ten stored bytes are written unchanged, which keeps bit patterns a double cannot hold.
        // Otherwise the double is widened.
        case tExtended:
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
            // Elements must be non-empty because the reader stops at the first empty short string.
            for (const std::string &e : v.set) {
                if (e.empty())
                    refuse("empty set element name");
                shortStr(e, "set element");
            }
            u8(0);
            break;
        case tCollection:
            // Each item is a tList byte, its properties and a 0. One more 0 ends the collection,
            // which the reader can tell apart because an item must start with tList.
            for (const auto &item : v.items) {
                u8(tList);
                props(item, depth + 1);
                u8(0);
            }
            u8(0);
            break;
        case tSingle: {
            // Narrowed to float, so any precision beyond single is lost on write.
            float fl = static_cast<float>(v.f);
            uint32_t b;
            std::memcpy(&b, &fl, 4);
            le(b, 4);
            break;
        }
        case tCurrency:
        case tInt64:
            le(static_cast<uint64_t>(v.i), 8);
            break;
        case tDate:
        case tDouble:
            f64(v.f);
            break;
        case tWString:
            // The length counts UTF-16 code units, and each unit is written as two little-endian
            // bytes.
            len32(v.wide.size());
            for (char16_t c : v.wide)
                le(c, 2);
            break;
        default:
            refuse("unknown value type " + std::to_string(v.type));
        }
    }

    // Writes, in order: an optional prefix byte (high nibble F, flags in the low nibble), a child
    // position if flag bit 2 is set, the class name, the component name, properties ending in 0,
    // and children ending in 0.
    void component(const IComponent &c, int depth)
    {
        if (depth > kMaxDepth)
            refuse("nesting too deep");
        if (c.hasPrefix) {
            if (c.flags > 0x0F)
                refuse("prefix flags above 0x0F");
            u8(static_cast<uint8_t>(0xF0 | c.flags));
            if (c.flags & 2) {
                // vInt picks the narrowest integer type. A position that needs 64 bits is refused
                // because the reader accepts only 8-, 16- and 32-bit types here.
                IValue pos = vInt(c.childPos);
                if (pos.type == tInt64)
                    refuse("child position outside 32 bits");
                value(pos, depth, false);
            }
        }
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
    // Stores a reference, so the string must outlive the reader.
    explicit Reader(const std::string &d) : data(d) {}

    const std::string &data;
    size_t pos = 0;

    size_t left() const { return data.size() - pos; }
    // Every read passes through need, so truncated input fails with its offset instead of reading
    // past the end.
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
    // Looks at the next byte without consuming it. Lists use this to spot their 0 terminator
    // before reading an element.
    uint8_t peek(const char *what)
    {
        need(1, what);
        return static_cast<uint8_t>(data[pos]);
    }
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
    // A length with the top bit set would be negative as a signed count, so it fails before any
    // huge read is attempted.
    size_t len32(const char *what)
    {
        uint32_t n = static_cast<uint32_t>(le(4, what));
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

    std::vector<IProp> props(int depth)
    {
        std::vector<IProp> ps;
        // A written property name is never empty, so a 0 here always marks the end of the list.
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
        // Kept so that an unknown type is reported at the offset of its type byte, not after it.
        const size_t at = pos;
        IValue v;
        v.type = u8("value type");
        switch (v.type) {
        // A tEnd read here is just a bare type byte. Only inside a list does a 0 act as the
        // terminator, and that is checked by peek before each element.
        case tEnd:
        case tFalse:
        case tTrue:
        case tNil:
            break;
        case tList:
            while (peek("list") != 0)
                v.list.push_back(value(depth + 1));
            ++pos;
            break;
        case tInt8:
            v.i = static_cast<int8_t>(le(1, "8-bit integer"));
            break;
        case tInt16:
            v.i = static_cast<int16_t>(le(2, "16-bit integer"));
            break;
        case tInt32:
            v.i = static_cast<int32_t>(le(4, "32-bit integer"));
            break;
        // The raw bytes are kept alongside the converted double, so writing the value again
        // reproduces the exact 10 bytes.
        case tExtended:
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
            // Stops at the first empty name, which also consumes its 0 length byte.
            for (;;) {
                std::string e = shortStr("set element");
                if (e.empty())
                    break;
                v.set.push_back(std::move(e));
            }
            break;
        case tCollection:
            // u8 consumes the byte. A 0 ends the collection, and any byte other than tList is
            // malformed.
            for (;;) {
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
            // need checks all 2n bytes before resize, so a large bogus length fails without
            // allocating.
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

    IComponent component(int depth)
    {
        if (depth > kMaxDepth)
            fail("components nested deeper than " + std::to_string(kMaxDepth));
        IComponent c;
        uint8_t b = peek("component");
        // Mirrors the writer: a first byte with high nibble 0xF is a prefix, not a class-name
        // length. This is why the writer refuses unprefixed class names of 240 bytes or more.
        if ((b & 0xF0) == 0xF0) {
            ++pos;
            c.hasPrefix = true;
            c.flags = b & 0x0F;
            if (c.flags & 2) {
                IValue p = value(depth + 1);
                // The child position is an ordinary typed value and must be one of the three
                // narrow integer types.
                if (p.type != tInt8 && p.type != tInt16 && p.type != tInt32)
                    fail("child position is not an integer");
                c.childPos = p.i;
            }
        }
        c.className = shortStr("class name");
        // An empty class name could not be told apart from the 0 that ends a child list.
        if (c.className.empty())
            fail("empty class name at offset " + std::to_string(pos - 1));
        c.name = shortStr("component name");
        c.props = props(depth);
        while (peek("child list") != 0)
            c.children.push_back(component(depth + 1));
        ++pos;
        return c;
    }
};

// Encodes one code point as 1 to 4 UTF-8 bytes chosen by range; e.g. U+00E9 is below 0x800 and
// gives C3 A9. Its only caller passes values up to 0x10FFFF, with lone surrogates already
// replaced.
void appendUtf8(std::string &out, uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// ---------------------------------------------------------------------------------------------------
// Blowfish modes

struct Bf {
    BF_KEY key;
    explicit Bf(const std::string &k)
    {
        // Keys from bfKeyFromPassword are at most 56 bytes and always pass this check. The ECB
        // block helpers hand caller keys straight here.
        if (k.empty() || k.size() > 72)
            throw std::invalid_argument("Blowfish key must be 1 to 72 bytes");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        BF_set_key(&key, static_cast<int>(k.size()), reinterpret_cast<const unsigned char *>(k.data()));
#pragma GCC diagnostic pop
    }
    // Transforms exactly one 8-byte block. The CBC and CFB modes below are built from it.
    void run(const unsigned char *in, unsigned char *out, bool enc) const
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        BF_ecb_encrypt(in, out, &key, enc ? BF_ENCRYPT : BF_DECRYPT);
#pragma GCC diagnostic pop
    }
    void enc(const unsigned char *in, unsigned char *out) const
    {
        run(in, out, true);
    }
    void dec(const unsigned char *in, unsigned char *out) const
    {
        run(in, out, false);
    }
};

void xor8(unsigned char *dst, const unsigned char *a, const unsigned char *b)
{
    for (int k = 0; k < 8; ++k)
        dst[k] = a[k] ^ b[k];
}

// Views string bytes as unsigned for the C APIs, optionally from an offset.
const unsigned char *ucp(const std::string &s, size_t off = 0)
{
    return reinterpret_cast<const unsigned char *>(s.data()) + off;
}

} // namespace

// ---------------------------------------------------------------------------------------------------

std::string encodeStream(const IComponent &root)
{
    Writer w;
    w.out = "TPF0";
    w.component(root, 0);
    return std::move(w.out);
}

// Requires the four-byte signature and rejects bytes left over after the root, so anything
// appended is an error rather than ignored.
IComponent decodeStream(const std::string &data)
{
    Reader r(data);
    if (data.size() < 4 || data.compare(0, 4, "TPF0") != 0)
        fail("missing TPF0 signature");
    r.pos = 4;
    IComponent root = r.component(0);
    if (r.left() != 0)
        fail(std::to_string(r.left()) + " bytes after the root component");
    return root;
}

// The key bytes are the password's UTF-16LE code units. Up to 56 bytes (28 code units) they are
// used as they are; longer ones are replaced by their 20-byte SHA-1 digest. E.g. a 30-character
// password gives 60 bytes, which get hashed.
std::string bfKeyFromPassword(const std::u16string &password)
{
    if (password.empty())
        throw std::invalid_argument("Blowfish: there is no password");
    std::string b;
    for (char16_t c : password) {
        b.push_back(static_cast<char>(c & 0xFF));
        b.push_back(static_cast<char>(c >> 8));
    }
    if (b.size() <= 56)
        return b;
    unsigned char d[SHA_DIGEST_LENGTH];
    SHA1(ucp(b), b.size(), d);
    return std::string(reinterpret_cast<char *>(d), sizeof d);
}

// Returns the IV followed by ciphertext exactly as long as the plaintext. Empty plaintext gives an
// empty result with no IV. The key is derived before the IV is checked, so an empty password fails
// first.
std::string bfEncryptWithIv(const std::string &plain, const std::u16string &password, const std::string &iv)
{
    const Bf bf(bfKeyFromPassword(password));
    if (iv.size() != 8)
        throw std::invalid_argument("Blowfish: IV must be 8 bytes");
    const size_t n = plain.size();
    if (n == 0)
        return {};
    std::string out = iv;
    out.resize(8 + n);
    unsigned char *o = reinterpret_cast<unsigned char *>(out.data()) + 8;
    const unsigned char *p = ucp(plain);

    // Under one block this is 8-bit CFB: encrypt the register, XOR one plaintext byte with its
    // first byte, then shift the ciphertext byte in. E.g. n = 5 costs five block encryptions.
    if (n < 8) {
        unsigned char reg[8], ks[8];
        std::memcpy(reg, iv.data(), 8);
        for (size_t k = 0; k < n; ++k) {
            bf.enc(reg, ks);
            o[k] = p[k] ^ ks[0];
            std::memmove(reg, reg + 1, 7);
            reg[7] = o[k];
        }
        return out;
    }

    // E.g. n = 20 gives m = 2 and r = 4, so one block is chained normally and the second block
    // plus the 4-byte tail go through the stealing step. With r == 0, all m blocks are plain CBC.
    const size_t m = n / 8, r = n % 8;
    unsigned char prev[8], t[8];
    std::memcpy(prev, iv.data(), 8);
    const size_t chained = r == 0 ? m : m - 1;
    for (size_t b = 0; b < chained; ++b) {
        xor8(t, p + 8 * b, prev);
        bf.enc(t, o + 8 * b);
        std::memcpy(prev, o + 8 * b, 8);
    }
    if (r == 0)
        return out;

    // Last full block and the tail: prev is C(m-1) (the IV when m == 1).
    unsigned char cm[8], q[8];
    // cm is the ordinary CBC encryption of the last full block. Its trailing 8-r bytes pad the
    // tail in q, and only its first r bytes are kept, as the final short piece.
    xor8(t, p + 8 * (m - 1), prev);
    bf.enc(t, cm);
    std::memcpy(q, p + 8 * m, r);
    std::memcpy(q + r, cm + r, 8 - r);
    // The padded tail, chained with the same prev, is encrypted into the last full block's slot,
    // so the output stays exactly n bytes.
    xor8(t, q, prev);
    bf.enc(t, o + 8 * (m - 1)); // X
    std::memcpy(o + 8 * m, cm, r);
    return out;
}

// Takes a fresh IV from OpenSSL's random generator, so two encryptions of the same data differ.
// bfEncryptWithIv gives repeatable output.
std::string bfEncrypt(const std::string &plain, const std::u16string &password)
{
    std::string iv(8, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(iv.data()), 8) != 1)
        throw std::runtime_error("Blowfish: no random bytes for the IV");
    return bfEncryptWithIv(plain, password, iv);
}

// Inverse of bfEncryptWithIv. Empty input gives empty output, 1 to 7 bytes are refused as shorter
// than the IV, and exactly 8 bytes give empty plaintext.
std::string bfDecrypt(const std::string &cipher, const std::u16string &password)
{
    const Bf bf(bfKeyFromPassword(password));
    if (cipher.empty())
        return {};
    if (cipher.size() < 8)
        throw std::runtime_error("Blowfish: ciphertext of " + std::to_string(cipher.size()) +
                                 " bytes is shorter than its IV");
    const size_t n = cipher.size() - 8;
    const unsigned char *iv = ucp(cipher);
    const unsigned char *c = ucp(cipher, 8);
    std::string out(n, '\0');
    unsigned char *o = reinterpret_cast<unsigned char *>(out.data());

    // The CFB register takes in ciphertext bytes, matching what the encryptor shifted in.
    if (n < 8) {
        unsigned char reg[8], ks[8];
        std::memcpy(reg, iv, 8);
        for (size_t k = 0; k < n; ++k) {
            bf.enc(reg, ks);
            o[k] = c[k] ^ ks[0];
            std::memmove(reg, reg + 1, 7);
            reg[7] = c[k];
        }
        return out;
    }

    const size_t m = n / 8, r = n % 8;
    // Points into the ciphertext, which is the chaining value CBC needs for the next block.
    const unsigned char *prev = iv;
    unsigned char t[8];
    const size_t chained = r == 0 ? m : m - 1;
    for (size_t b = 0; b < chained; ++b) {
        bf.dec(c + 8 * b, t);
        xor8(o + 8 * b, t, prev);
        prev = c + 8 * b;
    }
    if (r == 0)
        return out;

    // x is the stolen block in the last full slot and h is the r-byte tail. Decrypting x recovers
    // the padded tail q; its first r bytes are plaintext, and the rest completes cm, whose
    // decryption yields the last full block. E.g. n = 13 gives m = 1, r = 5, and prev stays the
    // IV.
    const unsigned char *x = c + 8 * (m - 1);
    const unsigned char *h = c + 8 * m;
    unsigned char q[8], cm[8];
    bf.dec(x, t);
    xor8(q, t, prev);
    std::memcpy(o + 8 * m, q, r); // T
    std::memcpy(cm, h, r);
    std::memcpy(cm + r, q + r, 8 - r);
    bf.dec(cm, t);
    xor8(o + 8 * (m - 1), t, prev);
    return out;
}

// Takes raw key bytes, not a password. The key is expanded again on every call.
std::string bfEcbEncryptBlock(const std::string &key, const std::string &block)
{
    if (block.size() != 8)
        throw std::invalid_argument("Blowfish block must be 8 bytes");
    std::string out(8, '\0');
    Bf(key).enc(ucp(block), reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

std::string bfEcbDecryptBlock(const std::string &key, const std::string &block)
{
    if (block.size() != 8)
        throw std::invalid_argument("Blowfish block must be 8 bytes");
    std::string out(8, '\0');
    Bf(key).dec(ucp(block), reinterpret_cast<unsigned char *>(out.data()));
    return out;
}

// A fixed built-in password, returned by reference to a single static string.
const std::u16string &skinPassword()
{
    static const std::u16string pw = u"7B1E9A4C-5F28-4D6B-9C3E-A18F62D0E5B7";
    return pw;
}

std::string zlibCompress(const std::string &data)
{
    // compressBound gives the worst-case size, so one compress2 call is enough. The string is then
    // shrunk to the bytes actually written.
    uLongf cap = compressBound(static_cast<uLong>(data.size()));
    std::string out(cap, '\0');
    int rc = compress2(reinterpret_cast<Bytef *>(out.data()), &cap, ucp(data), static_cast<uLong>(data.size()),
                       Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK)
        throw std::runtime_error("zlib: compress2 failed with " + std::to_string(rc));
    out.resize(cap);
    return out;
}

// Inflates in 16 KiB steps. It refuses output over 256 MiB, a stream that ends early (reported as
// Z_BUF_ERROR when no progress is possible), and any bytes after the stream's end.
std::string zlibDecompress(const std::string &data)
{
    constexpr size_t kCap = size_t(256) << 20;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw std::runtime_error("zlib: inflateInit failed");
    zs.next_in = const_cast<Bytef *>(ucp(data));
    zs.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buf[16384];
    int rc;
    do {
        zs.next_out = reinterpret_cast<Bytef *>(buf);
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            std::string msg = zs.msg ? zs.msg : "error " + std::to_string(rc);
            if (rc == Z_BUF_ERROR)
                msg = "truncated stream";
            inflateEnd(&zs);
            throw std::runtime_error("zlib: " + msg);
        }
        out.append(buf, sizeof buf - zs.avail_out);
        if (out.size() > kCap) {
            inflateEnd(&zs);
            throw std::runtime_error("zlib: inflated data exceeds 256 MiB");
        }
    } while (rc != Z_STREAM_END);
    // Read before inflateEnd releases the stream state. A nonzero value means data followed the
    // compressed stream.
    const size_t rest = zs.avail_in;
    inflateEnd(&zs);
    if (rest != 0)
        throw std::runtime_error("zlib: " + std::to_string(rest) + " bytes after the end of the stream");
    return out;
}

std::string encryptSkin(const std::string &componentStream, const std::u16string &password)
{
    // Compression happens before encryption, and decryptSkin undoes the two in reverse order.
    return bfEncrypt(zlibCompress(componentStream), password);
}

std::string decryptSkin(const std::string &file, const std::u16string &password)
{
    return zlibDecompress(bfDecrypt(file, password));
}

// ---------------------------------------------------------------------------------------------------
// Values

static IValue typed(uint8_t t)
{
    IValue v;
    v.type = t;
    return v;
}

// Picks the narrowest integer type that holds x; e.g. 100 is 8-bit, 200 and -129 are 16-bit, 40000
// is 32-bit, and 2^31 is 64-bit.
IValue vInt(int64_t x)
{
    if (x >= -128 && x <= 127)
        return vInt8(static_cast<int8_t>(x));
    if (x >= -32768 && x <= 32767)
        return vInt16(static_cast<int16_t>(x));
    if (x >= std::numeric_limits<int32_t>::min() && x <= std::numeric_limits<int32_t>::max())
        return vInt32(static_cast<int32_t>(x));
    return vInt64(x);
}
IValue vInt8(int8_t x)
{
    IValue v = typed(tInt8);
    v.i = x;
    return v;
}
IValue vInt16(int16_t x)
{
    IValue v = typed(tInt16);
    v.i = x;
    return v;
}
IValue vInt32(int32_t x)
{
    IValue v = typed(tInt32);
    v.i = x;
    return v;
}
IValue vInt64(int64_t x)
{
    IValue v = typed(tInt64);
    v.i = x;
    return v;
}

// Chooses the encoding by size. If the UTF-8 bytes are fewer than the UTF-16 bytes, the text stays
// narrow: a short or long string when pure ASCII, a UTF-8 string otherwise; else it goes wide.
// E.g. "abc" (3 < 6) is a short string, "aé" (3 < 4) is UTF-8, and "é" (2 < 2 fails) and the empty
// string are wide. Invalid UTF-8 throws from utf8ToUtf16.
IValue vStr(std::string_view utf8)
{
    const std::u16string w = utf8ToUtf16(utf8);
    if (utf8.size() < 2 * w.size()) {
        bool high = false;
        for (char c : utf8)
            high |= static_cast<uint8_t>(c) >= 0x80;
        if (high)
            return vUtf8(utf8);
        return utf8.size() > 255 ? vLongString(utf8) : vShortString(utf8);
    }
    return vWide(w);
}

static IValue withBytes(uint8_t t, std::string_view b)
{
    IValue v = typed(t);
    v.bytes = std::string(b);
    return v;
}
IValue vShortString(std::string_view b)
{
    return withBytes(tString, b);
}
IValue vLongString(std::string_view b)
{
    return withBytes(tLString, b);
}
IValue vUtf8(std::string_view b)
{
    return withBytes(tUtf8String, b);
}
IValue vIdent(std::string_view b)
{
    return withBytes(tIdent, b);
}
IValue vBinary(std::string_view b)
{
    return withBytes(tBinary, b);
}
IValue vWide(std::u16string_view text)
{
    IValue v = typed(tWString);
    v.wide = std::u16string(text);
    return v;
}
IValue vBool(bool b)
{
    return typed(b ? tTrue : tFalse);
}
IValue vSet(std::vector<std::string> elements)
{
    IValue v = typed(tSet);
    v.set = std::move(elements);
    return v;
}
IValue vCollection(std::vector<std::vector<IProp>> items)
{
    IValue v = typed(tCollection);
    v.items = std::move(items);
    return v;
}
IValue vList(std::vector<IValue> values)
{
    IValue v = typed(tList);
    v.list = std::move(values);
    return v;
}
IValue vNil()
{
    return typed(tNil);
}
IValue vEnd()
{
    return typed(tEnd);
}
// f goes through the 10-byte form, so it equals what decoding those bytes gives and operator== can
// match a decoded value.
IValue vExtended(double x)
{
    IValue v = typed(tExtended);
    v.bytes = doubleToExtended(x);
    v.f = extendedToDouble(v.bytes);
    return v;
}
IValue vSingle(float x)
{
    IValue v = typed(tSingle);
    v.f = x;
    return v;
}
IValue vDouble(double x)
{
    IValue v = typed(tDouble);
    v.f = x;
    return v;
}
IValue vDate(double x)
{
    IValue v = typed(tDate);
    v.f = x;
    return v;
}
// raw is stored as the 64-bit integer itself, with no scaling done here.
IValue vCurrency(int64_t raw)
{
    IValue v = typed(tCurrency);
    v.i = raw;
    return v;
}

// ---------------------------------------------------------------------------------------------------
// Conversions

std::u16string utf8ToUtf16(std::string_view s)
{
    // Rejects stray continuation bytes, truncated sequences, overlong forms, code points above
    // 0x10FFFF and surrogates, reporting the byte offset. Code points above 0xFFFF become
    // surrogate pairs.
    std::u16string out;
    size_t k = 0;
    auto bad = [&] { throw std::invalid_argument("invalid UTF-8 at byte " + std::to_string(k)); };
    while (k < s.size()) {
        uint8_t b = static_cast<uint8_t>(s[k]);
        uint32_t cp;
        int extra;
        if (b < 0x80) {
            cp = b;
            extra = 0;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            extra = 3;
        } else {
            bad();
        }
        // A sequence with extra continuation bytes ends at k+extra, which must still lie inside
        // the string. For ASCII extra is 0, and k < size already holds.
        if (k + static_cast<size_t>(extra) >= s.size())
            bad();
        for (int e = 1; e <= extra; ++e) {
            uint8_t c = static_cast<uint8_t>(s[k + e]);
            if ((c & 0xC0) != 0x80)
                bad();
            cp = (cp << 6) | (c & 0x3F);
        }
        // The smallest code point each length may encode; e.g. C0 80 decodes to 0 with one extra
        // byte and is refused as overlong.
        static const uint32_t minCp[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < minCp[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            bad();
        // E.g. U+1F600 minus 0x10000 is 0xF600, which gives D83D then DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        k += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// Joins a high surrogate with a following low one. Any lone surrogate becomes U+FFFD, so text
// containing one does not survive a round trip through utf8ToUtf16.
std::string utf16ToUtf8(std::u16string_view w)
{
    std::string out;
    for (size_t k = 0; k < w.size(); ++k) {
        uint32_t c = w[k];
        if (c >= 0xD800 && c <= 0xDBFF && k + 1 < w.size() && w[k + 1] >= 0xDC00 && w[k + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (w[k + 1] - 0xDC00);
            ++k;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    return out;
}

// Builds the 80-bit form: a 64-bit little-endian mantissa with an explicit integer bit, then the
// sign and a 15-bit exponent rebiased from 1023 to 16383. E.g. 1.0 (e = 1023) gives mantissa 1<<63
// and exponent 0x3FFF.
std::string doubleToExtended(double d)
{
    uint64_t b;
    std::memcpy(&b, &d, 8);
    const bool neg = b >> 63;
    const int e = static_cast<int>((b >> 52) & 0x7FF);
    const uint64_t frac = b & ((uint64_t(1) << 52) - 1);
    uint64_t mant = 0;
    int exp = 0;
    if (e == 0x7FF) {
        exp = 0x7FFF;
        // Infinity keeps only the integer bit. A NaN also sets bit 62, with its payload shifted
        // up.
        mant = (uint64_t(1) << 63) | (frac ? (uint64_t(1) << 62) | (frac << 11) : 0);
    } else if (e == 0) {
        if (frac != 0) { // subnormal double: normal in the wider exponent range
            // p is the top set bit, and shifting it to bit 63 normalises the value. E.g. the
            // smallest subnormal (frac = 1) gives p = 0, mantissa 1<<63 and exponent 16383 - 1074.
            int p = 63 - __builtin_clzll(frac);
            mant = frac << (63 - p);
            exp = p - 1074 + 16383;
        }
    } else {
        mant = (uint64_t(1) << 63) | (frac << 11);
        exp = e - 1023 + 16383;
    }
    std::string out(10, '\0');
    for (int k = 0; k < 8; ++k)
        out[k] = static_cast<char>(mant >> (8 * k));
    const uint16_t se = static_cast<uint16_t>((neg ? 0x8000 : 0) | exp);
    out[8] = static_cast<char>(se & 0xFF);
    out[9] = static_cast<char>(se >> 8);
    return out;
}

// The value is the mantissa times 2^(exp - 16383 - 63), with exponent 0 treated as 1 for
// denormals. Converting the 64-bit mantissa to double rounds it to 53 bits, and ldexp overflows or
// underflows outside double's range.
double extendedToDouble(const std::string &x)
{
    if (x.size() != 10)
        throw std::invalid_argument("extended float must be 10 bytes");
    uint64_t mant = 0;
    for (int k = 0; k < 8; ++k)
        mant |= static_cast<uint64_t>(static_cast<uint8_t>(x[k])) << (8 * k);
    const uint16_t se = static_cast<uint16_t>(static_cast<uint8_t>(x[8]) | (static_cast<uint8_t>(x[9]) << 8));
    const bool neg = se & 0x8000;
    const int exp = se & 0x7FFF;
    double r;
    // Infinity versus NaN is decided by the 63 fraction bits alone, ignoring the integer bit.
    if (exp == 0x7FFF)
        r = (mant << 1) == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    else if (mant == 0)
        r = 0.0;
    else
        r = std::ldexp(static_cast<double>(mant), (exp == 0 ? 1 : exp) - 16383 - 63);
    return neg ? -r : r;
}

// ---------------------------------------------------------------------------------------------------
// Lookups and dumps

const IProp *findProp(const std::vector<IProp> &props, std::string_view name)
{
    // A linear scan that returns the first property with the name, or null. The pointer is valid
    // only while the vector is left unchanged.
    for (const IProp &p : props)
        if (p.name == name)
            return &p;
    return nullptr;
}

const IProp *findProp(const IComponent &c, std::string_view name)
{
    return findProp(c.props, name);
}

// Searches depth-first, each child before its own descendants and those before later siblings. It
// matches the component name, not the class name, and returns the first hit or null.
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

// Bytes outside printable ASCII, plus the quote and backslash, become \xHH, so UTF-8 text shows as
// escaped bytes.
static std::string quoted(const std::string &s)
{
    std::string o = "\"";
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : s) {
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

// Prefixes the numeric type code, so dumps tell e.g. a short string from a long one. Floats print
// with 17 significant digits, which is enough to tell any two doubles apart. Binary shows only its
// size, and tEnd or unknown types show only the prefix.
std::string toText(const IValue &v)
{
    std::ostringstream o;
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
        o << v.bytes.size() << " bytes";
        break;
    case tWString:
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

// Indents two spaces per level, with properties one step deeper than their object line and end
// closing each object.
std::string toText(const IComponent &c, int indent)
{
    const std::string pad(static_cast<size_t>(indent) * 2, ' ');
    std::string o = pad + "object " + c.name + ": " + c.className + "\n";
    for (const IProp &p : c.props)
        o += pad + "  " + p.name + " = " + toText(p.value) + "\n";
    for (const IComponent &ch : c.children)
        o += toText(ch, indent + 1);
    return o + pad + "end\n";
}

} // namespace vorn::indep
