// A second, self-contained reader of generated launchers, written from the file layout alone: template
// image, skin data, embedded file entries, the doubly enciphered 1416-byte trailer record and the 8-byte
// footer. It depends only on the standard library and the independent skin codec (its Blowfish cipher),
// and includes no project header, so that a fault in the program's own records cannot hide.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn::indep {

struct LGameRecord {
    std::string shortcutName, listTemplate, signKey; // raw code-page bytes
    int32_t promotion = 0, channel = 0;
    bool reservedZero = false;
};

struct LTrailer {
    std::string title;
    std::string addresses[3];
    int32_t skinLength = 0, skinOffset = 0;
    LGameRecord game;
    bool reservedZero = false;
};

struct LEntry {
    std::string path, fileName; // raw code-page bytes
    bool compressed = false, replace = false;
    int64_t headerOffset = 0;
    std::string data; // as stored (still compressed when compressed)
};

struct LLauncher {
    uint32_t templateSize = 0, marker = 0;
    std::string image; // the bytes before the skin data
    std::string skin;  // the skin data (a skin file)
    LTrailer trailer;
    std::vector<LEntry> entries;
};

// The built-in trailer passwords.
const std::u16string &trailerInnerPassword();
const std::u16string &trailerOuterPassword();

// Parses a whole launcher file. Throws std::runtime_error for anything out of place: a wrong marker, a
// trailer of the wrong size, a short string longer than its field, ranges outside the file, or entries
// that do not exactly fill the space between the skin data and the trailer.
LLauncher readLauncher(const std::string &file, const std::u16string &inner = trailerInnerPassword(),
                       const std::u16string &outer = trailerOuterPassword());

// The same, for a file on disk.
LLauncher readLauncherFile(const std::string &path);

} // namespace vorn::indep
