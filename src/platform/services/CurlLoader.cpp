// libcurl, opened the first time the game makes a request instead of when the
// process starts. The library and the thirty or so it pulls in (TLS, Kerberos,
// LDAP, SSH, ...) cost the dynamic loader several milliseconds before main(), on the
// way to the first frame, in a game that may never go online in a session. The
// libcurl calls the game makes are defined here and forwarded to the library once
// it is open; without the library a request fails with libcurl's own error codes.
// The browser build has no libcurl: its requests go through the browser's fetch.
#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <initializer_list>

namespace {

struct Api {
    CURLcode (*globalInit)(long) = nullptr;
    CURL* (*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL*) = nullptr;
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easyCleanup)(CURL*) = nullptr;
    const char* (*easyStrerror)(CURLcode) = nullptr;
    curl_slist* (*slistAppend)(curl_slist*, const char*) = nullptr;
    void (*slistFreeAll)(curl_slist*) = nullptr;
    bool ok = false;
};

template <typename F> bool bind(void* lib, const char* name, F& fn) {
    fn = reinterpret_cast<F>(dlsym(lib, name));
    return fn != nullptr;
}

const Api& api() {
    static const Api a = [] {
        Api x;
        void* lib = nullptr;
        for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"})
            if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
        if (!lib) return x;
        x.ok =
            bind(lib, "curl_global_init", x.globalInit) && bind(lib, "curl_easy_init", x.easyInit) &&
            bind(lib, "curl_easy_setopt", x.easySetopt) && bind(lib, "curl_easy_perform", x.easyPerform) &&
            bind(lib, "curl_easy_getinfo", x.easyGetinfo) && bind(lib, "curl_easy_cleanup", x.easyCleanup) &&
            bind(lib, "curl_easy_strerror", x.easyStrerror) &&
            bind(lib, "curl_slist_append", x.slistAppend) && bind(lib, "curl_slist_free_all", x.slistFreeAll);
        return x;
    }();
    return a;
}

} // namespace

// The signatures are curl's own, so the last named parameter of the two variadic
// calls is curl's enum; clang warns that an enum might be promoted, which an enum
// of int's size never is.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif

extern "C" {

CURLcode curl_global_init(long flags) {
    return api().ok ? api().globalInit(flags) : CURLE_FAILED_INIT;
}

CURL* curl_easy_init() {
    return api().ok ? api().easyInit() : nullptr;
}

// The option's number says what its one argument is: a long, a pointer (to data or
// a function), or a curl_off_t.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    if (!api().ok) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, option);
    CURLcode rc;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        rc = api().easySetopt(curl, option, va_arg(ap, long));
    else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB)
        rc = api().easySetopt(curl, option, va_arg(ap, curl_off_t));
    else
        rc = api().easySetopt(curl, option, va_arg(ap, void*));
    va_end(ap);
    return rc;
}

CURLcode curl_easy_perform(CURL* curl) {
    return api().ok ? api().easyPerform(curl) : CURLE_FAILED_INIT;
}

// Every piece of information is written through a pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    if (!api().ok) return CURLE_FAILED_INIT;
    va_list ap;
    va_start(ap, info);
    CURLcode rc = api().easyGetinfo(curl, info, va_arg(ap, void*));
    va_end(ap);
    return rc;
}

void curl_easy_cleanup(CURL* curl) {
    if (api().ok) api().easyCleanup(curl);
}

const char* curl_easy_strerror(CURLcode code) {
    return api().ok ? api().easyStrerror(code) : "libcurl is not installed on this machine";
}

curl_slist* curl_slist_append(curl_slist* list, const char* s) {
    return api().ok ? api().slistAppend(list, s) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
    if (api().ok) api().slistFreeAll(list);
}

} // extern "C"
#endif
