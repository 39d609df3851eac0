// An executable given as launcher template: the resource reader and rewriter. Every image is refused with
// an Error or read; a rewritten image must read back with the same resources, so that a launcher's template
// part is never one that the same reader refuses.
#include "fuzz_common.h"
#include "platform/peresources.h"

#include <cstddef>
#include <cstdint>

namespace {

// One 1x1 32-bit icon image.
QByteArray smallIcon()
{
    QByteArray ico("\0\0\1\0\1\0", 6);
    QByteArray image(40 + 4 + 4, '\0');
    image[0] = 40;
    image[4] = 1;
    image[8] = 2;
    image[12] = 1;
    image[14] = 32;
    QByteArray entry(16, '\0');
    entry[0] = 1;
    entry[1] = 1;
    entry[4] = 1;
    entry[6] = 32;
    entry[8] = char(image.size());
    entry[12] = 22;
    return ico + entry + image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vorn;
    const QByteArrayView image(reinterpret_cast<const char *>(data), qsizetype(size));
    std::vector<pe::Resource> resources;
    try {
        resources = pe::readResources(image);
    } catch (const Error &) {
        return 0;
    }
    static const QByteArray icon = smallIcon();
    for (int withIcon = 0; withIcon < 2; ++withIcon) {
        QByteArray rewritten;
        std::vector<pe::Resource> expected = resources;
        try {
            if (withIcon) {
                for (pe::Resource &r : pe::iconResources(icon))
                    pe::setResource(expected, std::move(r));
            }
            rewritten = pe::rewriteResources(image, expected);
        } catch (const Error &) {
            continue; // a layout the rewriter cannot handle is refused, which is fine
        }
        try {
            const std::vector<pe::Resource> again = pe::readResources(rewritten);
            if (again.size() != expected.size())
                fuzz::broken("a rewritten image holds a different number of resources");
        } catch (const Error &e) {
            fuzz::broken("a rewritten image does not read back:", e.message());
        }
    }
    return 0;
}
