// What a second start (or anything else of the same user) writes to the running program's socket: the
// requests are taken apart with every length checked, in whatever pieces the bytes arrive.
#include "fuzz_common.h"
#include "platform/singleinstance.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vorn;
    QByteArrayView rest(reinterpret_cast<const char *>(data), qsizetype(size));
    for (;;) {
        const SingleInstance::Request request = SingleInstance::parseRequest(rest);
        if (request.kind == SingleInstance::Request::Kind::Incomplete ||
            request.kind == SingleInstance::Request::Kind::Malformed)
            break;
        if (request.consumed <= 0 || request.consumed > rest.size())
            fuzz::broken("a request took no bytes or more than there were");
        if (request.data.bytes.size() > qsizetype(SingleInstance::kMaxData))
            fuzz::broken("a request carried more than the bound");
        rest = rest.sliced(request.consumed);
    }
    return 0;
}
