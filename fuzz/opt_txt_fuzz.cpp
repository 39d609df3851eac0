// An opt.txt beside the program: text layer (byte-order marks, ANSI code page, lines), base64, DES and the
// JSON object. Damage gives an Error; options that read must write and read back the same.
#include "fuzz_common.h"
#include "platform/textfile.h"
#include "skin/channeloptions.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vorn;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    TOptInfoRec options;
    try {
        options = decodeChannelOptions(textfile::splitLines(textfile::decode(bytes)));
    } catch (const Error &) {
        return 0;
    }
    QByteArray written;
    try {
        written = encodeChannelOptions(options);
    } catch (const Error &) {
        return 0; // a text the ANSI code page cannot hold, reached through a JSON escape
    }
    try {
        if (decodeChannelOptions(textfile::splitLines(textfile::decode(written))) != options)
            fuzz::broken("written channel options read back differently");
    } catch (const Error &e) {
        fuzz::broken("written channel options do not read back:", e.message());
    }
    return 0;
}
