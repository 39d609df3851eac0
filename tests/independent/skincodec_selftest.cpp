// Checks of the independent skin codec itself, so that a disagreement with the main code can be
// trusted to point at the main code. Byte fixtures below are written by hand from the format's table,
// not produced by the encoder, so encoder and decoder cannot share a mistake unnoticed.
#include "skincodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>

using namespace vorn::indep;

namespace {

// Each int is cast to char, so values 128 to 255 give the bytes 0x80 to 0xFF that the fixtures
// spell out.
std::string bytes(std::initializer_list<int> b)
{
    std::string s;
    for (int c : b)
        s.push_back(static_cast<char>(c));
    return s;
}

// Reads two hex digits per byte; a trailing odd digit is dropped because the loop needs a full
// pair.
std::string fromHex(std::string_view h)
{
    std::string s;
    for (size_t k = 0; k + 1 < h.size(); k += 2)
        s.push_back(static_cast<char>(std::stoi(std::string(h.substr(k, 2)), nullptr, 16)));
    return s;
}

// The result has a's length, so b must be at least as long as a.
std::string xorStr(const std::string &a, const std::string &b)
{
    std::string r(a.size(), '\0');
    for (size_t k = 0; k < a.size(); ++k)
        r[k] = static_cast<char>(a[k] ^ b[k]);
    return r;
}

// A form using every value type once, nested lists and collections, a prefixed child and a
// grandchild.
IComponent everyTypeForm()
{
    IComponent root;
    root.className = "TuForm";
    root.name = "LoginForm";
    root.props = {
        {"Tag0", vEnd()},
        {"Items", vList({vInt(1), vStr("x"), vList({vBool(true), vNil()}), vList({})})},
        {"Left", vInt8(-5)},
        {"Top", vInt16(-300)},
        {"Width", vInt32(100000)},
        {"Ext", vExtended(-1234.5625)},
        {"Caption", vShortString("Launcher")},
        {"Color", vIdent("clWindow")},
        {"Visible", vBool(false)},
        {"Enabled", vBool(true)},
        {"Icon.Data", vBinary(std::string("\0\1\2\xFF", 4))},
        {"Anchors", vSet({"akLeft", "akTop"})},
        {"Hint", vLongString(std::string(300, 'h'))},
        {"PopupMenu", vNil()},
        {"EmbeddedFiles",
         vCollection(
             {{{"Path", vStr("a/b.dll")}, {"ZLib", vBool(true)}}, {}, {{"Inner", vCollection({{{"X", vInt(2)}}})}}})},
        {"Ratio", vSingle(0.25f)},
        {"Price", vCurrency(-123456789012LL)},
        {"When", vDate(45000.75)},
        {"Title", vWide(u"\u767b\u5f55\U0001F600")},
        {"Big", vInt64(-(int64_t(1) << 40))},
        {"Text", vUtf8("caf\xC3\xA9")},
        {"Scale", vDouble(std::numeric_limits<double>::denorm_min())},
        {"EmptySet", vSet({})},
        {"EmptyWide", vWide(u"")},
    };
    // flags holds bit 2, so childPos 1000 goes into the stream; bit 1 is carried along only to
    // show it survives the round trip.
    IComponent panel;
    panel.hasPrefix = true;
    panel.flags = 2 | 1;
    panel.childPos = 1000;
    panel.className = "TuPanel";
    panel.name = "Panel1";
    panel.props = {{"Font.Height", vInt(-12)}};
    IComponent button;
    button.className = "TuImageButton";
    button.name = "";
    // An unnamed component holding a 70000-byte payload, so binary lengths are tested well beyond
    // one or two length bytes.
    button.props = {{"Picture.Data", vBinary(std::string(70000, '\x89'))}};
    panel.children.push_back(button);
    IComponent timer;
    timer.className = "TTimer";
    timer.name = "Timer1";
    // Order matters: the timer comes before the panel, and == on children compares them in order.
    root.children = {timer, panel};
    return root;
}

} // namespace

