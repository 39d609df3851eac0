#pragma once
// Where a rewritten image's new resource data goes.
#include "platform/peimage.h"

#include <optional>
#include <vector>

namespace vorn::pe {

// Where the new resource data goes: over the old resource section (which must then be followed only by
// movable sections), or into a new section behind the last one.
struct Plan {
    bool inPlace = false;
    size_t resourceIndex = 0;      // in place: the rebuilt section
    std::vector<size_t> following; // in place: sections moved behind it, in file order
    quint64 rva = 0, rawPtr = 0;   // where the new resource data begins
    quint64 regionStart = 0;       // in place: file offset from which everything is laid out anew
};

// Over the old resource section, when it has a section of its own, only movable sections (a discardable
// section holding nothing but the base relocations) follow it, and nothing else refers to what changes.
std::optional<Plan> planInPlace(const Image &img);
// Into a new section behind the last one, when the headers have unused room for one more section header.
std::optional<Plan> planAppend(const Image &img);

} // namespace vorn::pe
