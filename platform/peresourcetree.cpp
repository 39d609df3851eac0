/*
 * Reads a PE resource tree into a flat list of resources and writes such a list back as a new
 * tree. TreeReader walks the three directory levels (type, name, language) recursively from the
 * root, bounding every read to the resource section and collecting one Resource per data entry.
 * readResourcesOf finds the root and drops repeated keys. buildTree groups resources into sorted
 * nested maps and lays out all directories, then all data entries, then the name strings, then the
 * 8-byte-aligned data; offsets are relative to the tree's start, and data addresses are made
 * absolute with baseRva.
 */
#include "platform/peresourcetree.h"

#include <algorithm>
#include <map>

namespace vorn::pe {

namespace {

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
        // Compares against the room left instead of adding, so a huge relative or length cannot
        // wrap past the limit; with root 0x400 and limit 0x600, relative 0x1F0 leaves 0x10 bytes,
        // so length 16 passes and 17 fails.
        if (relative > m_limit - m_root || length > m_limit - m_root - relative)
            fail(QStringLiteral("the resource tree points outside its section"));
        return m_root + relative;
    }

    ResourceId entryId(quint32 field) const
    {
        // A clear high bit means the field is the integer identifier itself; otherwise the other
        // bits give the offset, from the root, of a length-prefixed UTF-16 string.
        if (!(field & kSubdirectoryBit))
            return ResourceId::id(field);
        const quint64 p = at(field & ~kSubdirectoryBit, 2);
        const quint32 length = u16(m_img.bytes, p);
        // The length word is checked first, then all 2*length characters after it are checked as
        // one block before any is copied.
        const quint64 chars = at((field & ~kSubdirectoryBit) + 2, 2ull * length);
        QString text(qsizetype(length), Qt::Uninitialized);
        for (quint32 i = 0; i < length; ++i)
            text[qsizetype(i)] = QChar(char16_t(u16(m_img.bytes, chars + 2ull * i)));
        return ResourceId::name(text);
    }

    void readDirectory(quint64 relative, int level, const ResourceId &type, const ResourceId &name)
    {
        const quint64 p = at(relative, 16);
        // Named plus numbered counts, each 16 bits, so at most 131070 entries; the whole entry
        // array is bounded once before the loop.
        const quint32 count = quint32(u16(m_img.bytes, p + 12)) + u16(m_img.bytes, p + 14);
        at(relative + 16, 8ull * count);
        for (quint32 i = 0; i < count; ++i) {
            // Counts entries over the whole walk, which bounds the work when many entries point at
            // one shared subdirectory.
            if (++m_visited > kMaxDirectoryEntries)
                fail(QStringLiteral("the resource tree has more than %1 entries").arg(kMaxDirectoryEntries));
            const quint64 e = p + 16 + 8ull * i;
            const ResourceId id = entryId(u32(m_img.bytes, e));
            const quint32 target = u32(m_img.bytes, e + 4);
            const bool subdirectory = target & kSubdirectoryBit;
            // Levels 0 and 1 must point at subdirectories and level 2 at data entries; since each
            // call raises the level, recursion is at most three deep.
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

    // A data entry is 16 bytes: an image address (not root-relative), a size, a code page and a
    // reserved word.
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
        // Checked before the push, so the list never grows past kMaxResources.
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

// ---- writing the resource tree ------------------------------------------------------------------------------

// The loader finds entries by binary search: named entries first, ordered by their UTF-16 code units,
// then numbered entries in ascending order.
struct IdLess {
    bool operator()(const ResourceId &a, const ResourceId &b) const
    {
        // Text identifiers sort before numbers, and texts compare by code unit, so "B" (0x42)
        // comes before "a" (0x61).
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

} // namespace

std::vector<Resource> readResourcesOf(const Image &img)
{
    const Directory dir = img.directory(kDirResource);
    if (!dir.present())
        return {};
    const Section *s = img.sectionOf(dir.rva, 16);
    if (!s)
        fail(QStringLiteral("the resource directory lies outside the file's sections"));
    // The root's file offset is the section's raw offset plus the address's distance into the
    // section; the section's raw end is the reader's limit.
    const quint64 root = quint64(s->rawPtr) + (dir.rva - s->va);
    std::vector<Resource> all = TreeReader(img, root, s->rawEnd()).read();
    // A crafted tree may list one resource twice; the first one is the one the loader finds.
    std::vector<Resource> unique;
    for (Resource &r : all) {
        // The search over kept resources keeps the first of each type, name and language.
        const bool seen = std::any_of(unique.begin(), unique.end(), [&](const Resource &u) {
            return u.type == r.type && u.name == r.name && u.language == r.language;
        });
        if (!seen)
            unique.push_back(std::move(r));
    }
    return unique;
}

QByteArray buildTree(const std::vector<Resource> &resources, quint32 baseRva)
{
    TypeMap tree;
    for (const Resource &r : resources) {
        // Refused here so the size written into the quint32 field of the data entry below fits.
        if (r.data.size() > 0x7FFFFFFF)
            fail(QStringLiteral("a resource is too large"));
        // A later resource with the same type, name and language replaces an earlier one in the
        // map; the map holds pointers into `resources`.
        tree[r.type][r.name][r.language] = &r;
    }

    // Each directory is a 16-byte header plus 8 bytes per entry; one type with two names of one
    // language each gives 24 + 32 + 2*24 = 104, so entriesAt is 104 and stringsAt is 104 + 2*16 =
    // 136.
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
    // Numbers are returned with the high bit cleared; each distinct text is appended once, and
    // later calls return the offset stored for it with the high bit set.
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
        // This pass only fills the strings so their size fixes dataAt; the writing passes below
        // hit the map and get the same offsets.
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
    // The maps sort named identifiers first, so the named count followed by the numbered count
    // matches the entry order.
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
                // Languages are always numbered entries, and the offset beside them has no high
                // bit, marking a data entry.
                append32(out, language & ~kSubdirectoryBit);
                append32(out, checked32(nextEntry, "resource tree"));
                nextEntry += 16;
                ordered.push_back(resource);
            }
        }
    }
    quint64 nextData = dataAt;
    for (const Resource *r : ordered) {
        // Data entries hold image addresses, not tree offsets, so baseRva is added.
        append32(out, checked32(baseRva + nextData, "resource address"));
        append32(out, quint32(r->data.size()));
        append32(out, r->codePage);
        append32(out, 0);
        // Advances in step with the padding after each resource below, so the addresses match the
        // bytes.
        nextData = alignUp(nextData + quint64(r->data.size()), 8);
    }
    out += strings;
    // Here out ends at stringsAt plus the strings' size, so this pads exactly up to dataAt.
    out.append(qsizetype(dataAt - quint64(out.size())), '\0');
    for (const Resource *r : ordered) {
        out += r->data;
        out.append(qsizetype(alignUp(quint64(out.size()), 8) - quint64(out.size())), '\0');
    }
    // Fails when the tree's end, as an image address, does not fit in 32 bits.
    checked32(baseRva + quint64(out.size()), "resource section end");
    return out;
}

} // namespace vorn::pe
