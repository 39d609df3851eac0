#include "platform/peplacement.h"

#include <algorithm>

namespace vorn::pe {

namespace {

bool overlaps(quint64 a, quint64 aEnd, quint64 b, quint64 bEnd)
{
    return a < bEnd && b < aEnd;
}

// A base relocation that patches an address inside [from, to) would corrupt data we rewrite or move.
bool relocationsTouch(const Image &img, quint64 from, quint64 to)
{
    const Directory dir = img.directory(kDirBaseReloc);
    if (!dir.present())
        return false;
    const std::optional<quint64> start = img.fileOffset(dir.rva, dir.size);
    if (!start)
        return true;
    quint64 p = *start;
    const quint64 end = *start + dir.size;
    while (end - p >= 8) {
        const quint32 page = u32(img.bytes, p), blockSize = u32(img.bytes, p + 4);
        if (blockSize < 8 || blockSize > end - p)
            return true; // damaged: do not move anything it might describe
        for (quint64 e = p + 8; e + 2 <= p + blockSize; e += 2) {
            const quint32 entry = u16(img.bytes, e);
            const quint64 target = quint64(page) + (entry & 0xFFF);
            if ((entry >> 12) != 0 && target + 8 > from && target < to)
                return true;
        }
        p += blockSize;
    }
    return false;
}

} // namespace

std::optional<Plan> planInPlace(const Image &img)
{
    const Directory res = img.directory(kDirResource);
    if (!res.present())
        return std::nullopt;
    size_t index = img.sections.size();
    for (size_t i = 0; i < img.sections.size(); ++i)
        if (img.sections[i].va == res.rva && img.sections[i].rawSize > 0)
            index = i;
    if (index == img.sections.size())
        return std::nullopt; // the resources share a section with other data
    const Section &r = img.sections[index];

    const Directory relocs = img.directory(kDirBaseReloc);
    if (relocs.present() && overlaps(relocs.rva, quint64(relocs.rva) + relocs.size, r.va, r.vaEnd()))
        return std::nullopt; // relocations kept inside the resource section would be overwritten

    Plan plan;
    plan.inPlace = true;
    plan.resourceIndex = index;
    plan.rva = r.va;
    plan.rawPtr = r.rawPtr;
    plan.regionStart = r.rawPtr;
    for (size_t i = 0; i < img.sections.size(); ++i) {
        if (i == index)
            continue;
        const Section &s = img.sections[i];
        const bool after = s.va > r.va;
        const bool rawAfter = s.rawSize > 0 && s.rawPtr >= r.rawPtr;
        if (!after) {
            if (rawAfter || (s.rawSize > 0 && s.rawEnd() > r.rawPtr) || overlaps(s.va, s.vaEnd(), r.va, r.vaEnd()))
                return std::nullopt;
            continue;
        }
        // Only a discardable section that holds nothing but the base relocations may move: nothing refers
        // to it by address except the data directory entry we fix.
        const bool relocOnly = relocs.present() && relocs.rva >= s.va && quint64(relocs.rva) + relocs.size <= s.vaEnd();
        if (!rawAfter || !relocOnly || !(s.characteristics & kScnDiscardable) ||
            (s.characteristics & (kScnCode | kScnExecute)))
            return std::nullopt;
        plan.following.push_back(i);
    }
    std::sort(plan.following.begin(), plan.following.end(),
              [&](size_t a, size_t b) { return img.sections[a].rawPtr < img.sections[b].rawPtr; });
    // Moved sections keep their order in memory and in the file.
    for (size_t k = 1; k < plan.following.size(); ++k)
        if (img.sections[plan.following[k]].va < img.sections[plan.following[k - 1]].va)
            return std::nullopt;

    // Nothing else may point into the region that changes.
    const quint64 regionVa = r.va;
    const quint64 imageEnd = 0xFFFFFFFFull + 1;
    for (quint32 d = 0; d < img.dirCount; ++d) {
        if (d == kDirResource || d == kDirSecurity || d == kDirBaseReloc)
            continue;
        const Directory dir = img.directory(d);
        if (dir.present() && overlaps(dir.rva, quint64(dir.rva) + std::max<quint32>(dir.size, 1), regionVa, imageEnd))
            return std::nullopt;
    }
    const quint32 entryPoint = u32(img.bytes, img.optOffset + 16);
    if (entryPoint >= regionVa)
        return std::nullopt;
    if (relocationsTouch(img, regionVa, imageEnd))
        return std::nullopt;
    return plan;
}

std::optional<Plan> planAppend(const Image &img)
{
    // Room for one more section header, in bytes that are still unused.
    const quint64 tableEnd = quint64(img.sectionTable) + img.sections.size() * kSectionHeaderSize;
    quint64 firstRaw = img.sizeOfHeaders;
    for (const Section &s : img.sections)
        if (s.rawSize > 0)
            firstRaw = std::min<quint64>(firstRaw, s.rawPtr);
    if (img.sections.size() + 1 > size_t(kMaxSections) || tableEnd + kSectionHeaderSize > firstRaw)
        return std::nullopt;
    for (quint64 i = tableEnd; i < tableEnd + kSectionHeaderSize; ++i)
        if (img.bytes[qsizetype(i)] != 0)
            return std::nullopt;
    quint64 vaEnd = alignUp(img.sizeOfHeaders, img.sectionAlignment);
    for (const Section &s : img.sections)
        vaEnd = std::max(vaEnd, s.vaEnd());
    Plan plan;
    plan.rva = alignUp(vaEnd, img.sectionAlignment);
    plan.rawPtr = alignUp(img.rawEnd, img.fileAlignment);
    plan.regionStart = img.rawEnd;
    checked32(plan.rva, "resource address");
    return plan;
}

} // namespace vorn::pe
