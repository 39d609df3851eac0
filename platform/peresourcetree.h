#pragma once
// The resource tree of a PE image: reading it out of the resource section, and building a new one.
#include "platform/peimage.h"

namespace vorn::pe {

// Every resource in the image's tree, in tree order, each listed once (the first of duplicates, as the
// loader finds it). An image without a resource directory has none.
std::vector<Resource> readResourcesOf(const Image &img);

// The resource section's content for the tree, placed at `baseRva`. Layout: all directories (types, then
// names, then languages), the data entries, the name strings, then the data, each aligned to 8 bytes.
QByteArray buildTree(const std::vector<Resource> &resources, quint32 baseRva);

} // namespace vorn::pe