TEST(IndependentSkinCodec, RoundTripsEveryValueType)
{
    const IComponent form = everyTypeForm();
    bool seen[22] = {};
    // Recurses into list elements and collection item values, since those are where tEnd, nested
    // tNil and the inner collection sit; set elements are plain strings and carry no type.
    std::function<void(const IValue &)> mark = [&](const IValue &v) {
        seen[v.type] = true;
        for (const IValue &e : v.list)
            mark(e);
        for (const auto &item : v.items)
            for (const IProp &p : item)
                mark(p.value);
    };
    for (const IProp &p : form.props)
        mark(p.value);
    for (int t = 0; t < 22; ++t)
        EXPECT_TRUE(seen[t]) << "fixture lacks value type " << t;

    // Decoding must rebuild the same tree, and re-encoding it must give the identical bytes, so
    // nothing in the tree is lost or left to the writer's choice.
    const std::string stream = encodeStream(form);
    const IComponent back = decodeStream(stream);
    EXPECT_EQ(back, form) << toText(back) << "\nexpected:\n" << toText(form);
    EXPECT_EQ(encodeStream(back), stream);
}

TEST(IndependentSkinCodec, MatchesHandWrittenBytes)
{
    IComponent root;
    root.className = "TuForm";
    root.name = "F";
    root.props = {{"A", vInt(300)},
                  {"B", vStr("hi")},
                  {"C", vSet({"x"})},
                  {"D", vWide(u"\u4e2d")},
                  {"E", vExtended(1.0)},
                  {"G", vList({vInt(-1)})},
                  {"H", vCollection({{{"P", vBool(false)}}})},
                  {"I", vNil()}};
    IComponent child;
    child.hasPrefix = true;
    child.flags = 2;
    child.childPos = 7;
    child.className = "T";
    child.name = "";
    root.children = {child};

    // Traced by hand: 300 = 0x012C, so it is written as type 3 with bytes 2C 01; the wide length
    // is a 4-byte little-endian 1 followed by U+4E2D as 2D 4E; 1.0 in extended form is mantissa
    // 0x8000000000000000 with exponent 0x3FFF; the list holds int8 0xFF (-1) and then 0; the
    // collection has item byte 1, prop P false (8), then 0 ending the item and 0 ending the
    // collection; the child starts with 0xF2 = 0xF0|2, then int8 7 as childPos, class "T", an
    // empty name and two end bytes.
    const std::string expected =
        "TPF0" + bytes({6}) + "TuForm" + bytes({1}) + "F" + bytes({1, 'A', 3, 0x2C, 0x01}) +         // 300 as 16-bit
        bytes({1, 'B', 6, 2, 'h', 'i'}) +                                                            // short string
        bytes({1, 'C', 11, 1, 'x', 0}) +                                                             // set
        bytes({1, 'D', 18, 1, 0, 0, 0, 0x2D, 0x4E}) +                                                // wide string
        bytes({1, 'E', 5, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}) + bytes({1, 'G', 1, 2, 0xFF, 0}) + // list
        bytes({1, 'H', 14, 1, 1, 'P', 8, 0, 0}) +                                                    // collection
        bytes({1, 'I', 13}) +                                                                        // nil
        bytes({0}) +                           // end of properties
        bytes({0xF2, 2, 7, 1, 'T', 0, 0, 0}) + // prefixed child
        bytes({0});                            // end of children
    EXPECT_EQ(encodeStream(root), expected);
    EXPECT_EQ(decodeStream(expected), root);
}

TEST(IndependentSkinCodec, WriterChoosesTypes)
{
    // Each value must take the smallest of types 2, 3 and 4 that holds it, and type 19 only
    // outside 32 bits; the cases sit on both sides of each boundary.
    struct IntCase {
        int64_t v;
        uint8_t type;
    } ints[] = {{0, 2},      {127, 2},        {-128, 2},          {128, 3},           {-129, 3},          {32767, 3},
                {-32769, 4}, {2147483647, 4}, {-2147483648LL, 4}, {2147483648LL, 19}, {-2147483649LL, 19}};
    for (const auto &c : ints) {
        const IValue v = vInt(c.v);
        EXPECT_EQ(v.type, c.type) << c.v;
        EXPECT_EQ(v.i, c.v);
    }

    // ASCII text switches from type 6 to 12 at 256 bytes. Other text takes type 20 when its UTF-8
    // byte count is below twice its UTF-16 unit count, and type 18 otherwise. The empty string
    // ends up as type 18.
    struct StrCase {
        std::string text;
        uint8_t type;
    } strs[] = {
        {"0123456789", 6},
        {std::string(255, 'a'), 6},
        {std::string(256, 'a'), 12},
        {"caf\xC3\xA9", 20},              // 5 bytes < 2 * 4 units
        {"\xE4\xB8\xAD\xE6\x96\x87", 18}, // Chinese: 6 bytes, not < 2 * 2 units
        {"ab\xE4\xB8\xAD", 20},           // 5 bytes < 2 * 3 units
        {"a\xE4\xB8\xAD", 18},            // 4 bytes, not < 4
        {"\xF0\x9F\x98\x80", 18},         // one emoji: 4 bytes, 2 units
        {"", 18},
    };
    for (const auto &c : strs) {
        const IValue v = vStr(c.text);
        EXPECT_EQ(v.type, c.type) << c.text;
        // A type 18 value keeps its text in wide, the others in bytes; either way the text must
        // come back unchanged.
        if (v.type == 18)
            EXPECT_EQ(utf16ToUtf8(v.wide), c.text);
        else
            EXPECT_EQ(v.bytes, c.text);
    }
    // A truncated two-byte sequence and an overlong encoding of NUL must both be refused as bad
    // UTF-8.
    EXPECT_THROW(vStr("\xC3"), std::invalid_argument);
    EXPECT_THROW(vStr("\xC0\x80"), std::invalid_argument);
}

