// Photoshop documents: the header, layer records, Unicode names, group markers and RLE, raw or zip
// channel data, with every layer decoded and the design imported into a launcher form.
#include "designimport/designimport.h"
#include "designimport/psdreader.h"
#include "framework/error.h"
#include "skin/launcherform.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vorn;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const auto design = design::readPsd(bytes);
        for (size_t i = 0; i < design->layers.size(); ++i)
            (void)design->pixels(int(i));
        (void)design::importDesign(*design, nullptr);
    } catch (const Error &) {
    }
    return 0;
}
