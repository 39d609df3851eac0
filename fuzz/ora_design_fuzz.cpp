// OpenRaster designs: the zip central directory, members stored or deflated, stack.xml and the PNG
// layers (checked where kept as stored, decoded where a layer must be cut or padded), with the design
// imported into a launcher form. Seeds include extreme coordinates, layers sharing one member and pictures
// that are only a PNG header.
#include "design_fuzz.h"
#include "designimport/orareader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vorn;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        fuzz::runDesign(*design::readOra(bytes));
    } catch (const Error &) {
    }
    return 0;
}
