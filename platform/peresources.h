#pragma once
// Reading and rewriting the resources of a Windows executable (PE32 or PE32+), the way the system's resource
// update calls do it, on Linux as well: read every resource, change some, write the whole resource tree anew
// and fix the section table, the image size and the data directory. Executables are outside input: every
// field read from one is checked against the bytes that are there, and failures throw vorn::Error with a
// message instead of producing a broken file.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace vorn::pe {

// A resource type or name: an integer identifier or a text.
struct ResourceId {
    bool isText = false;
    quint32 number = 0; // when !isText
    QString text;       // when isText

    static ResourceId id(quint32 n) { return {false, n, {}}; }
    static ResourceId name(const QString &s) { return {true, 0, s}; }
    bool operator==(const ResourceId &other) const = default;
    QString toString() const; // "14" or "\"NAME\""
};

struct Resource {
    ResourceId type;
    ResourceId name;
    quint32 language = 0;
    QByteArray data;
    quint32 codePage = 0;
};

constexpr quint32 kRtIcon = 3;
constexpr quint32 kRtGroupIcon = 14;

// Bounds on what an executable may make the reader do.
constexpr qsizetype kMaxImageSize = qsizetype(512) << 20;
constexpr int kMaxResources = 65536;

// Every resource of the image, in the order of its resource tree. An image without a resource directory has
// none. Throws Error when the image is not a PE file or its resource tree is damaged.
std::vector<Resource> readResources(QByteArrayView image);

// Adds `resource`, or replaces the one with the same type, name and language (as a resource update does).
void setResource(std::vector<Resource> &resources, Resource resource);

// The image with its resources replaced by `resources`. The resource section is rebuilt where it is when
// only sections the loader does not reference by address (base relocations) follow it, which are then moved
// behind it; otherwise a new resource section is added behind the last one. An Authenticode signature is
// dropped, since it cannot stay valid; the checksum is recomputed when the image had one. Throws Error when
// neither layout is possible.
QByteArray rewriteResources(QByteArrayView image, const std::vector<Resource> &resources);

// True when the bytes begin like an ICO file: reserved word 0, type word 1.
bool hasIconHeader(QByteArrayView icoFile);

// The resources an icon file becomes: image i as RT_ICON with identifier i (from 0) and language 0, and the
// group directory (the file's 6-byte header, then per image its directory entry's first 12 bytes and the
// 16-bit identifier i) as RT_GROUP_ICON 0, language 0. Throws Error when the file has no images or its
// directory points outside the file.
std::vector<Resource> iconResources(QByteArrayView icoFile);

// The image with the icon resources of `icoFile` stored over its own (other resources kept).
QByteArray replaceIcon(QByteArrayView image, QByteArrayView icoFile);

} // namespace vorn::pe
