#include "platform/peresources.h"

#include "platform/peimage.h"
#include "platform/peplacement.h"
#include "platform/peresourcetree.h"

#include <algorithm>
#include <cstring>

namespace vorn::pe {

namespace {

// A section moved behind the new resource data: its index in the old table, new address and file offset.
struct Move {
    size_t index;
    quint64 va, rawPtr;
};

// Writes an image anew around a new resource tree, in steps: the file's bytes, the section table, the
// optional header, then the fields that hold addresses or file offsets of data that moved, and the checksum.
class ImageRewriter {
public:
    ImageRewriter(QByteArrayView image, const Image &img, const Plan &plan, const QByteArray &tree)
        : m_image(image), m_img(img), m_plan(plan), m_tree(tree),
          m_treeRaw(alignUp(quint64(tree.size()), img.fileAlignment))
    {
    }

    QByteArray run()
    {
        layOutFile();
        writeSectionTable();
        writeOptionalHeader();
        fixDebugEntries();
        fixSymbolTable();
        if (u32(m_image, m_img.optOffset + 64) != 0)
            put32(m_out, m_img.optOffset + 64, peChecksum(m_out, m_img.optOffset + 64));
        return std::move(m_out);
    }

private:
    // File layout: everything before the changed region as it was, the resource data, the moved sections,
    // then the overlay (without a signature, which cannot stay valid).
    void layOutFile()
    {
        const quint32 fa = m_img.fileAlignment, sa = m_img.sectionAlignment;
        m_out = QByteArray(m_image.data(), qsizetype(m_plan.regionStart));
        m_out.append(qsizetype(m_plan.rawPtr - m_plan.regionStart), '\0');
        m_out += m_tree;
        m_out.append(qsizetype(m_treeRaw - quint64(m_tree.size())), '\0');

        quint64 nextVa = alignUp(m_plan.rva + quint64(m_tree.size()), sa);
        for (size_t i : m_plan.following) {
            const Section &s = m_img.sections[i];
            m_moves.push_back({i, nextVa, quint64(m_out.size())});
            m_out.append(m_image.data() + s.rawPtr, qsizetype(s.rawSize));
            m_out.append(qsizetype(alignUp(quint64(m_out.size()), fa) - quint64(m_out.size())), '\0');
            nextVa = alignUp(nextVa + (s.vaEnd() - s.va), sa);
        }

        const Directory security = m_img.directory(kDirSecurity);
        m_overlayEnd = quint64(m_image.size());
        if (security.present() && security.rva >= m_img.rawEnd && quint64(security.rva) + security.size == m_overlayEnd)
            m_overlayEnd = security.rva;
        m_overlayStart = std::min(m_img.rawEnd, m_overlayEnd);
        m_overlayShift = qint64(m_out.size()) - qint64(m_overlayStart);
        m_out.append(m_image.data() + m_overlayStart, qsizetype(m_overlayEnd - m_overlayStart));
        if (quint64(m_out.size()) > quint64(kMaxImageSize))
            fail(QStringLiteral("the rewritten file would be too large"));
    }

    // Old file offset -> new one, for the header fields that hold file offsets. Data in the rebuilt
    // resource section has no new place.
    std::optional<quint64> mapOffset(quint64 offset) const
    {
        if (offset < m_plan.regionStart)
            return offset;
        for (const Move &m : m_moves) {
            const Section &s = m_img.sections[m.index];
            if (offset >= s.rawPtr && offset < s.rawEnd())
                return m.rawPtr + (offset - s.rawPtr);
        }
        if (offset >= m_overlayStart && offset < m_overlayEnd)
            return quint64(qint64(offset) + m_overlayShift);
        return std::nullopt;
    }

    // Old address -> new one; addresses in the rebuilt resource section have no new place.
    std::optional<quint64> mapRva(quint64 rva) const
    {
        for (const Move &m : m_moves) {
            const Section &s = m_img.sections[m.index];
            if (rva >= s.va && rva < s.vaEnd())
                return m.va + (rva - s.va);
        }
        if (m_plan.inPlace && rva >= m_img.sections[m_plan.resourceIndex].va)
            return std::nullopt;
        return rva;
    }

    // The rebuilt or added resource section, and the new places of the moved ones.
    void writeSectionTable()
    {
        m_sections = m_img.sections;
        if (m_plan.inPlace) {
            Section &r = m_sections[m_plan.resourceIndex];
            m_oldResourceRaw = r.rawSize;
            r.virtualSize = quint32(m_tree.size());
            r.rawSize = checked32(m_treeRaw, "resource section size");
            put32(m_out, r.headerOffset + 8, r.virtualSize);
            put32(m_out, r.headerOffset + 16, r.rawSize);
        } else {
            addResourceSection();
        }
        for (const Move &m : m_moves) {
            Section &s = m_sections[m.index];
            s.va = checked32(m.va, "section address");
            s.rawPtr = checked32(m.rawPtr, "section offset");
            put32(m_out, s.headerOffset + 12, s.va);
            put32(m_out, s.headerOffset + 20, s.rawPtr);
        }
    }