TEST(IndependentSkinCodec, ExtendedFloat)
{
    EXPECT_EQ(doubleToExtended(1.0), bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}));
    // -2.0 has exponent 0x4000 with the sign bit set, giving the top bytes 00 C0.
    EXPECT_EQ(doubleToExtended(-2.0), bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}));
    EXPECT_EQ(doubleToExtended(0.0), std::string(10, '\0'));
    // 1e-310 and denorm_min are subnormal as doubles but normal in the 80-bit form, so the
    // conversion must renormalise both ways; -0.0 needs the signbit check because it compares
    // equal to 0.0.
    const double samples[] = {0.1,
                              -1e300,
                              1e-310,
                              std::numeric_limits<double>::denorm_min(),
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::infinity(),
                              -0.0,
                              3.0};
    for (double d : samples) {
        const double back = extendedToDouble(doubleToExtended(d));
        EXPECT_EQ(back, d);
        EXPECT_EQ(std::signbit(back), std::signbit(d));
#if defined(__x86_64__) || defined(__i386__)
        // On x86 the native long double is the same 80-bit layout.
        long double ld = d;
        // The x86 native long double is used as a second source for the same 10 bytes.
        EXPECT_EQ(0, std::memcmp(&ld, doubleToExtended(d).data(), 10)) << d;
#endif
    }
    // NaN is checked with isnan, because NaN never compares equal to itself.
    EXPECT_TRUE(std::isnan(extendedToDouble(doubleToExtended(std::nan("")))));
}

TEST(IndependentSkinCodec, RejectsMalformedStreams)
{
    // Every prefix up to 2000 bytes is tried, then every 997th; the 70000-byte payload would make
    // testing each length slow.
    const std::string good = encodeStream(everyTypeForm());
    // Every truncation fails cleanly.
    for (size_t n = 0; n < good.size(); n += (n < 2000 ? 1 : 997))
        EXPECT_THROW(decodeStream(good.substr(0, n)), std::runtime_error) << n;

    // A root of class "T" with an empty name, then the prop name "P", so each case below supplies
    // only a value type byte and what follows.
    const std::string head = "TPF0" + bytes({1, 'T', 0, 1, 'P'});
    // 0x7FFFFFFF is a length far past the input, and 0x80000000 is negative when read as int32.
    // Collection item byte 2 is not the list byte 1. 0xF2 is followed by a string where childPos
    // needs an integer. A run of 0x01 bytes opens list after list until the depth limit is passed.
    const std::string cases[] = {
        "TPF1" + good.substr(4),
        good + bytes({0}),                                // trailing byte
        head + bytes({22}) + bytes({0, 0}),               // unknown value type
        head + bytes({10, 0xFF, 0xFF, 0xFF, 0x7F}),       // binary longer than the input
        head + bytes({18, 0x00, 0x00, 0x00, 0x80}),       // negative wide length
        head + bytes({18, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0}), // wide longer than the input
        head + bytes({14, 2, 0, 0, 0}),                   // collection item without list byte
        "TPF0" + bytes({0, 0, 0, 0}),                     // empty class name
        "TPF0" + bytes({0xF2, 6, 'x', 1, 'T', 0, 0, 0}),  // child position not an integer
        head + std::string(100000, '\x01'),               // lists nested too deeply
    };
    for (const std::string &c : cases)
        EXPECT_THROW(decodeStream(c), std::runtime_error) << toText(vBinary(c));

    // 300 nested children exceed the 256-level limit, so the encoder must refuse as well as the
    // decoder.
    IComponent deep;
    deep.className = "T";
    IComponent *at = &deep;
    for (int k = 0; k < 300; ++k) {
        // Aggregate order is hasPrefix, flags, childPos, className, name, props, children. at
        // stays valid because a vector is never appended to again after at moves into its new last
        // element.
        at->children.push_back(IComponent{false, 0, 0, "T", "", {}, {}});
        at = &at->children.back();
    }
    EXPECT_THROW(encodeStream(deep), std::invalid_argument);
    // Each repeat is class "T", an empty name and an end of props, so 5000 children open and none
    // closes; depth or truncation must raise runtime_error.
    std::string deepBytes = "TPF0";
    for (int k = 0; k < 5000; ++k)
        deepBytes += bytes({1, 'T', 0, 0});
    EXPECT_THROW(decodeStream(deepBytes), std::runtime_error);
}

