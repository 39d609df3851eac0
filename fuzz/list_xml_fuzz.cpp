// Bytes as they come out of a launcher list's cipher and zlib layers: the XML reader must refuse damage and
// hostile documents with an Error, never crash, hang or allocate without bound, and never leave a
// half-read list behind. A list it accepts must save and read back unchanged.
#include "fuzz_common.h"
#include "launcherlist/serverinfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vorn;
    // No copy: the sanitizer then sees every read past the input's end.
    const QByteArray xml = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    TServerInfo info;
    info.setLoginURL(QStringLiteral("before"));
    XmlReadReport report;
    try {
        info.loadXml(xml, &report);
    } catch (const Error &) {
        if (info.loginURL() != QLatin1String("before") || info.serverList()->count() != 0)
            fuzz::broken("a failed load changed the list");
        return 0;
    }
    // An empty ResFolder is written as an empty element, which reads back as the default folder; that one
    // change is the format's rule, so compare from there.
    if (info.resFolder().isEmpty())
        info.setResFolder(QString());
    QByteArray written;
    try {
        written = info.toXml();
    } catch (const Error &e) {
        fuzz::broken("a list that loaded cannot be saved:", e.message());
    }
    try {
        TServerInfo again;
        again.loadXml(written);
        if (again.toXml() != written)
            fuzz::broken("a saved list reads back differently");
    } catch (const Error &e) {
        fuzz::broken("a saved list does not read back:", e.message());
    }
    return 0;
}
