/*
 * Keeps the single process-wide launcher host in a function-local static shared pointer;
 * clientHost returns its raw pointer, null until setClientHost stores one.
 */
#include "skin/clienthost.h"

namespace vorn {

namespace {
std::shared_ptr<IuClientHost> &hostRef()
{
    static std::shared_ptr<IuClientHost> host;
    return host;
}
} // namespace

IuClientHost *clientHost()
{
    return hostRef().get();
}
void setClientHost(std::shared_ptr<IuClientHost> host)
{
    hostRef() = std::move(host);
}

} // namespace vorn
