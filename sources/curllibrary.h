#pragma once
// libcurl, loaded when the first transfer starts rather than when a program starts: the library and what
// it pulls in (TLS, Kerberos, LDAP, SSH ...) are a large part of the desktop program's start, and most
// sessions download nothing.
#include <curl/curl.h>

#include <QString>

namespace vorn::sources {

struct CurlLibrary {
    CURL *(*easyInit)();
    CURLcode (*easySetopt)(CURL *, CURLoption, ...);
    CURLcode (*easyPerform)(CURL *);
    CURLcode (*easyGetinfo)(CURL *, CURLINFO, ...);
    void (*easyCleanup)(CURL *);
    const char *(*easyStrerror)(CURLcode);
};

// The library, loaded and initialised once per process; null, with the reason in `error`, when it cannot
// be loaded.
const CurlLibrary *curlLibrary(QString *error);

} // namespace vorn::sources
