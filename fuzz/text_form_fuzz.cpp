// Bytes as UTF-8 text of a form ("object ... end" blocks): the text parser reads the bytes themselves
// (damaged UTF-8 included) and must refuse bad text with an Error, and a stream it produces must be one
// the binary side accepts.
#include "fuzz_common.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    vorn::fuzz::registerOnce();
    // No copy: the sanitizer then sees every read past the input's end.
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray stream;
    try {
        stream = vorn::utf8TextToStream(text);
    } catch (const vorn::Error &) {
        return 0;
    }
    try {
        (void)vorn::streamToText(stream);
    } catch (const vorn::Error &e) {
        vorn::fuzz::broken("the stream made from text is not a valid stream:", e.message());
    }
    vorn::fuzz::readAndRewrite(stream);
    return 0;
}
