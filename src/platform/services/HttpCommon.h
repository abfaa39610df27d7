#pragma once
// What every web request of the game has in common, whoever makes it (the analytics
// upload, the world clock): only http and https, no redirects, no signals on the
// worker thread that runs it, a bound on the whole transfer, and a way to give up
// early when the game is closing. Engine-internal: game code uses WebGet.
#include <atomic>
#include <string_view>

namespace bl::http {

// An http:// or https:// address with no spaces or control characters in it.
bool isHttpUrl(std::string_view url);

// libcurl's one-time set-up, safe from any thread.
void globalInit();

// Applies the shared options to a libcurl easy handle (passed as void* so that this
// header does not pull curl into everything). timeoutMs bounds the whole transfer,
// connection included; once *cancel is set the transfer ends with an error.
void configure(void* curl, const char* url, long timeoutMs, const std::atomic<bool>* cancel);

} // namespace bl::http
