// The independent codec's conversions: UTF-8 and UTF-16 text, and the 80-bit extended float.
#include "skincodec.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace vorn::indep {

namespace {

// Encodes one code point as 1 to 4 UTF-8 bytes without validating it; U+20AC becomes E2 82 AC.
// Callers here pass only values up to 0x10FFFF.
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

} // namespace

// Decodes strictly: a bad lead byte, a missing or wrong continuation byte, an overlong form, a
// surrogate code point or one above 0x10FFFF throws with the offset of the sequence's first byte.
std::u16string utf8ToUtf16(std::string_view s)
{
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
        // The last continuation byte sits at k + extra, so that index must be inside the string.
        if (k + static_cast<size_t>(extra) >= s.size())
            bad();
        for (int e = 1; e <= extra; ++e) {
            uint8_t c = static_cast<uint8_t>(s[k + e]);
            if ((c & 0xC0) != 0x80)
                bad();
            cp = (cp << 6) | (c & 0x3F);
        }
        // The smallest code point each length may carry; C0 80 decodes to 0 with extra = 1 and is
        // refused as overlong.
        static const uint32_t minCp[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < minCp[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            bad();
        // Code points above the BMP become a surrogate pair; U+1F600 gives 0xF600 after
        // subtracting, so D83D then DE00.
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

std::string utf16ToUtf8(std::u16string_view w)
{
    std::string out;
    for (size_t k = 0; k < w.size(); ++k) {
        uint32_t c = w[k];
        // A high surrogate followed by a low one combines into one code point; any other surrogate
        // becomes U+FFFD.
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

// Produces the 10-byte x87 extended layout: an 8-byte mantissa with explicit integer bit, then
// sign and a 15-bit exponent biased by 16383, all little-endian. For 1.0 the mantissa is 1 << 63
// and the exponent 0x3FFF. A zero keeps its sign with mantissa and exponent 0.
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
        // Infinity keeps a mantissa of just the integer bit; a NaN also gets bit 62 set plus its
        // fraction bits.
        mant = (uint64_t(1) << 63) | (frac ? (uint64_t(1) << 62) | (frac << 11) : 0);
    } else if (e == 0) {
        if (frac != 0) { // subnormal double: normal in the wider exponent range
            // p is the top set bit of frac; the value frac * 2^-1074 then equals mant * 2^(exp -
            // 16383 - 63). For the smallest subnormal, p = 0 and exp is 15309.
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

// The value is mant * 2^(exp - 16383 - 63), and an exponent field of 0 is read as 1, as for
// denormals. Results outside double's range overflow or underflow in ldexp.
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
    if (exp == 0x7FFF)
        r = (mant << 1) == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
    else if (mant == 0)
        r = 0.0;
    else
        r = std::ldexp(static_cast<double>(mant), (exp == 0 ? 1 : exp) - 16383 - 63);
    return neg ? -r : r;
}

} // namespace vorn::indep
