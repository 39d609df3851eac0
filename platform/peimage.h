#pragma once
// The headers of a PE image as the resource rewriter reads and changes them: the section table, the data
// directory and the fields around them, each checked against the bytes present when the image is parsed.
// Shared by the resource tree, the placement of the new resource section and the rewriter.
#include "platform/peresources.h"

#include <optional>
#include <vector>

namespace vorn::pe {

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

// Throws Error: "Cannot rewrite the executable's resources: <what>".
[[noreturn]] void fail(const QString &what);

// Little-endian fields; the caller has checked that the bytes are there.
inline quint16 u16(QByteArrayView b, quint64 at)
{
    return quint16(quint8(b[qsizetype(at)]) | quint8(b[qsizetype(at + 1)]) << 8);
}

inline quint32 u32(QByteArrayView b, quint64 at)
{
    return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
}

inline void put16(QByteArray &b, quint64 at, quint32 v)
{
    b[qsizetype(at)] = char(v & 0xFF);
    b[qsizetype(at + 1)] = char((v >> 8) & 0xFF);
}

inline void put32(QByteArray &b, quint64 at, quint32 v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

inline void append16(QByteArray &b, quint32 v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}

inline void append32(QByteArray &b, quint32 v)
{
    append16(b, v & 0xFFFF);
    append16(b, v >> 16);
}

inline quint64 alignUp(quint64 v, quint32 alignment)
{
    return (v + alignment - 1) / alignment * alignment;
}

// `v` as a 32-bit field; fails naming `what` when it does not fit.
quint32 checked32(quint64 v, const char *what);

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

// The headers of `bytes`; fails when they are not those of a PE image or point outside the file.
Image parseImage(QByteArrayView bytes);

// The image checksum of `file`, leaving out the checksum field at `checksumOffset`.
quint32 peChecksum(const QByteArray &file, quint64 checksumOffset);

} // namespace vorn::pe
