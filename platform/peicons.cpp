/*
 * Turns an ICO file into the resources a PE image holds for an icon, and puts them into an image.
 * Each picture of the file becomes a kRtIcon resource numbered by its index. One kRtGroupIcon
 * resource, built from the file's 6-byte header and its directory entries, refers to those
 * numbers. replaceIcon sets these resources in the image's list, rewrites the image and reads the
 * result back.
 */
#include "platform/peresources.h"

#include "framework/error.h"
#include "platform/peimage.h"

namespace vorn::pe {

bool hasIconHeader(QByteArrayView icoFile)
{
    // The first two words must be 0 and 1; the word at offset 4 is the count of pictures.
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
    // Each directory entry takes 16 bytes after the 6-byte header, so 3 pictures need at least 54
    // bytes.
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
        // The sizes are summed in 64 bits; together they may not exceed the file.
        total += bytes;
        if (total > size)
            throw Error(QStringLiteral("the icon file's images overlap"));
        // A group entry is the first 12 bytes of the file's entry followed by a 16-bit resource
        // number in place of the 32-bit offset: 14 bytes, naming the kRtIcon resource numbered i.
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
