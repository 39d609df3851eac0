// The PE resource rewriter: icons put into executables must be what Debian's wrestool finds and extracts,
// the headers must stay what objdump reads as a consistent image, other resources must survive, and
// damaged executables must give an error instead of a crash or a broken file.
#include "framework/error.h"
#include "platform/peresources.h"
#include "skin/launchertemplate.h"

#include "launchertestutil.h"
#include "qtprint.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace vorn;
using namespace testutil;

namespace {

// Writes the low 16 bits of v little-endian at byte offset at; nothing here grows the array, so
// the caller must already have room for them.
void put16(QByteArray &b, qsizetype at, quint32 v)
{
    qToLittleEndian<quint16>(quint16(v), b.data() + at);
}
void put32(QByteArray &b, qsizetype at, quint32 v)
{
    qToLittleEndian<quint32>(v, b.data() + at);
}
quint32 get32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// ---- a small synthetic PE32 image: sections of at most 4 KiB, at 0x1000 * (index + 1) ----

struct SynSection {
    // Copied without its terminating zero into the section header's name field, so it must fit the
    // 8 bytes there.
    const char *name;
    quint32 flags;
    // Section contents; buildPe pads them with zeros to a multiple of 0x200 in the file and gives
    // each section one 4 KiB page of address space, so more than 4 KiB would run into the next
    // section's address.
    QByteArray data;
};

// Description of an image for buildPe: sections in file and address order, and which data
// directories point at which section.
struct SynPe {
    std::vector<SynSection> sections;
    std::map<int, int> directories; // data directory index -> section index it covers
    // When set, "junk" is written right after the last section header, so there are no zero bytes
    // left where another header could go.
    bool junkAfterSectionTable = false;
};

constexpr quint32 kCode = 0x60000020, kData = 0xC0000040, kReadOnly = 0x40000040, kReloc = 0x42000040;
// The PE signature sits at 0x40, and its 4 bytes plus the 20-byte file header put the optional
// header at 0x58; that header is 224 bytes (96 fixed bytes plus 16 directories of 8), so the
// section table follows at 0x58 + 224.
constexpr qsizetype kOpt = 0x58, kTable = 0x58 + 224;
// Section i gets one 4 KiB page after the headers' page: index 0 → 0x1000, index 2 → 0x3000.
constexpr quint32 sectionVa(int i)
{
    return 0x1000u * quint32(i + 1);
}

// Lays out the header page, then appends every section's data padded to 0x200, so the file offsets
// written into the headers are simply where the data end up.
QByteArray buildPe(const SynPe &pe)
{
    // 0x400 header bytes, matching the SizeOfHeaders written below, so the first section's data
    // start at 0x400.
    QByteArray out(0x400, '\0');
    out[0] = 'M';
    out[1] = 'Z';
    // The field at 0x3C tells a reader where the PE signature is.
    put32(out, 0x3C, 0x40);
    out.replace(0x40, 4, QByteArray("PE\0\0", 4));
    put16(out, 0x44, 0x14C);
    put16(out, 0x46, quint32(pe.sections.size()));
    // Optional header size, which must equal the gap between kOpt and kTable.
    put16(out, 0x54, 224);
    put16(out, 0x56, 0x0102);
    put16(out, kOpt, 0x10B);
    put32(out, kOpt + 16, 0x1000);   // entry point
    put32(out, kOpt + 28, 0x400000); // image base
    put32(out, kOpt + 32, 0x1000);   // section alignment
    put32(out, kOpt + 36, 0x200);    // file alignment
    put16(out, kOpt + 40, 4);        // OS version
    put16(out, kOpt + 48, 4);        // subsystem version
    // SizeOfImage is the address just past the last section: with two sections, sectionVa(2) =
    // 0x3000.
    put32(out, kOpt + 56, sectionVa(int(pe.sections.size())));
    put32(out, kOpt + 60, 0x400); // size of headers
    put16(out, kOpt + 68, 2);     // GUI
    put32(out, kOpt + 72, 0x200000);
    put32(out, kOpt + 76, 0x1000);
    put32(out, kOpt + 80, 0x100000);
    put32(out, kOpt + 84, 0x1000);
    // Sixteen data directories, the count that the 224-byte optional header has room for.
    put32(out, kOpt + 92, 16);
    // Each directory gets the address and the unpadded size of the whole section it covers.
    for (const auto &[dir, section] : pe.directories) {
        put32(out, kOpt + 96 + 8 * dir, sectionVa(section));
        put32(out, kOpt + 96 + 8 * dir + 4, quint32(pe.sections[size_t(section)].data.size()));
    }
    for (size_t i = 0; i < pe.sections.size(); ++i) {
        const SynSection &s = pe.sections[i];
        const qsizetype h = kTable + 40 * qsizetype(i);
        // Raw size rounded up to the 0x200 file alignment: 16 bytes of .text → 0x200, 93 bytes of
        // resources → 0x200.
        const quint32 raw = quint32((s.data.size() + 0x1FF) & ~0x1FF);
        out.replace(h, qsizetype(qstrlen(s.name)), s.name);
        put32(out, h + 8, quint32(s.data.size()));
        put32(out, h + 12, sectionVa(int(i)));
        put32(out, h + 16, raw);
        // The data go at the current end of out, so with the header page and 0x200-byte .text the
        // resource section lands at 0x600, as DamagedImagesAreRefusedWithAMessage expects.
        put32(out, h + 20, quint32(out.size()));
        put32(out, h + 36, s.flags);
        out += s.data;
        out.append(qsizetype(raw) - s.data.size(), '\0');
    }
    if (pe.junkAfterSectionTable)
        out.replace(kTable + 40 * qsizetype(pe.sections.size()), 4, "junk");
    return out;
}

// A resource section holding one RCDATA resource (type 10, name 1, language 0) with the bytes "hello",
// written by hand: root directory at 0, name directory at 24, language directory at 48, data entry at 72.
QByteArray rcdataSection(quint32 va)
{
    // 93 = 88 bytes of directories and data entry plus the 5 data bytes.
    QByteArray s(93, '\0');
    // Each directory is 16 bytes with its count of ID entries at offset 14, followed by 8-byte
    // entries: the ID, then an offset whose high bit marks a subdirectory.
    put16(s, 14, 1);
    put32(s, 16, 10);
    put32(s, 20, 0x80000000u | 24);
    put16(s, 24 + 14, 1);
    put32(s, 24 + 16, 1);
    put32(s, 24 + 20, 0x80000000u | 48);
    put16(s, 48 + 14, 1);
    put32(s, 48 + 16, 0);
    // No high bit here: the language entry points at the data entry rather than at another
    // directory.
    put32(s, 48 + 20, 72);
    // The data entry holds an address in the image, not an offset in the section, hence the
    // section's address plus 88.
    put32(s, 72, va + 88);
    put32(s, 76, 5);
    s.replace(88, 5, "hello");
    return s;
}

QByteArray relocSection()
{
    // One relocation block for page 0x1000, 12 bytes long: the 8-byte block header and two 16-bit
    // entries, one of type 3 at offset 0x10 and one of zero.
    QByteArray s(12, '\0');
    put32(s, 0, 0x1000); // page of .text
    put32(s, 4, 12);
    put16(s, 8, 0x3000 | 0x10);
    return s;
}

const QByteArray kText = QByteArray("\xC3", 1) + QByteArray(15, '\0');

// .text and .rsrc, plus .reloc as the last section when asked, with directory 2 (resources) and
// directory 5 (relocations) pointing at them.
SynPe peWithResources(bool reloc)
{
    SynPe pe;
    pe.sections.push_back({".text", kCode, kText});
    pe.sections.push_back({".rsrc", kReadOnly, rcdataSection(sectionVa(1))});
    pe.directories[2] = 1;
    if (reloc) {
        pe.sections.push_back({".reloc", kReloc, relocSection()});
        pe.directories[5] = 2;
    }
    return pe;
}

// ---- what the independent tools say ----

QStringList wrestoolList(const QString &file)
{
    // wrestool -l prints one resource per line; a non-zero exit is reported but the lines are
    // still returned.
    const ToolRun r = runTool(wrestool(), {QStringLiteral("-l"), file});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    QStringList lines;
    // Only the text before " [" is kept, leaving the "--type=… --name=… --language=…" part that
    // the tests compare.
    for (const QByteArray &line : r.out.split('\n'))
        if (!line.isEmpty())
            lines << QString::fromUtf8(line.left(line.indexOf(" [")));
    return lines;
}

// One row of objdump -h; size, vma and fileOffset are the hex columns parsed below, and vma
// includes the image base.
struct ObjSection {
    QString name;
    quint64 size, vma, fileOffset;
};

// Checks with objdump that the image's headers are consistent: every section's data lies in the file,
// sections do not overlap in memory, SizeOfImage covers the last one, and the resource directory entry
// points at the section objdump calls .rsrc. Returns the sections.
std::vector<ObjSection> checkWithObjdump(const QString &file, quint64 fileSize)
{
    std::vector<ObjSection> sections;
    const ToolRun headers = runTool(objdump(), {QStringLiteral("-h"), file});
    const ToolRun privateHeaders = runTool(objdump(), {QStringLiteral("-p"), file});
    EXPECT_EQ(headers.code, 0) << headers.err.toStdString();
    EXPECT_EQ(privateHeaders.code, 0) << privateHeaders.err.toStdString();
    // Any message on stderr counts as a failure even when both runs exit with 0.
    EXPECT_TRUE(headers.err.isEmpty() && privateHeaders.err.isEmpty())
        << (headers.err + privateHeaders.err).toStdString();

    // Matches rows of index, name, size, VMA, LMA and file offset; the LMA column is skipped.
    static const QRegularExpression row(
        QStringLiteral("^\\s*\\d+\\s+(\\S+)\\s+([0-9a-f]{8})\\s+([0-9a-f]{8})\\s+[0-9a-f]{8}\\s+([0-9a-f]{8})"),
        QRegularExpression::MultilineOption);
    for (auto it = row.globalMatch(QString::fromUtf8(headers.out)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        sections.push_back({m.captured(1), m.captured(2).toULongLong(nullptr, 16),
                            m.captured(3).toULongLong(nullptr, 16), m.captured(4).toULongLong(nullptr, 16)});
    }
    EXPECT_FALSE(sections.empty());
    const QString p = QString::fromUtf8(privateHeaders.out);
    // Reads the hex value of a "Name value" line of objdump -p; a field that is not found yields
    // 0.
    auto field = [&](const char *name) {
        const QRegularExpression re(QStringLiteral("^%1\\s+([0-9a-f]+)").arg(QLatin1String(name)),
                                    QRegularExpression::MultilineOption);
        return re.match(p).captured(1).toULongLong(nullptr, 16);
    };
    const quint64 imageBase = field("ImageBase"), alignment = field("SectionAlignment");
    quint64 end = 0;
    // The overlap check compares each row with the one before, so it relies on objdump listing
    // sections in address order.
    for (size_t i = 0; i < sections.size(); ++i) {
        const ObjSection &s = sections[i];
        // A zero file offset means the section has no data in the file, so there is nothing to
        // bound.
        if (s.fileOffset) {
            EXPECT_LE(s.fileOffset + s.size, fileSize) << s.name.toStdString();
        }
        if (i > 0) {
            EXPECT_LE(sections[i - 1].vma + sections[i - 1].size, s.vma) << s.name.toStdString();
        }
        // VMAs include the image base, so the base is taken off to compare with SizeOfImage.
        end = std::max(end, s.vma + s.size - imageBase);
    }
    // SizeOfImage must be the end rounded up to the section alignment: end 0x3010 with alignment
    // 0x1000 gives 0x4000.
    EXPECT_EQ(field("SizeOfImage"), (end + alignment - 1) / alignment * alignment);
    const QRegularExpressionMatch entry =
        QRegularExpression(QStringLiteral("Entry 2 ([0-9a-f]{8}) ([0-9a-f]{8}) Resource Directory \\[(\\S+)\\]"))
            .match(p);
    EXPECT_TRUE(entry.hasMatch()) << p.toStdString();
    for (const ObjSection &s : sections) {
        // The section at the resource directory's address must be exactly as long as the directory
        // says; if no section is at that address, only the match above is checked.
        if (s.vma - imageBase == entry.captured(1).toULongLong(nullptr, 16)) {
            EXPECT_EQ(s.size, entry.captured(2).toULongLong(nullptr, 16));
        }
    }
    return sections;
}

// The image checksum as the linker computes it (16-bit sums with carry, plus the file length).
quint32 imageChecksum(const QByteArray &file)
{
    // The PE signature (4 bytes) and file header (20) lead to the optional header, whose checksum
    // field is at offset 64; its two 16-bit words are skipped in the sum.
    const qsizetype at = qFromLittleEndian<quint32>(file.constData() + 0x3C) + 24 + 64;
    quint64 sum = 0;
    for (qsizetype i = 0; i < file.size(); i += 2) {
        if (i == at || i == at + 2)
            continue;
        // With an odd length the last byte is summed as a low byte with a zero high byte.
        sum += quint8(file[i]) | (i + 1 < file.size() ? quint32(quint8(file[i + 1])) << 8 : 0);
        // The carry is folded back after every word, so the sum stays below 0x20000.
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    // A final fold leaves 16 bits, and the file length is added to them.
    return quint32(((sum & 0xFFFF) + (sum >> 16)) + quint64(file.size()));
}

bool toolsPresent()
{
    // Both tools only have to start; their exit codes are not looked at.
    return runTool(wrestool(), {QStringLiteral("--version")}).started &&
           runTool(objdump(), {QStringLiteral("--version")}).started;
}

} // namespace

TEST(PeResources, TemplateIconIsReplacedAsWrestoolAndObjdumpSeeIt)
{
    if (!toolsPresent())
        GTEST_SKIP() << "wrestool (icoutils) or i686-w64-mingw32-objdump is not installed";
    QTemporaryDir dir;
    const QByteArray templ = carriedLauncherTemplate();
    // Four images become icon resources 0 to 3, so name 3 must exist and name 4 must not.
    const QByteArray ico = makeIco({16, 32, 48, 256});
    const QByteArray out = pe::replaceIcon(templ, ico);
    const QString path = dir.filePath(QStringLiteral("out.exe"));
    ASSERT_TRUE(writeFile(path, out));

    const QStringList listed = wrestoolList(path);
    for (const char *expected :
         {"--type=3 --name=0 --language=0", "--type=3 --name=3 --language=0", "--type=14 --name=0 --language=0",
          // the template's own resources stay
          "--type=14 --name=1 --language=1033", "--type=3 --name=1 --language=1033",
          "--type=16 --name=1 --language=1033", "--type='VORNDATA' --name='VORNDATA' --language=1033"})
        EXPECT_TRUE(listed.contains(QLatin1String(expected))) << expected << "\n" << listed.join('\n').toStdString();
    EXPECT_FALSE(listed.contains(QLatin1String("--type=3 --name=4 --language=0")));

    // wrestool rebuilds an ICO file from the group and its images: it must be the file we put in. (Debian's
    // wrestool writes some stray bytes after the file, for icons made by the linker too; they are not compared.)
    const ToolRun extracted =
        runTool(wrestool(), {QStringLiteral("-x"), QStringLiteral("-t14"), QStringLiteral("-n0"), path});
    EXPECT_EQ(extracted.code, 0) << extracted.err.toStdString();
    EXPECT_EQ(extracted.out.left(ico.size()), ico);

    // Also checks that the headers still hold together after the resource section grew.
    const std::vector<ObjSection> sections = checkWithObjdump(path, quint64(out.size()));
    ASSERT_GE(sections.size(), 2u);
    EXPECT_EQ(sections.back().name, QStringLiteral(".reloc")); // moved behind the grown resource section
    EXPECT_EQ(sections[sections.size() - 2].name, QStringLiteral(".rsrc"));

    // The checksum function agrees with the linker on the template, and the rewritten image carries a
    // correct one.
    const qsizetype checksumAt = qFromLittleEndian<quint32>(templ.constData() + 0x3C) + 24 + 64;
    // A template without a checksum would make the comparison on the next line say nothing about
    // imageChecksum.
    ASSERT_NE(get32(templ, checksumAt), 0u);
    EXPECT_EQ(imageChecksum(templ), get32(templ, checksumAt));
    EXPECT_EQ(imageChecksum(out), get32(out, checksumAt));
}

TEST(PeResources, RewritingKeepsEveryResourceAndIsStable)
{
    const QByteArray templ = carriedLauncherTemplate();
    const std::vector<pe::Resource> before = pe::readResources(templ);
    // The test needs the template's exact resource set; a different count means the comparison
    // below would not cover what it should.
    ASSERT_EQ(before.size(), 6u); // three icons, their group, the version, the named resource

    const QByteArray once = pe::rewriteResources(templ, before);
    const std::vector<pe::Resource> after = pe::readResources(once);
    ASSERT_EQ(after.size(), before.size());
    for (const pe::Resource &r : before) {
        const auto same = std::find_if(after.begin(), after.end(), [&](const pe::Resource &a) {
            return a.type == r.type && a.name == r.name && a.language == r.language;
        });
        ASSERT_NE(same, after.end()) << r.type.toString().toStdString() << "/" << r.name.toString().toStdString();
        EXPECT_EQ(same->data, r.data);
        EXPECT_EQ(same->codePage, r.codePage);
    }
    // Rewriting the rewritten image with its own resources gives the same bytes again.
    EXPECT_EQ(pe::rewriteResources(once, after), once);
}

TEST(PeResources, LayoutsOtherThanTheTemplates)
{
    if (!toolsPresent())
        GTEST_SKIP() << "wrestool (icoutils) or i686-w64-mingw32-objdump is not installed";
    QTemporaryDir dir;
    const QByteArray ico = makeIco({16, 32});

    SynPe noResources;
    noResources.sections.push_back({".text", kCode, kText});
    noResources.sections.push_back({".data", kData, QByteArray(64, 'd')});
    SynPe followedByData = peWithResources(false);
    followedByData.sections.push_back({".data", kData, QByteArray(64, 'd')});
    // Same sections as followedByData, but the section table cannot grow, and the data after .rsrc
    // keep it from growing in place.
    SynPe noHeaderRoom = followedByData;
    noHeaderRoom.junkAfterSectionTable = true;

    struct Case {
        const char *what;
        SynPe pe;
        bool rewritable;
        // Sections objdump lists afterwards: noResources goes from 2 to 3, the relocation case
        // stays at 3, followedByData goes from 3 to 4.
        int sectionsAfter;
        bool keepsRcdata;
    } cases[] = {
        {"no resources: a new section is added", noResources, true, 3, false},
        {"only relocations follow: rebuilt in place, relocations moved", peWithResources(true), true, 3, true},
        {"data follow: a new section is added", followedByData, true, 4, true},
        {"data follow and the headers are full", noHeaderRoom, false, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray image = buildPe(c.pe);
        // A refused image must throw an Error whose message contains "cannot move"; any other
        // outcome fails the case.
        if (!c.rewritable) {
            try {
                pe::replaceIcon(image, ico);
                ADD_FAILURE() << "no error";
            } catch (const Error &e) {
                EXPECT_TRUE(e.message().contains(QLatin1String("cannot move"))) << e.message().toStdString();
            }
            continue;
        }
        const QByteArray out = pe::replaceIcon(image, ico);
        const QString path = dir.filePath(QStringLiteral("syn.exe"));
        ASSERT_TRUE(writeFile(path, out));
        const std::vector<ObjSection> sections = checkWithObjdump(path, quint64(out.size()));
        EXPECT_EQ(int(sections.size()), c.sectionsAfter);
        const QStringList listed = wrestoolList(path);
        EXPECT_TRUE(listed.contains(QLatin1String("--type=14 --name=0 --language=0")))
            << listed.join('\n').toStdString();
        EXPECT_EQ(listed.contains(QLatin1String("--type=10 --name=1 --language=0")), c.keepsRcdata);
        // Sections that stay keep their bytes: the code is where it was.
        EXPECT_EQ(out.mid(0x400, kText.size()), kText);
        // The relocation directory is entry 5, at 40 bytes into the directories; it must now lie
        // past 0x2000, where .rsrc began, and the last section's file data must be the unchanged
        // relocation block.
        if (c.pe.directories.count(5)) {
            const quint32 relocRva = get32(out, kOpt + 96 + 40);
            EXPECT_GT(relocRva, sectionVa(1));
            EXPECT_EQ(out.mid(qsizetype(sections.back().fileOffset), 12), relocSection());
        }
    }
}

TEST(PeResources, DamagedImagesAreRefusedWithAMessage)
{
    // Two sections: .text at file offset 0x400 and .rsrc at 0x600, with one resource that reads
    // back as "hello".
    const QByteArray good = buildPe(peWithResources(false));
    ASSERT_EQ(pe::readResources(good).size(), 1u);
    EXPECT_EQ(pe::readResources(good)[0].data, QByteArray("hello"));
    const qsizetype rsrc = 0x600; // file offset of the resource section's data

    struct Case {
        const char *what;
        qsizetype at;
        quint32 value;
        int width;
    } cases[] = {
        {"not MZ", 0, 'X', 1},
        {"no PE signature", 0x40, 'X', 1},
        {"PE header beyond the file", 0x3C, 0x7FFFFFF0, 4},
        {"too many sections", 0x46, 200, 2},
        {"optional header too short", 0x54, 8, 2},
        {"unknown optional header", kOpt, 0x999, 2},
        {"file alignment not a power of two", kOpt + 36, 3, 4},
        {"section data beyond the file", kTable + 40 + 16, 0x100000, 4},
        {"resource directory outside the sections", kOpt + 96 + 16, 0x9000, 4},
        {"root directory count beyond the section", rsrc + 14, 0xFFFF, 2},
        {"subdirectory outside the section", rsrc + 20, 0x80007000, 4},
        {"data entry at the type level", rsrc + 20, 72, 4},
        {"subdirectory where the data entry belongs", rsrc + 48 + 20, 0x80000000, 4},
        {"name directory pointing back at the root", rsrc + 24 + 20, 0x80000000, 4},
        {"name string running past the section", rsrc + 16, 0x80000000u | 88, 4},
        {"data outside the sections", rsrc + 72, 0x900000, 4},
        {"data longer than the section", rsrc + 76, 0x10000, 4},
        {"section inside the headers", kTable + 12, 0x200, 4},
        {"section overlapping the one before", kTable + 40 + 12, 0x1008, 4},
    };
    const QByteArray ico = makeIco({16});
    // Each case overwrites one field of the good image, 1, 2 or 4 bytes wide, and replaceIcon must
    // throw an Error.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bad = good;
        if (c.width == 1)
            bad[c.at] = char(c.value);
        else if (c.width == 2)
            put16(bad, c.at, c.value);
        else
            put32(bad, c.at, c.value);
        EXPECT_THROW(pe::replaceIcon(bad, ico), Error);
    }
    for (qsizetype cut : {0, 1, 63, 64, 0x80, 0x200, 0x5FF, 0x650})
        EXPECT_THROW(pe::replaceIcon(good.left(cut), ico), Error) << cut;

    // Ten empty sections at address 0 and no resources: a new resource section could be added, but the
    // result would not read back; the image is refused before anything is written.
    QByteArray empty = good;
    // Ten section headers, all zero, and a zero resource directory.
    put16(empty, 0x46, 10);
    empty.replace(kTable, 10 * 40, QByteArray(10 * 40, '\0'));
    put32(empty, kOpt + 96 + 16, 0);
    put32(empty, kOpt + 96 + 20, 0);
    EXPECT_THROW(pe::replaceIcon(empty, ico), Error);
}

// Each directory level is 16 + 100 × 8 = 816 bytes, so the three levels end at 2448 and the
// 16-byte data entry makes 2464 bytes.
TEST(PeResources, SharedSubdirectoriesCannotMultiplyTheWork)
{
    // 100 types, each naming the same directory of 100 names, each naming the same directory of 100
    // languages, each the same empty data entry: a million resources from 2.5 KB.
    QByteArray s(3 * (16 + 800) + 16, '\0');
    // Offsets of the name directory, the language directory and the data entry, each 816 bytes
    // after the one before.
    const qsizetype names = 816, languages = 1632, entry = 2448;
    for (int i = 0; i < 100; ++i) {
        put32(s, 16 + 8 * i, quint32(i + 1));
        put32(s, 16 + 8 * i + 4, 0x80000000u | quint32(names));
        put32(s, names + 16 + 8 * i, quint32(i + 1));
        put32(s, names + 16 + 8 * i + 4, 0x80000000u | quint32(languages));
        put32(s, languages + 16 + 8 * i, quint32(i));
        put32(s, languages + 16 + 8 * i + 4, quint32(entry));
    }
    put16(s, 14, 100);
    put16(s, names + 14, 100);
    put16(s, languages + 14, 100);
    // The one data entry points at the start of the section and has size 0.
    put32(s, entry, sectionVa(1));
    SynPe pe;
    pe.sections.push_back({".text", kCode, kText});
    pe.sections.push_back({".rsrc", kReadOnly, s});
    pe.directories[2] = 1;
    // Reading this must end with an Error rather than by going through every one of the million
    // paths.
    EXPECT_THROW(pe::readResources(buildPe(pe)), Error);
}

TEST(PeResources, MutatedTemplatesNeverCrashAndWhatIsWrittenReadsBack)
{
    const QByteArray templ = carriedLauncherTemplate();
    const QByteArray ico = makeIco({16, 32});
    // A fixed seed makes every run damage the template the same way.
    std::mt19937 random(20240517);
    int rewritten = 0, refused = 0;
    for (int round = 0; round < 1500; ++round) {
        QByteArray bad = templ;
        // Between 1 and 6 random bytes are overwritten per round.
        const int flips = 1 + int(random() % 6);
        for (int i = 0; i < flips; ++i) {
            // Half the damage goes into the headers, where every field matters.
            const qsizetype at =
                (random() % 2) ? qsizetype(random() % 0x400) : qsizetype(random() % quint32(bad.size()));
            bad[at] = char(random() & 0xFF);
        }
        // In one round of eight the file is also cut to a random length shorter than it was.
        if (random() % 8 == 0)
            bad.truncate(qsizetype(random() % quint32(bad.size())));
        try {
            const QByteArray out = pe::replaceIcon(bad, ico);
            // Whatever replaceIcon returns must parse again without an error.
            ASSERT_NO_THROW(pe::readResources(out)) << "round " << round;
            ++rewritten;
        } catch (const Error &) {
            ++refused;
        }
    }
    // Both outcomes must happen at least once, so the rounds exercise both the writing and the
    // refusing paths.
    EXPECT_GT(rewritten, 0);
    EXPECT_GT(refused, 0);
}

TEST(PeResources, IconFilesAreChecked)
{
    const QByteArray ico = makeIco({16, 32});
    EXPECT_TRUE(pe::hasIconHeader(ico));
    // The type field is 2, a cursor, so it is not an icon.
    EXPECT_FALSE(pe::hasIconHeader(QByteArray("\0\0\2\0\1\0", 6))); // a cursor file
    EXPECT_FALSE(pe::hasIconHeader(QByteArray("\1\0\1\0\1\0", 6)));
    EXPECT_FALSE(pe::hasIconHeader(QByteArray("\0\0\1\0", 4)));

    // Two images give two icon resources named 0 and 1, then the group as the third.
    const std::vector<pe::Resource> resources = pe::iconResources(ico);
    ASSERT_EQ(resources.size(), 3u);
    EXPECT_EQ(resources[0].name, pe::ResourceId::id(0)); // identifiers start at 0
    EXPECT_EQ(resources[1].name, pe::ResourceId::id(1));
    const QByteArray group = resources[2].data;
    // A group entry is 14 bytes where a file entry is 16: the first 12 bytes match and the 4-byte
    // file offset becomes a 2-byte resource ID.
    EXPECT_EQ(group.size(), 6 + 2 * 14);
    EXPECT_EQ(group.left(6), ico.left(6));
    EXPECT_EQ(group.mid(6, 12), ico.mid(6, 12));
    // The second group entry's ID, at 12 bytes into it, names icon resource 1.
    EXPECT_EQ(qFromLittleEndian<quint16>(group.constData() + 6 + 14 + 12), 1);

    // Header only, with an image count of 0.
    QByteArray noImages = ico.left(6);
    put16(noImages, 4, 0);
    // The second directory entry is cut after 8 of its 16 bytes.
    QByteArray cutDirectory = ico.left(6 + 16 + 8);
    QByteArray imageOutside = ico;
    // The first image's offset equals the file length, so its data start at the end of the file.
    put32(imageOutside, 6 + 12, quint32(ico.size()));
    QByteArray overlapping = ico;
    put16(overlapping, 4, 2);
    put32(overlapping, 6 + 16 + 8, get32(ico, 6 + 8)); // image 2 = image 1, over and over
    put32(overlapping, 6 + 16 + 12, get32(ico, 6 + 12));
    // 1000 directory entries that all name the same image data, placed right after the directory
    // and running to the end of the file; unlike the two-entry case below, this must be refused.
    QByteArray manyOverlapping = ico.left(6) + QByteArray(16 * 1000, '\0') + ico.mid(6 + 32);
    put16(manyOverlapping, 4, 1000);
    for (int i = 0; i < 1000; ++i) {
        put32(manyOverlapping, 6 + 16 * i + 8, quint32(manyOverlapping.size() - 6 - 16 * 1000));
        put32(manyOverlapping, 6 + 16 * i + 12, 6 + 16 * 1000);
    }
    for (const QByteArray &bad : {noImages, cutDirectory, imageOutside, manyOverlapping})
        EXPECT_THROW(pe::iconResources(bad), Error);
    // Two directory entries for one image are tolerated while the images fit in the file.
    EXPECT_NO_THROW(pe::iconResources(overlapping));
}
