// Bytes as they come out of a skin's cipher and zlib layers: the component stream reader and the stream to
// text converter must refuse damage with an Error, never crash, hang or allocate without bound.
#include "fuzz_common.h"

#include <cstddef>
#include <cstdint>

namespace {
// The reader's bounds, narrowed: a few hundred components or collection items take every path that
// thousands would, and an input that builds thousands (64 KB of bare records) cost tens of milliseconds,
// most of them in building and freeing components, which held the run near 100 inputs a second.
constexpr vorn::StreamLimits kLimits{80, 1024};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vorn::fuzz::registerOnce();
    // No copy: the sanitizer then sees every read past the input's end.
    const QByteArray stream = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    vorn::fuzz::readAndRewrite(stream, kLimits);
    try {
        (void)vorn::streamToText(stream);
    } catch (const vorn::Error &) {
    }
    return 0;
}
