/*
 * Checks web addresses and puts the shared limits on libcurl handles. A caller runs globalInit,
 * then configure on its handle, then adds its own options and performs the transfer. The caller's
 * cancel flag is polled through libcurl's progress callback, which lets another thread end a
 * running transfer.
 */
#include "platform/services/HttpCommon.h"

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

namespace bl::http {

#ifndef __EMSCRIPTEN__
namespace {
std::once_flag g_init;

// Non-zero aborts the transfer: the game is shutting down, or nobody waits for it.
int cancelled(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return flag && static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}
} // namespace
#endif

bool isHttpUrl(std::string_view url) {
    auto startsWith = [&](const char* prefix) {
        size_t n = std::strlen(prefix);
        if (url.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    return true;
}

#ifdef __EMSCRIPTEN__
// The browser makes the requests (fetch): there is no libcurl to set up.
void globalInit() {}
void configure(void*, const char*, long, const std::atomic<bool>*) {}
#else
void globalInit() {
    std::call_once(g_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

void configure(void* handle, const char* url, long timeoutMs, const std::atomic<bool>* cancel) {
    CURL* c = static_cast<CURL*>(handle);
    // libcurl takes a timeout of 0 as no limit, so anything below 1 ms becomes 1.
    timeoutMs = std::max(1L, timeoutMs);
    curl_easy_setopt(c, CURLOPT_URL, url);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    // Connecting gets at most 5 s of the total: 10000 gives 5000, 2000 stays 2000.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs, 5000L));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L); // a worker thread must not take signals
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(c, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    if (cancel) {
        // libcurl calls the progress function only with NOPROGRESS off. The flag is read during
        // the transfer and must outlive it.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &cancelled);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel));
    }
}
#endif

} // namespace bl::http
