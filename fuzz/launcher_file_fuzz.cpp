// A file given to `vorn launcher inspect`: footer, the enciphered trailer and its records, the skin range,
// the embedded entries and their short strings. Damage must give an answer or an Error, never a crash, a
// hang or an allocation the file does not pay for.
#include "fuzz_common.h"
#include "skin/launcherreader.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vorn;
    fuzz::registerOnce();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    // The records on their own, as the bytes would be after deciphering.
    try {
        decodeTrailerRecord(QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), kTrailerRecordSize)));
    } catch (const Error &) {
    }
    try {
        decodeEmbeddedHeader(QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), kEmbeddedHeaderSize)));
    } catch (const Error &) {
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    try {
        const LauncherInfo info = readLauncher(buffer, QStringLiteral("input"), 1000);
        if (info.entries.size() > 1000)
            fuzz::broken("more entries kept than the bound");
        (void)launcherInfoJson(info);
    } catch (const Error &) {
    }
    return 0;
}
