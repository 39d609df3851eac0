#include "sources/curllibrary.h"

#include <QLibrary>

#include <mutex>

namespace vorn::sources {

namespace {

// libcurl's stable ABI (version 7 onwards, soname libcurl.so.4); the build uses its headers only. Windows
// builds of libcurl name their library libcurl.dll. Destroying a QLibrary does not unload it: the library
// stays for the whole process, as transfers may run until its exit.
QLibrary &curlHandle()
{
#ifdef Q_OS_WIN
    static QLibrary library(QStringLiteral("libcurl"));
#else
    static QLibrary library(QStringLiteral("curl"), 4);
#endif
    return library;
}

struct Loaded {
    CurlLibrary library{};
    bool ok = false;
    QString error;
};

template <typename F> bool resolve(QLibrary &library, const char *name, F *out)
{
    *out = reinterpret_cast<F>(library.resolve(name));
    return *out != nullptr;
}

Loaded load()
{
    Loaded l;
    QLibrary &handle = curlHandle();
    if (!handle.load()) {
        l.error = QStringLiteral("无法载入 %1（%2）").arg(handle.fileName(), handle.errorString());
        return l;
    }
    CURLcode (*globalInit)(long) = nullptr;
    CurlLibrary &c = l.library;
    if (!resolve(handle, "curl_global_init", &globalInit) || !resolve(handle, "curl_easy_init", &c.easyInit) ||
        !resolve(handle, "curl_easy_setopt", &c.easySetopt) || !resolve(handle, "curl_easy_perform", &c.easyPerform) ||
        !resolve(handle, "curl_easy_getinfo", &c.easyGetinfo) ||
        !resolve(handle, "curl_easy_cleanup", &c.easyCleanup) ||
        !resolve(handle, "curl_easy_strerror", &c.easyStrerror)) {
        l.error = QStringLiteral("%1 缺少所需的函数").arg(handle.fileName());
        return l;
    }
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        l.error = QStringLiteral("无法初始化 %1").arg(handle.fileName());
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