TEST(IndependentSkinCodec, EncoderRefusesUnwritableTrees)
{
    IComponent c;
    c.className = "T";
    // Each value keeps its type byte while i is pushed one step outside that type's range, for
    // example int8 with 128.
    const std::vector<IValue> bad = {[] {
                                         IValue v = vInt8(0);
                                         v.i = 128;
                                         return v;
                                     }(),
                                     [] {
                                         IValue v = vInt16(0);
                                         v.i = -32769;
                                         return v;
                                     }(),
                                     [] {
                                         IValue v = vInt32(0);
                                         v.i = int64_t(1) << 31;
                                         return v;
                                     }(),
                                     vShortString(std::string(256, 's')),
                                     vList({vEnd()}),
                                     vSet({""}),
                                     [] {
                                         IValue v;
                                         v.type = 22;
                                         return v;
                                     }()};
    for (const IValue &v : bad) {
        c.props = {{"P", v}};
        EXPECT_THROW(encodeStream(c), std::invalid_argument) << toText(v);
    }
    c.props.clear();
    // A class name 240 bytes long gives a length byte of 0xF0, which fits the prefix pattern
    // 0xF0|flags. Unprefixed it is refused; with a prefix in front, the same name must round-trip.
    c.className = std::string(240, 'C');
    EXPECT_THROW(encodeStream(c), std::invalid_argument);
    c.hasPrefix = true;
    EXPECT_EQ(decodeStream(encodeStream(c)), c);
}

TEST(IndependentSkinCodec, BlowfishPublishedVectors)
{
    // Eric Young's published Blowfish test vectors (key, plaintext, ciphertext).
    const char *vectors[][3] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    };
    for (const auto &v : vectors) {
        EXPECT_EQ(bfEcbEncryptBlock(fromHex(v[0]), fromHex(v[1])), fromHex(v[2])) << v[0];
        // Decryption must turn each published ciphertext back into its plaintext.
        EXPECT_EQ(bfEcbDecryptBlock(fromHex(v[0]), fromHex(v[2])), fromHex(v[1])) << v[0];
    }
}

