#include "sources/curllibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace vorn::sources {

namespace {

// The soname of libcurl's stable ABI (version 7 onwards); the build links against its headers only.
constexpr const char *kSoname = "libcurl.so.4";

struct Loaded {
    CurlLibrary library{};
    bool ok = false;
    QString error;
};

template <typename F> bool resolve(void *handle, const char *name, F *out)
{
    *out = reinterpret_cast<F>(dlsym(handle, name));
    return *out != nullptr;
}

Loaded load()
{
    Loaded l;
    void *handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *why = dlerror();
        l.error = QStringLiteral("无法载入 %1（%2）")
                      .arg(QString::fromLatin1(kSoname), QString::fromLocal8Bit(why ? why : "unknown"));
        return l;
    }
    CURLcode (*globalInit)(long) = nullptr;
    CurlLibrary &c = l.library;
    if (!resolve(handle, "curl_global_init", &globalInit) || !resolve(handle, "curl_easy_init", &c.easyInit) ||
        !resolve(handle, "curl_easy_setopt", &c.easySetopt) || !resolve(handle, "curl_easy_perform", &c.easyPerform) ||
        !resolve(handle, "curl_easy_getinfo", &c.easyGetinfo) ||
        !resolve(handle, "curl_easy_cleanup", &c.easyCleanup) ||
        !resolve(handle, "curl_easy_strerror", &c.easyStrerror)) {
        l.error = QStringLiteral("%1 缺少所需的函数").arg(QString::fromLatin1(kSoname));
        return l; // the handle stays open: nothing else would load it again
    }
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        l.error = QStringLiteral("无法初始化 %1").arg(QString::fromLatin1(kSoname));
        return l;
    }
    l.ok = true;
    return l;
}

} // namespace

const CurlLibrary *curlLibrary(QString *error)
{
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = load(); });
    if (!loaded.ok) {
        if (error)
            *error = loaded.error;
        return nullptr;
    }
    return &loaded.library;
}

} // namespace vorn::sources
