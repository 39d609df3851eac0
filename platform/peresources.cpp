#include "platform/peresources.h"

#include "framework/error.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>

namespace vorn::pe {

namespace {

// Offsets into the headers (PE/COFF format).
constexpr quint32 kLfanewOffset = 0x3C;
constexpr quint32 kCoffSize = 20;
constexpr quint32 kSectionHeaderSize = 40;
constexpr int kMaxSections = 96; // the loader refuses more
constexpr quint32 kDirResource = 2, kDirSecurity = 4, kDirBaseReloc = 5, kDirDebug = 6;
constexpr quint32 kScnCode = 0x20, kScnInitialized = 0x40, kScnDiscardable = 0x02000000, kScnExecute = 0x20000000,
                  kScnRead = 0x40000000;
constexpr quint32 kSubdirectoryBit = 0x80000000;
constexpr int kMaxDirectoryEntries = 200000; // entries visited while reading one resource tree

[[noreturn]] void fail(const QString &what)
{
    throw Error(QStringLiteral("Cannot rewrite the executable's resources: %1").arg(what));
}

quint16 u16(QByteArrayView b, quint64 at)
{
    return quint16(quint8(b[qsizetype(at)]) | quint8(b[qsizetype(at + 1)]) << 8);
}

quint32 u32(QByteArrayView b, quint64 at)
{
    return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
}

void put16(QByteArray &b, quint64 at, quint32 v)
{
    b[qsizetype(at)] = char(v & 0xFF);
    b[qsizetype(at + 1)] = char((v >> 8) & 0xFF);
}

void put32(QByteArray &b, quint64 at, quint32 v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

void append16(QByteArray &b, quint32 v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

void append32(QByteArray &b, quint32 v)
{
    append16(b, v & 0xFFFF);
    append16(b, v >> 16);
}

bool isPowerOfTwo(quint32 v)
{
    return v != 0 && (v & (v - 1)) == 0;
}

quint64 alignUp(quint64 v, quint32 alignment)
{
    return (v + alignment - 1) / alignment * alignment;
}

quint32 checked32(quint64 v, const char *what)
{
    if (v > 0xFFFFFFFFu)
        fail(QStringLiteral("the new %1 does not fit in 32 bits").arg(QLatin1String(what)));
    return quint32(v);
}

struct Section {
    QByteArray name;
    quint32 virtualSize, va, rawSize, rawPtr, characteristics;
    quint32 headerOffset; // file offset of its section header
    // The extent the loader maps: the virtual size, or the raw size for linkers that leave it 0.
    quint64 vaEnd() const { return quint64(va) + (virtualSize ? virtualSize : rawSize); }
    quint64 rawEnd() const { return quint64(rawPtr) + rawSize; }
};

struct Directory {
    quint32 rva = 0, size = 0;
    bool present() const { return rva != 0 || size != 0; }
};

// The parts of a PE image the rewriter reads and changes, all checked against the bytes present.
struct Image {
    QByteArrayView bytes;
    quint32 coffOffset = 0, optOffset = 0, optSize = 0;
    bool pe32plus = false;
    quint32 sectionAlignment = 0, fileAlignment = 0, sizeOfHeaders = 0;
    quint32 dirOffset = 0, dirCount = 0; // data directory in the optional header
    quint32 sectionTable = 0;
    std::vector<Section> sections;
    quint64 rawEnd = 0; // end of the last section's file data; what follows is the overlay

    Directory directory(quint32 index) const
    {
        if (index >= dirCount)
            return {};
        return {u32(bytes, dirOffset + 8 * index), u32(bytes, dirOffset + 8 * index + 4)};
    }

    // The section whose file data holds [rva, rva + length).
    const Section *sectionOf(quint32 rva, quint64 length = 1) const
    {
        for (const Section &s : sections)
            if (rva >= s.va && quint64(rva) - s.va + length <= s.rawSize)
                return &s;
        return nullptr;
    }

    std::optional<quint64> fileOffset(quint32 rva, quint64 length) const
    {
        if (const Section *s = sectionOf(rva, length))
            return quint64(s->rawPtr) + (rva - s->va);
        return std::nullopt;
    }
};

Image parseImage(QByteArrayView bytes)
{
    Image img;
    img.bytes = bytes;
    const quint64 size = quint64(bytes.size());
    if (size > quint64(kMaxImageSize))
        fail(QStringLiteral("the file is larger than %1 MB").arg(kMaxImageSize >> 20));
    if (size < 64 || bytes[0] != 'M' || bytes[1] != 'Z')
        fail(QStringLiteral("the file is not a Windows executable (no MZ header)"));
    const quint32 lfanew = u32(bytes, kLfanewOffset);
    if (quint64(lfanew) + 4 + kCoffSize > size || u32(bytes, lfanew) != 0x00004550)
        fail(QStringLiteral("the file is not a Windows executable (no PE header)"));
    img.coffOffset = lfanew + 4;
    const quint32 sectionCount = u16(bytes, img.coffOffset + 2);
    img.optSize = u16(bytes, img.coffOffset + 16);
    img.optOffset = img.coffOffset + kCoffSize;
    if (quint64(img.optOffset) + img.optSize > size || img.optSize < 2)
        fail(QStringLiteral("the optional header extends beyond the file"));
    const quint32 magic = u16(bytes, img.optOffset);
    if (magic != 0x10B && magic != 0x20B)
        fail(QStringLiteral("unknown optional header kind 0x%1").arg(magic, 0, 16));
    img.pe32plus = magic == 0x20B;
    const quint32 countField = img.pe32plus ? 108 : 92;
    if (img.optSize < countField + 4)
        fail(QStringLiteral("the optional header is too short"));
    img.dirOffset = img.optOffset + countField + 4;
    img.dirCount = std::min<quint32>(u32(bytes, img.optOffset + countField), 16);
    if (quint64(img.dirOffset) + 8ull * img.dirCount > quint64(img.optOffset) + img.optSize)
        fail(QStringLiteral("the data directory extends beyond the optional header"));
    img.sectionAlignment = u32(bytes, img.optOffset + 32);
    img.fileAlignment = u32(bytes, img.optOffset + 36);
    img.sizeOfHeaders = u32(bytes, img.optOffset + 60);
    if (!isPowerOfTwo(img.sectionAlignment) || !isPowerOfTwo(img.fileAlignment) ||
        img.fileAlignment > img.sectionAlignment || img.fileAlignment > 0x10000)
        fail(QStringLiteral("implausible section or file alignment"));
    if (sectionCount > kMaxSections)
        fail(QStringLiteral("%1 sections are more than a loader accepts").arg(sectionCount));
    img.sectionTable = img.optOffset + img.optSize;
    if (quint64(img.sectionTable) + quint64(sectionCount) * kSectionHeaderSize > size)
        fail(QStringLiteral("the section table extends beyond the file"));
    if (img.sizeOfHeaders > size)
        fail(QStringLiteral("the headers claim more bytes than the file has"));

    for (quint32 i = 0; i < sectionCount; ++i) {
        const quint32 at = img.sectionTable + i * kSectionHeaderSize;
        Section s;
        s.name = QByteArray(bytes.data() + at, 8);
        s.name.truncate(qsizetype(qstrnlen(s.name.constData(), 8)));
        s.virtualSize = u32(bytes, at + 8);
        s.va = u32(bytes, at + 12);
        s.rawSize = u32(bytes, at + 16);
        s.rawPtr = u32(bytes, at + 20);
        s.characteristics = u32(bytes, at + 36);
        s.headerOffset = at;
        if (s.rawSize == 0)
            s.rawPtr = 0; // no file data; the pointer means nothing
        if (s.rawEnd() > size)
            fail(QStringLiteral("section %1 extends beyond the end of the file").arg(QString::fromLatin1(s.name)));
        if (s.vaEnd() > 0xFFFFFFFFu)
            fail(QStringLiteral("section %1 extends beyond the address space").arg(QString::fromLatin1(s.name)));
        // The loader maps sections in ascending, non-overlapping order above the headers; an image that breaks
        // this would be rewritten into one that neither the loader nor this reader accepts.
        if (s.vaEnd() == s.va)
            fail(QStringLiteral("section %1 occupies no addresses").arg(QString::fromLatin1(s.name)));
        if (s.va < img.sizeOfHeaders)
            fail(QStringLiteral("section %1 lies inside the headers").arg(QString::fromLatin1(s.name)));
        if (!img.sections.empty() && s.va < img.sections.back().vaEnd())
            fail(QStringLiteral("section %1 overlaps or precedes the section before it")
                     .arg(QString::fromLatin1(s.name)));
        img.rawEnd = std::max(img.rawEnd, s.rawEnd());
        img.sections.push_back(s);
    }
    img.rawEnd = std::max<quint64>(img.rawEnd, img.sizeOfHeaders);
    return img;
}

// ---- reading the resource tree ------------------------------------------------------------------------------

class TreeReader {
public:
    TreeReader(const Image &img, quint64 rootOffset, quint64 limit) : m_img(img), m_root(rootOffset), m_limit(limit) {}

    std::vector<Resource> read()
    {
        readDirectory(0, 0, {}, {});
        return std::move(m_out);
    }

private:
    // Bounds a read of `length` bytes at `relative` (from the tree's root) to the resource section's data.
    quint64 at(quint64 relative, quint64 length) const
    {
        if (relative > m_limit - m_root || length > m_limit - m_root - relative)
            fail(QStringLiteral("the resource tree points outside its section"));
        return m_root + relative;
    }

    ResourceId entryId(quint32 field) const
    {
        if (!(field & kSubdirectoryBit))
            return ResourceId::id(field);
        const quint64 p = at(field & ~kSubdirectoryBit, 2);
        const quint32 length = u16(m_img.bytes, p);
        const quint64 chars = at((field & ~kSubdirectoryBit) + 2, 2ull * length);
        QString text(qsizetype(length), Qt::Uninitialized);
        for (quint32 i = 0; i < length; ++i)
            text[qsizetype(i)] = QChar(char16_t(u16(m_img.bytes, chars + 2ull * i)));
        return ResourceId::name(text);
    }

    void readDirectory(quint64 relative, int level, const ResourceId &type, const ResourceId &name)
    {
        const quint64 p = at(relative, 16);
        const quint32 count = quint32(u16(m_img.bytes, p + 12)) + u16(m_img.bytes, p + 14);
        at(relative + 16, 8ull * count);
        for (quint32 i = 0; i < count; ++i) {
            if (++m_visited > kMaxDirectoryEntries)
                fail(QStringLiteral("the resource tree has more than %1 entries").arg(kMaxDirectoryEntries));
            const quint64 e = p + 16 + 8ull * i;
            const ResourceId id = entryId(u32(m_img.bytes, e));
            const quint32 target = u32(m_img.bytes, e + 4);
            const bool subdirectory = target & kSubdirectoryBit;
            if (subdirectory != (level < 2))
                fail(QStringLiteral("the resource tree is not three levels deep"));
            if (level == 0)
                readDirectory(target & ~kSubdirectoryBit, 1, id, {});
            else if (level == 1)
                readDirectory(target & ~kSubdirectoryBit, 2, type, id);
            else
                readData(target, type, name, id);
        }
    }

    void readData(quint32 relative, const ResourceId &type, const ResourceId &name, const ResourceId &language)
    {
        if (language.isText)
            fail(QStringLiteral("a resource language is a name instead of a number"));
        const quint64 p = at(relative, 16);
        const quint32 rva = u32(m_img.bytes, p), size = u32(m_img.bytes, p + 4);
        const std::optional<quint64> offset = m_img.fileOffset(rva, size);
        if (!offset)
            fail(QStringLiteral("resource %1/%2 lies outside the file's sections")
                     .arg(type.toString(), name.toString()));
        // Real resources do not overlap, so together they never exceed the file; shared data could.
        m_dataTotal += size;
        if (m_dataTotal > quint64(m_img.bytes.size()))
            fail(QStringLiteral("the resources claim more data than the file holds"));
        if (m_out.size() >= size_t(kMaxResources))
            fail(QStringLiteral("more than %1 resources").arg(kMaxResources));
        Resource r;
        r.type = type;
        r.name = name;
        r.language = language.number;
        r.data = QByteArray(m_img.bytes.data() + *offset, qsizetype(size));
        r.codePage = u32(m_img.bytes, p + 8);
        m_out.push_back(std::move(r));
    }

    const Image &m_img;
    quint64 m_root, m_limit;
    int m_visited = 0;
    quint64 m_dataTotal = 0;
    std::vector<Resource> m_out;
};

std::vector<Resource> readResourcesOf(const Image &img)
{
    const Directory dir = img.directory(kDirResource);
    if (!dir.present())
        return {};
    const Section *s = img.sectionOf(dir.rva, 16);
    if (!s)
        fail(QStringLiteral("the resource directory lies outside the file's sections"));
    const quint64 root = quint64(s->rawPtr) + (dir.rva - s->va);
    std::vector<Resource> all = TreeReader(img, root, s->rawEnd()).read();
    // A crafted tree may list one resource twice; the first one is the one the loader finds.
    std::vector<Resource> unique;
    for (Resource &r : all) {
        const bool seen = std::any_of(unique.begin(), unique.end(), [&](const Resource &u) {
            return u.type == r.type && u.name == r.name && u.language == r.language;
        });
        if (!seen)
            unique.push_back(std::move(r));
    }
    return unique;
}

// ---- writing the resource tree ------------------------------------------------------------------------------

// The loader finds entries by binary search: named entries first, ordered by their UTF-16 code units,
// then numbered entries in ascending order.
struct IdLess {
    bool operator()(const ResourceId &a, const ResourceId &b) const
    {
        if (a.isText != b.isText)
            return a.isText;
        if (!a.isText)
            return a.number < b.number;
        return std::lexicographical_compare(a.text.utf16(), a.text.utf16() + a.text.size(), b.text.utf16(),
                                            b.text.utf16() + b.text.size());
    }
};

using LanguageMap = std::map<quint32, const Resource *>;
using NameMap = std::map<ResourceId, LanguageMap, IdLess>;
using TypeMap = std::map<ResourceId, NameMap, IdLess>;

// The resource section's content for the tree, placed at `baseRva`. Layout: all directories (types, then
// names, then languages), the data entries, the name strings, then the data, each aligned to 8 bytes.
QByteArray buildTree(const std::vector<Resource> &resources, quint32 baseRva)
{
    TypeMap tree;
    for (const Resource &r : resources) {
        if (r.data.size() > 0x7FFFFFFF)
            fail(QStringLiteral("a resource is too large"));
        tree[r.type][r.name][r.language] = &r;
    }

    quint64 directoriesSize = 16 + 8ull * tree.size();
    size_t dataCount = 0;
    for (const auto &[type, names] : tree) {
        directoriesSize += 16 + 8ull * names.size();
        for (const auto &[name, languages] : names) {
            directoriesSize += 16 + 8ull * languages.size();
            dataCount += languages.size();
        }
    }
    const quint64 entriesAt = directoriesSize;
    const quint64 stringsAt = entriesAt + 16ull * dataCount;

    QByteArray strings;
    std::map<QString, quint64> stringOffsets;
    auto nameField = [&](const ResourceId &id) -> quint32 {
        if (!id.isText)
            return id.number & ~kSubdirectoryBit;
        auto it = stringOffsets.find(id.text);
        if (it == stringOffsets.end()) {
            if (id.text.size() > 0xFFFF)
                fail(QStringLiteral("a resource name is too long"));
            it = stringOffsets.emplace(id.text, stringsAt + quint64(strings.size())).first;
            append16(strings, quint32(id.text.size()));
            for (QChar c : id.text)
                append16(strings, c.unicode());
        }
        return checked32(it->second, "resource tree") | kSubdirectoryBit;
    };
    // Names first, so that the data offsets below are known.
    for (const auto &[type, names] : tree) {
        nameField(type);
        for (const auto &[name, languages] : names)
            nameField(name);
    }
    const quint64 dataAt = alignUp(stringsAt + quint64(strings.size()), 8);

    QByteArray out;
    auto writeDirectoryHeader = [&](size_t named, size_t numbered) {
        append32(out, 0); // characteristics
        append32(out, 0); // time stamp
        append32(out, 0); // version
        append16(out, quint32(named));
        append16(out, quint32(numbered));
    };
    auto counts = [](const auto &map) {
        size_t named = 0;
        for (const auto &entry : map)
            named += entry.first.isText ? 1 : 0;
        return std::pair{named, map.size() - named};
    };

    // Type directory, then one name directory per type, then one language directory per name.
    quint64 nextDirectory = 16 + 8ull * tree.size();
    {
        const auto [named, numbered] = counts(tree);
        writeDirectoryHeader(named, numbered);
        for (const auto &[type, names] : tree) {
            append32(out, nameField(type));
            append32(out, checked32(nextDirectory, "resource tree") | kSubdirectoryBit);
            nextDirectory += 16 + 8ull * names.size();
        }
    }
    for (const auto &[type, names] : tree) {
        const auto [named, numbered] = counts(names);
        writeDirectoryHeader(named, numbered);
        for (const auto &[name, languages] : names) {
            append32(out, nameField(name));
            append32(out, checked32(nextDirectory, "resource tree") | kSubdirectoryBit);
            nextDirectory += 16 + 8ull * languages.size();
        }
    }
    quint64 nextEntry = entriesAt;
    std::vector<const Resource *> ordered;
    for (const auto &[type, names] : tree) {
        for (const auto &[name, languages] : names) {
            writeDirectoryHeader(0, languages.size());
            for (const auto &[language, resource] : languages) {
                append32(out, language & ~kSubdirectoryBit);
                append32(out, checked32(nextEntry, "resource tree"));
                nextEntry += 16;
                ordered.push_back(resource);
            }
        }
    }
    quint64 nextData = dataAt;
    for (const Resource *r : ordered) {
        append32(out, checked32(baseRva + nextData, "resource address"));
        append32(out, quint32(r->data.size()));
        append32(out, r->codePage);
        append32(out, 0);
        nextData = alignUp(nextData + quint64(r->data.size()), 8);
    }
    out += strings;
    out.append(qsizetype(dataAt - quint64(out.size())), '\0');
    for (const Resource *r : ordered) {
        out += r->data;
        out.append(qsizetype(alignUp(quint64(out.size()), 8) - quint64(out.size())), '\0');
    }
    checked32(baseRva + quint64(out.size()), "resource section end");
    return out;
}

// ---- placing the new resource section ---------------------------------------------------------------------

bool overlaps(quint64 a, quint64 aEnd, quint64 b, quint64 bEnd)
{
    return a < bEnd && b < aEnd;
}

// Where the new resource data goes: over the old resource section (which must then be followed only by
// movable sections), or into a new section behind the last one.
struct Plan {
    bool inPlace = false;
    size_t resourceIndex = 0;      // in place: the rebuilt section
    std::vector<size_t> following; // in place: sections moved behind it, in file order
    quint64 rva = 0, rawPtr = 0;   // where the new resource data begins
    quint64 regionStart = 0;       // in place: file offset from which everything is laid out anew
};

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

quint32 peChecksum(const QByteArray &file, quint64 checksumOffset)
{
    quint64 sum = 0;
    const qsizetype n = file.size();
    for (qsizetype i = 0; i < n; i += 2) {
        if (quint64(i) == checksumOffset || quint64(i) == checksumOffset + 2)
            continue;
        quint32 word = quint8(file[i]);
        if (i + 1 < n)
            word |= quint32(quint8(file[i + 1])) << 8;
        sum += word;
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    sum = (sum & 0xFFFF) + (sum >> 16);
    return quint32(sum + quint64(n));
}

} // namespace

QString ResourceId::toString() const
{
    return isText ? QStringLiteral("\"%1\"").arg(text) : QString::number(number);
}

std::vector<Resource> readResources(QByteArrayView image)
{
    return readResourcesOf(parseImage(image));
}

void setResource(std::vector<Resource> &resources, Resource resource)
{
    for (Resource &r : resources) {
        if (r.type == resource.type && r.name == resource.name && r.language == resource.language) {
            r = std::move(resource);
            return;
        }
    }
    resources.push_back(std::move(resource));
}

QByteArray rewriteResources(QByteArrayView image, const std::vector<Resource> &resources)
{
    const Image img = parseImage(image);
    std::optional<Plan> plan = planInPlace(img);
    if (!plan)
        plan = planAppend(img);
    if (!plan)
        fail(QStringLiteral("the resource section is followed by sections that cannot move, and the headers have "
                            "no room for a new section"));

    const QByteArray tree = buildTree(resources, quint32(plan->rva));
    const quint32 fa = img.fileAlignment, sa = img.sectionAlignment;
    const quint64 treeRaw = alignUp(quint64(tree.size()), fa);

    // File layout: everything before the changed region as it was, the resource data, the moved sections,
    // then the overlay (without a signature, which cannot stay valid).
    QByteArray out(image.data(), qsizetype(plan->regionStart));
    out.append(qsizetype(plan->rawPtr - plan->regionStart), '\0');
    out += tree;
    out.append(qsizetype(treeRaw - quint64(tree.size())), '\0');

    struct Move {
        size_t index;
        quint64 va, rawPtr;
    };
    std::vector<Move> moves;
    quint64 nextVa = alignUp(plan->rva + quint64(tree.size()), sa);
    for (size_t i : plan->following) {
        const Section &s = img.sections[i];
        moves.push_back({i, nextVa, quint64(out.size())});
        out.append(image.data() + s.rawPtr, qsizetype(s.rawSize));
        out.append(qsizetype(alignUp(quint64(out.size()), fa) - quint64(out.size())), '\0');
        nextVa = alignUp(nextVa + (s.vaEnd() - s.va), sa);
    }

    const Directory security = img.directory(kDirSecurity);
    quint64 overlayEnd = quint64(image.size());
    if (security.present() && security.rva >= img.rawEnd && quint64(security.rva) + security.size == overlayEnd)
        overlayEnd = security.rva;
    const quint64 overlayStart = std::min(img.rawEnd, overlayEnd);
    const qint64 overlayShift = qint64(out.size()) - qint64(overlayStart);
    out.append(image.data() + overlayStart, qsizetype(overlayEnd - overlayStart));
    if (quint64(out.size()) > quint64(kMaxImageSize))
        fail(QStringLiteral("the rewritten file would be too large"));

    // Old file offset -> new one, for the header fields that hold file offsets. Data in the rebuilt
    // resource section has no new place.
    auto mapOffset = [&](quint64 offset) -> std::optional<quint64> {
        if (offset < plan->regionStart)
            return offset;
        for (const Move &m : moves) {
            const Section &s = img.sections[m.index];
            if (offset >= s.rawPtr && offset < s.rawEnd())
                return m.rawPtr + (offset - s.rawPtr);
        }
        if (offset >= overlayStart && offset < overlayEnd)
            return quint64(qint64(offset) + overlayShift);
        return std::nullopt;
    };
    auto mapRva = [&](quint64 rva) -> std::optional<quint64> {
        for (const Move &m : moves) {
            const Section &s = img.sections[m.index];
            if (rva >= s.va && rva < s.vaEnd())
                return m.va + (rva - s.va);
        }
        if (plan->inPlace && rva >= img.sections[plan->resourceIndex].va)
            return std::nullopt;
        return rva;
    };

    // Section table.
    std::vector<Section> sections = img.sections;
    quint32 sectionCount = quint32(sections.size());
    quint32 oldResourceRaw = 0;
    if (plan->inPlace) {
        Section &r = sections[plan->resourceIndex];
        oldResourceRaw = r.rawSize;
        r.virtualSize = quint32(tree.size());
        r.rawSize = checked32(treeRaw, "resource section size");
        put32(out, r.headerOffset + 8, r.virtualSize);
        put32(out, r.headerOffset + 16, r.rawSize);
    } else {
        Section r;
        r.name = ".rsrc";
        r.virtualSize = quint32(tree.size());
        r.va = quint32(plan->rva);
        r.rawSize = checked32(treeRaw, "resource section size");
        r.rawPtr = checked32(plan->rawPtr, "resource section offset");
        r.characteristics = kScnInitialized | kScnRead;
        r.headerOffset = img.sectionTable + sectionCount * kSectionHeaderSize;
        QByteArray header(qsizetype(kSectionHeaderSize), '\0');
        std::memcpy(header.data(), ".rsrc", 5);
        put32(header, 8, r.virtualSize);
        put32(header, 12, r.va);
        put32(header, 16, r.rawSize);
        put32(header, 20, r.rawPtr);
        put32(header, 36, r.characteristics);
        out.replace(qsizetype(r.headerOffset), qsizetype(kSectionHeaderSize), header);
        sections.push_back(r);
        ++sectionCount;
        put16(out, img.coffOffset + 2, sectionCount);
    }
    for (const Move &m : moves) {
        Section &s = sections[m.index];
        s.va = checked32(m.va, "section address");
        s.rawPtr = checked32(m.rawPtr, "section offset");
        put32(out, s.headerOffset + 12, s.va);
        put32(out, s.headerOffset + 20, s.rawPtr);
    }

    // Optional header: image size, initialised data size, data directory, checksum.
    quint64 imageEnd = alignUp(img.sizeOfHeaders, sa);
    for (const Section &s : sections)
        imageEnd = std::max(imageEnd, s.vaEnd());
    put32(out, img.optOffset + 56, checked32(alignUp(imageEnd, sa), "image size"));
    const quint32 initialised = u32(image, img.optOffset + 8);
    put32(out, img.optOffset + 8, initialised + quint32(treeRaw) - oldResourceRaw);
    if (img.dirCount <= kDirResource)
        fail(QStringLiteral("the data directory has no resource entry"));
    put32(out, img.dirOffset + 8 * kDirResource, quint32(plan->rva));
    put32(out, img.dirOffset + 8 * kDirResource + 4, quint32(tree.size()));
    if (const Directory relocs = img.directory(kDirBaseReloc); relocs.present()) {
        if (const std::optional<quint64> rva = mapRva(relocs.rva))
            put32(out, img.dirOffset + 8 * kDirBaseReloc, quint32(*rva));
    }
    if (security.present()) {
        put32(out, img.dirOffset + 8 * kDirSecurity, 0);
        put32(out, img.dirOffset + 8 * kDirSecurity + 4, 0);
    }
    // Debug entries hold file offsets (and addresses) of their data, which may have moved.
    if (const Directory debug = img.directory(kDirDebug); debug.present()) {
        if (const std::optional<quint64> at = img.fileOffset(debug.rva, debug.size)) {
            for (quint64 e = *at; e + 28 <= *at + debug.size; e += 28) {
                const quint32 address = u32(image, e + 20), pointer = u32(image, e + 24);
                if (address) {
                    const std::optional<quint64> moved = mapRva(address);
                    put32(out, e + 20, moved ? quint32(*moved) : 0);
                }
                if (pointer) {
                    const std::optional<quint64> moved = mapOffset(pointer);
                    put32(out, e + 24, moved ? checked32(*moved, "debug data offset") : 0);
                }
            }
        }
    }
    if (const quint32 symbols = u32(image, img.coffOffset + 8)) {
        const std::optional<quint64> moved = mapOffset(symbols);
        put32(out, img.coffOffset + 8, moved ? checked32(*moved, "symbol table offset") : 0);
        if (!moved)
            put32(out, img.coffOffset + 12, 0);
    }
    if (u32(image, img.optOffset + 64) != 0)
        put32(out, img.optOffset + 64, peChecksum(out, img.optOffset + 64));
    return out;
}

bool hasIconHeader(QByteArrayView icoFile)
{
    return icoFile.size() >= 6 && u16(icoFile, 0) == 0 && u16(icoFile, 2) == 1;
}

std::vector<Resource> iconResources(QByteArrayView icoFile)
{
    if (!hasIconHeader(icoFile))
        throw Error(QStringLiteral("not an icon file: the header is not that of an ICO file"));
    const quint32 count = u16(icoFile, 4);
    if (count == 0)
        throw Error(QStringLiteral("the icon file holds no images"));
    const quint64 size = quint64(icoFile.size());
    if (6ull + 16ull * count > size)
        throw Error(QStringLiteral("the icon file's directory is cut short"));

    std::vector<Resource> out;
    QByteArray group(icoFile.data(), 6);
    quint64 total = 0;
    for (quint32 i = 0; i < count; ++i) {
        const quint64 entry = 6 + 16ull * i;
        const quint32 bytes = u32(icoFile, entry + 8), offset = u32(icoFile, entry + 12);
        if (bytes == 0 || quint64(offset) + bytes > size)
            throw Error(QStringLiteral("image %1 of the icon file lies outside the file").arg(i + 1));
        total += bytes;
        if (total > size)
            throw Error(QStringLiteral("the icon file's images overlap"));
        group.append(icoFile.data() + entry, 12);
        append16(group, i);
        out.push_back({ResourceId::id(kRtIcon), ResourceId::id(i), 0, QByteArray(icoFile.data() + offset, bytes), 0});
    }
    out.push_back({ResourceId::id(kRtGroupIcon), ResourceId::id(0), 0, group, 0});
    return out;
}

QByteArray replaceIcon(QByteArrayView image, QByteArrayView icoFile)
{
    std::vector<Resource> icon = iconResources(icoFile);
    std::vector<Resource> resources = readResources(image);
    for (Resource &r : icon)
        setResource(resources, std::move(r));
    QByteArray rewritten = rewriteResources(image, resources);
    // The result is read back before anyone writes it: a launcher whose template part cannot be read again
    // is never produced.
    readResources(rewritten);
    return rewritten;
}

} // namespace vorn::pe
