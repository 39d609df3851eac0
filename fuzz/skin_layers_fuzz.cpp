// A skin file's outer layers: the Blowfish layer and the bounded inflate. Whatever comes through goes on
// to the stream reader's checks.
#include "fuzz_common.h"
#include "skin/skinfile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vorn;
    fuzz::registerOnce();
    QByteArray stream;
    try {
        stream = decodeSkinLayers(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    } catch (const Error &) {
        return 0;
    }
    if (stream.size() > kMaxSkinStreamSize)
        fuzz::broken("a skin inflated beyond the bound");
    fuzz::readAndRewrite(stream);
    return 0;
}
