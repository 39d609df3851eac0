// A launcher list file or a page holding one: byte-order marks, the ANSI code page, the #ServerInfo#
// markers (also as found in the bytes of ASCII files), then base64, cipher, zlib and XML. Damage is
// refused with an Error or read as no list; a failed read leaves the list as it was.
#include "fuzz_common.h"
#include "launcherlist/serverinfo.h"
#include "launcherlist/serverlistfile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vorn;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = listFileText(bytes);
    const QString list = findListText(text);
    // The command line's way for ASCII files finds the same list in the bytes.
    QByteArrayView asciiList;
    QByteArray storage;
    if (findAsciiListText(bytes, &asciiList, &storage) && asciiList != list.toLatin1())
        fuzz::broken("the list found in an ASCII file's bytes differs from the one found in its text");
    TServerInfo info;
    info.setLoginURL(QStringLiteral("before"));
    try {
        if (!info.LoadFromText(text) && info.loginURL() != QLatin1String("before"))
            fuzz::broken("a text without a list changed the list");
    } catch (const Error &) {
        if (info.loginURL() != QLatin1String("before"))
            fuzz::broken("a failed load changed the list");
    }
    return 0;
}
