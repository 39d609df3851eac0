// An icon file given with --icon or found as ICON.ico: its directory is checked against the file, and the
// images it names go into the carried launcher template, which must then still read.
#include "fuzz_common.h"
#include "platform/peresources.h"
#include "skin/launchertemplate.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vorn;
    const QByteArrayView icon(reinterpret_cast<const char *>(data), qsizetype(size));
    static const QByteArray image = carriedLauncherTemplate();
    (void)pe::hasIconHeader(icon);
    try {
        const std::vector<pe::Resource> resources = pe::iconResources(icon);
        for (const pe::Resource &r : resources)
            if (r.data.size() > icon.size())
                fuzz::broken("an icon resource is larger than the file");
    } catch (const Error &) {
        return 0;
    }
    try {
        const QByteArray launcher = pe::replaceIcon(image, icon);
        (void)pe::readResources(launcher);
    } catch (const Error &e) {
        fuzz::broken("an icon the reader accepted cannot go into the template:", e.message());
    }
    return 0;
}
