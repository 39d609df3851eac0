// Photoshop documents: the header, layer records, Unicode names, group markers and RLE, raw or zip
// channel data, with every layer decoded and the design imported into a launcher form. Seeds include
// bounds at the ends of the integer range and thousands of large layers that keep no data.
#include "design_fuzz.h"
#include "designimport/psdreader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vorn;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        fuzz::runDesign(*design::readPsd(bytes));
    } catch (const Error &) {
    }
    return 0;
}
