// The two base64 decoders (the list's groups of four, and the lenient one that skips foreign characters)
// and the key texts they carry: any text decodes to something or fails with an Error, and what the encoder
// writes decodes back unchanged.
#include "crypto/ciphers.h"
#include "fuzz_common.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vorn;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        (void)base64DecodeGroups(bytes);
    } catch (const Error &) {
    }
    if (base64DecodeSkipping(bytes).size() > bytes.size())
        fuzz::broken("base64 decoded to more bytes than it had");
    try {
        (void)BlowfishDecryptString(bytes.toByteArray(), QStringLiteral("fuzz password"));
    } catch (const Error &) {
    }
    const QByteArray encoded = base64Encode(bytes);
    try {
        if (base64DecodeGroups(encoded) != bytes || base64DecodeSkipping(encoded) != bytes)
            fuzz::broken("encoded bytes decode differently");
    } catch (const Error &e) {
        fuzz::broken("encoded bytes do not decode:", e.message());
    }
    return 0;
}
