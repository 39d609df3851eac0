// A second, self-contained reader and writer of skin files, kept apart from the program's own code so
// that tests can check one against the other. It depends only on the standard library, zlib and
// libcrypto, and includes no project header on purpose: a fault shared with the main code would hide.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::indep {

// Value type bytes of the component stream.
enum ValueType : uint8_t {
    tEnd = 0,
    tList = 1,
    tInt8 = 2,
    tInt16 = 3,
    tInt32 = 4,
    tExtended = 5,
    tString = 6,
    tIdent = 7,
    tFalse = 8,
    tTrue = 9,
    tBinary = 10,
    tSet = 11,
    tLString = 12,
    tNil = 13,
    tCollection = 14,
    tSingle = 15,
    tCurrency = 16,
    tDate = 17,
    tWString = 18,
    tInt64 = 19,
    tUtf8String = 20,
    tDouble = 21,
};

struct IProp;

// One value. Only the fields that belong to `type` are used; the others stay at their zero state so
// that trees compare equal with ==.
//   2,3,4,19      i (signed)          16 currency  i (the raw 8 bytes as a little-endian int64)
//   15,17,21      f                   5 extended   f and bytes (the raw 10 bytes; written as-is when
//                                                  exactly 10 long, else f is converted)
//   6,7,10,12,20  bytes (raw payload) 18 wide      wide
//   1 list        list                11 set       set
//   14            items (each item's property list)
//   0,8,9,13      nothing
struct IValue {
    uint8_t type = tNil;
    int64_t i = 0;
    double f = 0;
    std::string bytes;
    std::u16string wide;
    std::vector<IValue> list;
    std::vector<std::string> set;
    std::vector<std::vector<IProp>> items;

    bool operator==(const IValue &) const;
};

struct IProp {
    std::string name;
    IValue value;

    bool operator==(const IProp &) const = default;
};

struct IComponent {
    // The optional prefix byte (0xF0 | flags). childPos is written/read only when flags & 2.
    bool hasPrefix = false;
    uint8_t flags = 0;
    int64_t childPos = 0;
    std::string className;
    std::string name;
    std::vector<IProp> props;
    std::vector<IComponent> children;

    bool operator==(const IComponent &) const = default;
};

// --- component stream -------------------------------------------------------------------------------

// Writes "TPF0" and the root record. Every value is written with exactly the type byte of the tree;
// a tree that cannot be written as given (integer out of range for its type, short string over 255
// bytes, an end-of-list value inside a list, an empty class name, ...) throws std::invalid_argument.
std::string encodeStream(const IComponent &root);

// Reads "TPF0" and one root record; the whole input must be used. Anything malformed (truncation,
// unknown type byte, bad signature, trailing bytes, nesting deeper than 256) throws std::runtime_error.
IComponent decodeStream(const std::string &data);

// --- cipher and skin file layers --------------------------------------------------------------------

// Password cipher: 8-byte random IV + ciphertext of the same length as the plaintext (empty stays
// empty). An empty password throws std::invalid_argument.
std::string bfEncrypt(const std::string &plain, const std::u16string &password);
// Same cipher with a caller-chosen IV (8 bytes), for reproducible tests.
std::string bfEncryptWithIv(const std::string &plain, const std::u16string &password, const std::string &iv);
// Throws std::runtime_error when the input is 1 to 7 bytes long (no room for the IV).
std::string bfDecrypt(const std::string &cipher, const std::u16string &password);

// The raw Blowfish block function: one 8-byte block under a key of 1 to 72 bytes.
std::string bfEcbEncryptBlock(const std::string &key, const std::string &block);
std::string bfEcbDecryptBlock(const std::string &key, const std::string &block);

// The Blowfish key derived from a password: its UTF-16LE bytes when 1..56 long, else their SHA-1.
std::string bfKeyFromPassword(const std::u16string &password);

// The fixed password of skin files.
const std::u16string &skinPassword();

// zlib (default level) then the password cipher.
std::string encryptSkin(const std::string &componentStream, const std::u16string &password = skinPassword());
// The password cipher then inflating exactly one zlib stream (trailing bytes are an error).
std::string decryptSkin(const std::string &file, const std::u16string &password = skinPassword());

// zlib helpers (inflate output is capped at 256 MiB).
std::string zlibCompress(const std::string &data);
std::string zlibDecompress(const std::string &data);

// --- building values --------------------------------------------------------------------------------

IValue vInt(int64_t v); // smallest of types 2, 3, 4; type 19 only outside 32 bits
IValue vInt8(int8_t v);
IValue vInt16(int16_t v);
IValue vInt32(int32_t v);
IValue vInt64(int64_t v);           // always type 19
IValue vStr(std::string_view utf8); // types 6 / 12 / 20 / 18 by the writer's text rule
IValue vShortString(std::string_view bytes);
IValue vLongString(std::string_view bytes);
IValue vUtf8(std::string_view bytes);
IValue vWide(std::u16string_view text);
IValue vIdent(std::string_view name);
IValue vBool(bool b);
IValue vBinary(std::string_view data);
IValue vSet(std::vector<std::string> elements);
IValue vCollection(std::vector<std::vector<IProp>> items);
IValue vList(std::vector<IValue> values);
IValue vNil();
IValue vEnd();
IValue vExtended(double v);
IValue vSingle(float v);
IValue vDouble(double v);
IValue vDate(double v);
IValue vCurrency(int64_t raw);

// --- conversions and lookups ------------------------------------------------------------------------

std::u16string utf8ToUtf16(std::string_view utf8);  // throws std::invalid_argument on bad UTF-8
std::string utf16ToUtf8(std::u16string_view utf16); // lone surrogates become U+FFFD

// 80-bit x87 extended <-> double.
std::string doubleToExtended(double v);
double extendedToDouble(const std::string &tenBytes);

const IProp *findProp(const IComponent &c, std::string_view name);
const IProp *findProp(const std::vector<IProp> &props, std::string_view name);
const IComponent *findChild(const IComponent &c, std::string_view name); // depth-first, by name

// A readable dump of a tree, for failure messages.
std::string toText(const IValue &v);
std::string toText(const IComponent &c, int indent = 0);

} // namespace vorn::indep
