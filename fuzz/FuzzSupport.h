#pragma once
// Shared bits of the fuzz targets: a quiet log (a target runs millions of inputs, and
// stderr is where libFuzzer reports), and a check that aborts with a message so a
// broken promise of a parser shows up as a crash with its reason.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/log/Log.h"

namespace bl::fuzz {

inline void quietLog() {
    static const bool once = [] {
        log::setStderr(false);
        log::setLevel(log::Level::Error);
        return true;
    }();
    (void)once;
}

[[noreturn]] inline void broken(const char* what, const std::string& detail = {}) {
    std::fprintf(stderr, "fuzz check failed: %s %s\n", what, detail.c_str());
    std::abort();
}

} // namespace bl::fuzz

#define FUZZ_CHECK(cond, ...)                                                                                    \
    do {                                                                                                         \
        if (!(cond)) ::bl::fuzz::broken(#cond, ##__VA_ARGS__);                                                   \
    } while (0)
