// Picture data from a skin: the stored form (graphic class name, then the bytes) and the image decoders
// behind it (BMP, PNG, JPEG, GIF, ICO), with the canvas a header may claim bounded.
#include "framework/error.h"
#include "framework/picture.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vorn;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)decodeImage(bytes);
    Picture picture;
    QString error;
    if (picture.readStreamData(bytes, &error))
        (void)picture.image();
    return 0;
}
