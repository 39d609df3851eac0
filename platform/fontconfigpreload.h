#pragma once
// Loading the system's font configuration (fontconfig reads /etc/fonts and its font caches) takes several
// milliseconds, and the toolkit does it on the main thread at the first font look-up. The desktop program
// starts it on a thread of its own at the top of main, so that it runs beside the making of the application
// object (which looks up no font), and waits for it before its first font look-up. Where the toolkit does not
// use fontconfig (Windows) nothing is started.
#include <thread>

namespace vorn {

class FontConfigPreload {
public:
    FontConfigPreload();  // starts the loading
    ~FontConfigPreload(); // waits for it
    FontConfigPreload(const FontConfigPreload &) = delete;
    FontConfigPreload &operator=(const FontConfigPreload &) = delete;

    // Waits until the loading the living preload started has ended; nothing when there is none. Call it on
    // the main thread before the first font look-up: fontconfig run for the first time on two threads at
    // once builds its configuration twice, which costs the time the preload is meant to save.
    static void wait();

private:
    std::thread m_thread;
};

} // namespace vorn
