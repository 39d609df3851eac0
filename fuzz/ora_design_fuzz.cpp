// OpenRaster designs: the zip central directory, members stored or deflated, stack.xml and the PNG
// layers (decoded where a layer must be cut or padded), with the design imported into a launcher form.
#include "designimport/designimport.h"
#include "designimport/orareader.h"
#include "framework/error.h"
#include "skin/launcherform.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vorn;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const auto design = design::readOra(bytes);
        for (size_t i = 0; i < design->layers.size(); ++i)
            (void)design->pixels(int(i));
        (void)design::importDesign(*design, nullptr);
    } catch (const Error &) {
    }
    return 0;
}