TEST(IndependentSkinCodec, CipherLengthsAndModes)
{
    const std::u16string pw = u"secret";
    const std::string key = bfKeyFromPassword(pw);
    // "secret" is 6 UTF-16 units, so its key is its 12 UTF-16LE bytes and is used as-is.
    ASSERT_EQ(key, std::string("s\0e\0c\0r\0e\0t\0", 12));
    const std::string iv = fromHex("0102030405060708");
    auto E = [&](const std::string &b) { return bfEcbEncryptBlock(key, b); };

    std::string plain;
    for (int k = 0; k < 40; ++k)
        plain.push_back(static_cast<char>(k * 37 + 11));

    struct {
        size_t in, out;
    } lengths[] = {{0, 0}, {5, 13}, {16, 24}, {20, 28}};
    for (const auto &l : lengths) {
        const std::string p = plain.substr(0, l.in);
        const std::string c = bfEncrypt(p, pw);
        EXPECT_EQ(c.size(), l.out) << l.in;
        EXPECT_EQ(bfDecrypt(c, pw), p) << l.in;
    }
    // Every length from 0 to 40 is covered, reaching the short-input, whole-block and tail paths.
    for (size_t n = 0; n <= plain.size(); ++n) {
        const std::string p = plain.substr(0, n);
        EXPECT_EQ(bfDecrypt(bfEncryptWithIv(p, pw, iv), pw), p) << n;
    }

    // The modes, rebuilt from single block calls.
    { // CFB-8 below 8 bytes
        const std::string p = plain.substr(0, 3);
        const std::string c = bfEncryptWithIv(p, pw, iv).substr(8);
        // CFB-8: the register starts as the IV. Each plaintext byte is XORed with the first byte
        // of E(register), and the register then shifts left by one byte and takes the new
        // ciphertext byte.
        std::string reg = iv;
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(c[k], static_cast<char>(p[k] ^ E(reg)[0])) << k;
            reg = reg.substr(1) + c[k];
        }
    }
    { // CBC for whole blocks, and the tail rule for 20 bytes
        const std::string c16 = bfEncryptWithIv(plain.substr(0, 16), pw, iv);
        const std::string c1 = E(xorStr(plain.substr(0, 8), iv));
        const std::string c2 = E(xorStr(plain.substr(8, 8), c1));
        EXPECT_EQ(c16, iv + c1 + c2);

        // 20 bytes are 2 whole blocks plus 4. The tail is padded with the last 4 bytes of c2,
        // XORed with c1 and encrypted into the second block's place, and the first 4 bytes of c2
        // end the output: 8 + 8 + 8 + 4 = 28 bytes.
        const std::string c20 = bfEncryptWithIv(plain.substr(0, 20), pw, iv);
        const std::string q = plain.substr(16, 4) + c2.substr(4);
        EXPECT_EQ(c20, iv + c1 + E(xorStr(q, c1)) + c2.substr(0, 4));

        // 12 bytes are one block plus 4, so the same tail rule runs against c1, and the IV stands
        // as the previous block.
        const std::string c12 = bfEncryptWithIv(plain.substr(0, 12), pw, iv);
        const std::string q12 = plain.substr(8, 4) + c1.substr(4);
        EXPECT_EQ(c12, iv + E(xorStr(q12, iv)) + c1.substr(0, 4));
    }

    // Two calls with no IV given must draw different IVs, and either result must still decrypt.
    const std::string a = bfEncrypt(plain, pw), b = bfEncrypt(plain, pw);
    EXPECT_NE(a.substr(0, 8), b.substr(0, 8));
    EXPECT_EQ(bfDecrypt(b, pw), plain);

    // 28 units are 56 bytes and are kept; 29 units are 58 bytes, over the limit, and become a
    // 20-byte SHA-1.
    EXPECT_EQ(bfKeyFromPassword(std::u16string(28, u'k')).size(), 56u);
    EXPECT_EQ(bfKeyFromPassword(std::u16string(29, u'k')).size(), 20u);
    EXPECT_THROW(bfEncrypt("x", u""), std::invalid_argument);
    // 7 bytes cannot hold the IV, while exactly 8 bytes are an IV alone and decrypt to an empty
    // string.
    EXPECT_THROW(bfDecrypt("1234567", pw), std::runtime_error);
    EXPECT_EQ(bfDecrypt(iv, pw), "");
}

TEST(IndependentSkinCodec, SkinLayers)
{
    const std::string stream = encodeStream(everyTypeForm());
    const std::string file = encryptSkin(stream);
    EXPECT_EQ(decodeStream(decryptSkin(file)), everyTypeForm());

    // Under the cipher is a zlib stream with the default-level header.
    const std::string z = bfDecrypt(file, skinPassword());
    ASSERT_GE(z.size(), 2u);
    // 78 9C is the zlib header of the default compression level.
    EXPECT_EQ(static_cast<uint8_t>(z[0]), 0x78);
    EXPECT_EQ(static_cast<uint8_t>(z[1]), 0x9C);
    // The cipher keeps lengths, so the file is exactly the zlib data plus the IV.
    EXPECT_EQ(file.size(), z.size() + 8);

    EXPECT_THROW(decryptSkin(file.substr(0, 7)), std::runtime_error);
    // A wrong password yields bytes that cannot be inflated, so the failure comes out as
    // runtime_error.
    EXPECT_THROW(decryptSkin(file, u"wrong"), std::runtime_error);
    // Losing the last 3 bytes leaves a zlib stream that never reaches its end.
    EXPECT_THROW(decryptSkin(file.substr(0, file.size() - 3)), std::runtime_error);
    EXPECT_THROW(zlibDecompress(z + "x"), std::runtime_error);
}
