// The independent codec's value builders: one IValue of each type, by the writer's rules where it has them.
#include "skincodec.h"

#include <limits>

namespace vorn::indep {

// Every builder starts here, so the type tag is set before any payload field is filled.
static IValue typed(uint8_t t)
{
    IValue v;
    v.type = t;
    return v;
}

// Picks the narrowest signed width whose range holds x, testing from 8 bits up. 100 gives tInt8.
// 200 fails the -128..127 test and gives tInt16. 70000 gives tInt32. 2^31 falls through to tInt64.
// Every width keeps the number in the same field i.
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

IValue vStr(std::string_view utf8)
{
    const std::u16string w = utf8ToUtf16(utf8);
    // UTF-8 bytes fewer than twice the UTF-16 units means an 8-bit form is smaller. "abc" is 3
    // bytes against 6. One three-byte CJK character is 3 against 2 and goes wide. Empty text gives
    // 0 < 0, so it too is built wide.
    if (utf8.size() < 2 * w.size()) {
        bool high = false;
        // Any byte of 0x80 or above marks non-ASCII text, which keeps its UTF-8 form.
        for (char c : utf8)
            high |= static_cast<uint8_t>(c) >= 0x80;
        if (high)
            return vUtf8(utf8);
        // Pure ASCII of up to 255 bytes is a short string; 256 bytes or more makes a long one.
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
IValue vExtended(double x)
{
    IValue v = typed(tExtended);
    v.bytes = doubleToExtended(x);
    // f is read back from the stored bytes, so it holds what those bytes decode to rather than the
    // argument itself.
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
IValue vCurrency(int64_t raw)
{
    IValue v = typed(tCurrency);
    v.i = raw;
    return v;
}

} // namespace vorn::indep