    void addResourceSection()
    {
        const quint32 sectionCount = quint32(m_sections.size());
        Section r;
        r.name = ".rsrc";
        r.virtualSize = quint32(m_tree.size());
        r.va = quint32(m_plan.rva);
        r.rawSize = checked32(m_treeRaw, "resource section size");
        r.rawPtr = checked32(m_plan.rawPtr, "resource section offset");
        r.characteristics = kScnInitialized | kScnRead;
        r.headerOffset = m_img.sectionTable + sectionCount * kSectionHeaderSize;
        QByteArray header(qsizetype(kSectionHeaderSize), '\0');
        std::memcpy(header.data(), ".rsrc", 5);
        put32(header, 8, r.virtualSize);
        put32(header, 12, r.va);
        put32(header, 16, r.rawSize);
        put32(header, 20, r.rawPtr);
        put32(header, 36, r.characteristics);
        m_out.replace(qsizetype(r.headerOffset), qsizetype(kSectionHeaderSize), header);
        m_sections.push_back(r);
        put16(m_out, m_img.coffOffset + 2, sectionCount + 1);
    }

    // Image size, initialised data size and the data directory's resource, relocation and security entries.
    void writeOptionalHeader()
    {
        const quint32 sa = m_img.sectionAlignment;
        quint64 imageEnd = alignUp(m_img.sizeOfHeaders, sa);
        for (const Section &s : m_sections)
            imageEnd = std::max(imageEnd, s.vaEnd());
        put32(m_out, m_img.optOffset + 56, checked32(alignUp(imageEnd, sa), "image size"));
        const quint32 initialised = u32(m_image, m_img.optOffset + 8);
        put32(m_out, m_img.optOffset + 8, initialised + quint32(m_treeRaw) - m_oldResourceRaw);
        if (m_img.dirCount <= kDirResource)
            fail(QStringLiteral("the data directory has no resource entry"));
        put32(m_out, m_img.dirOffset + 8 * kDirResource, quint32(m_plan.rva));
        put32(m_out, m_img.dirOffset + 8 * kDirResource + 4, quint32(m_tree.size()));
        if (const Directory relocs = m_img.directory(kDirBaseReloc); relocs.present()) {
            if (const std::optional<quint64> rva = mapRva(relocs.rva))
                put32(m_out, m_img.dirOffset + 8 * kDirBaseReloc, quint32(*rva));
        }
        if (m_img.directory(kDirSecurity).present()) {
            put32(m_out, m_img.dirOffset + 8 * kDirSecurity, 0);
            put32(m_out, m_img.dirOffset + 8 * kDirSecurity + 4, 0);
        }
    }

    // Debug entries hold file offsets (and addresses) of their data, which may have moved.
    void fixDebugEntries()
    {
        const Directory debug = m_img.directory(kDirDebug);
        if (!debug.present())
            return;
        const std::optional<quint64> at = m_img.fileOffset(debug.rva, debug.size);
        if (!at)
            return;
        for (quint64 e = *at; e + 28 <= *at + debug.size; e += 28) {
            const quint32 address = u32(m_image, e + 20), pointer = u32(m_image, e + 24);
            if (address) {
                const std::optional<quint64> moved = mapRva(address);
                put32(m_out, e + 20, moved ? quint32(*moved) : 0);
            }
            if (pointer) {
                const std::optional<quint64> moved = mapOffset(pointer);
                put32(m_out, e + 24, moved ? checked32(*moved, "debug data offset") : 0);
            }
        }
    }

    void fixSymbolTable()
    {
        const quint32 symbols = u32(m_image, m_img.coffOffset + 8);
        if (!symbols)
            return;
        const std::optional<quint64> moved = mapOffset(symbols);
        put32(m_out, m_img.coffOffset + 8, moved ? checked32(*moved, "symbol table offset") : 0);
        if (!moved)
            put32(m_out, m_img.coffOffset + 12, 0);
    }

    QByteArrayView m_image;
    const Image &m_img;
    const Plan &m_plan;
    const QByteArray &m_tree;
    const quint64 m_treeRaw; // the tree's size in the file, aligned

    QByteArray m_out;
    std::vector<Move> m_moves;
    quint64 m_overlayStart = 0, m_overlayEnd = 0;
    qint64 m_overlayShift = 0;
    std::vector<Section> m_sections; // the new section table
    quint32 m_oldResourceRaw = 0;    // the rebuilt section's old size in the file
};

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
    QByteArray out = ImageRewriter(image, img, *plan, tree).run();
    // A crafted header can make the fields we update overlap others (the data directory running into the
    // section table, say), so the result is read back: an image whose resources went missing is refused
    // rather than written as if the icon had been replaced.
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < resources.size(); ++i) {
        const Resource &r = resources[i];
        distinct += std::none_of(resources.begin(), resources.begin() + qsizetype(i), [&](const Resource &u) {
            return u.type == r.type && u.name == r.name && u.language == r.language;
        });
    }
    if (readResources(out).size() != distinct)
        fail(QStringLiteral("the rewritten image does not hold the resources written; its headers overlap"));
    return out;
}

} // namespace vorn::pe
