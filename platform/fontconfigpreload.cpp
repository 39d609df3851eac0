#include "platform/fontconfigpreload.h"

#if defined(VORN_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

namespace vorn {

namespace {

FontConfigPreload *running = nullptr; // used on the main thread only

} // namespace

FontConfigPreload::FontConfigPreload()
{
#if defined(VORN_HAVE_FONTCONFIG)
    // The configuration FcInit loads becomes fontconfig's current one, which the toolkit then uses.
    m_thread = std::thread([] { FcInit(); });
#endif
    running = this;
}

FontConfigPreload::~FontConfigPreload()
{
    wait();
    if (running == this)
        running = nullptr;
}

void FontConfigPreload::wait()
{
    if (running && running->m_thread.joinable())
        running->m_thread.join();
}

} // namespace vorn
