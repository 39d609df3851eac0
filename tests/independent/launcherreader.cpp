/*
 * Parses a launcher file from its end. The last 8 bytes hold a template size and a marker. The
 * 1432 bytes before them are the trailer, deciphered with bfDecrypt first under the outer and then
 * the inner password into a 1416-byte record of fixed-offset fields. The record's skin offset and
 * length split the bytes before the trailer into the image, the skin, and a run of entries, each a
 * 408-byte header plus its data, that must end exactly at the trailer. Any mismatch throws.
 */
#include "launcherreader.h"

#include "skincodec.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vorn::indep {

namespace {

[[noreturn]] void fail(const std::string &msg)
{
    throw std::runtime_error("launcher: " + msg);
}

// Reads a little-endian 32-bit word, refusing reads past the end.
uint32_t le32(const std::string &s, size_t at)
{
    if (at + 4 > s.size())
        fail("read past the end");
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
           uint32_t(uint8_t(s[at + 3])) << 24;
}

// A short string of capacity n occupies n + 1 bytes: length byte, text, zeros.
std::string shortString(const std::string &record, size_t at, size_t capacity, const char *what)
{
    const size_t length = uint8_t(record.at(at));
    if (length > capacity)
        fail(std::string(what) + ": length byte beyond capacity");
    // Padding after the text must be zero; capacity 20 with length 5 checks bytes at+6 through
    // at+20.
    for (size_t i = at + 1 + length; i < at + 1 + capacity; ++i)
        if (record.at(i) != 0)
            fail(std::string(what) + ": bytes after the text are not zero");
    return record.substr(at + 1, length);
}

bool zeros(const std::string &s, size_t at, size_t n)
{
    for (size_t i = at; i < at + n; ++i)
        if (s.at(i) != 0)
            return false;
    return true;
}

int32_t signed32(const std::string &s, size_t at)
{
    return int32_t(le32(s, at));
}

// Layout: name 0–20, zero block 21–222, list template 223–323, sign key 324–424, zeros 425–427,
// promotion at 428 and channel at 432, ending at 436, so from base 980 it fills the record to
// 1416.
LGameRecord gameRecord(const std::string &r, size_t base)
{
    LGameRecord g;
    g.shortcutName = shortString(r, base + 0, 20, "shortcut name");
    g.listTemplate = shortString(r, base + 223, 100, "list template");
    g.signKey = shortString(r, base + 324, 100, "sign key");
    g.promotion = signed32(r, base + 428);
    g.channel = signed32(r, base + 432);
    g.reservedZero = zeros(r, base + 21, 202) && zeros(r, base + 425, 3);
    return g;
}

} // namespace

// Function-local statics built on the first call; they are readLauncher's defaults.
const std::u16string &trailerInnerPassword()
{
    static const std::u16string p = u"C9D3B85E-62FA-4E17-8D4B-F0A6E2C731D5";
    return p;
}

const std::u16string &trailerOuterPassword()
{
    static const std::u16string p = u"E2A7F6B1-9C4D-4A38-B6E2-7D19C5F0B6D8";
    return p;
}

LLauncher readLauncher(const std::string &file, const std::u16string &inner, const std::u16string &outer)
{
    constexpr size_t kTrailer = 1432, kFooter = 8, kRecord = 1416, kHeader = 408;
    if (file.size() < kTrailer + kFooter)
        fail("too short");
    LLauncher l;
    const size_t footerAt = file.size() - kFooter;
    l.templateSize = le32(file, footerAt);
    l.marker = le32(file, footerAt + 4);
    // The footer's second word must equal this exact value, or the file is not taken as a
    // launcher.
    if (l.marker != 99999999u)
        fail("no footer marker");

    const size_t trailerAt = footerAt - kTrailer;
    const std::string once = bfDecrypt(file.substr(trailerAt, kTrailer), outer);
    // The outer pass must yield 8 bytes more than the record, and the inner pass exactly the
    // record.
    if (once.size() != kRecord + 8)
        fail("outer layer of the wrong size");
    const std::string record = bfDecrypt(once, inner);
    if (record.size() != kRecord)
        fail("trailer record of the wrong size");

    LTrailer &t = l.trailer;
    // Record layout: zeros 0–100, title 101–201, three 256-byte address fields from 202 to 969,
    // zeros 970–971, skin length at 972, skin offset at 976, game record from 980.
    t.title = shortString(record, 101, 100, "title");
    for (int i = 0; i < 3; ++i)
        t.addresses[i] = shortString(record, 202 + 256 * size_t(i), 255, "list address");
    t.skinLength = signed32(record, 972);
    t.skinOffset = signed32(record, 976);
    t.game = gameRecord(record, 980);
    t.reservedZero = zeros(record, 0, 101) && zeros(record, 970, 2) && t.game.reservedZero;

    // Both values are signed in the record; negatives and a range reaching into the trailer are
    // refused before any substr.
    if (t.skinOffset < 0 || t.skinLength < 0 || size_t(t.skinOffset) + size_t(t.skinLength) > trailerAt)
        fail("skin range outside the file");
    l.image = file.substr(0, size_t(t.skinOffset));
    l.skin = file.substr(size_t(t.skinOffset), size_t(t.skinLength));

    size_t at = size_t(t.skinOffset) + size_t(t.skinLength);
    // Entries must tile the gap exactly; a remainder shorter than a header, or data longer than
    // what remains, throws.
    while (at < trailerAt) {
        if (trailerAt - at < kHeader)
            fail("bytes left over before the trailer");
        const std::string h = file.substr(at, kHeader);
        LEntry e;
        e.headerOffset = int64_t(at);
        e.path = shortString(h, 0, 200, "target path");
        e.fileName = shortString(h, 201, 200, "file name");
        // Header: path 0–200, file name 201–401, compressed and replace flags at 402 and 403, data
        // length at 404.
        if (uint8_t(h[402]) > 1 || uint8_t(h[403]) > 1)
            fail("flag byte other than 0 or 1");
        e.compressed = h[402] == 1;
        e.replace = h[403] == 1;
        const int32_t length = signed32(h, 404);
        if (length < 0 || size_t(length) > trailerAt - at - kHeader)
            fail("entry data run past the trailer");
        e.data = file.substr(at + kHeader, size_t(length));
        at += kHeader + size_t(length);
        l.entries.push_back(std::move(e));
    }
    return l;
}

// Reads the whole file as binary and parses it with the built-in passwords.
LLauncher readLauncherFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("cannot open " + path);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return readLauncher(bytes);
}

} // namespace vorn::indep
