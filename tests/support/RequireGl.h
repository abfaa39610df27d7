#pragma once
// Tests that draw need OpenGL (Mesa's software renderer does). On a machine without
// it they skip; CI always has the offscreen driver, so tools/test.sh sets
// BAYLINE_REQUIRE_GL=1 and there a test that would skip fails instead: a renderer
// that stopped starting cannot pass green by skipping.
//     if (!renderer) BL_SKIP_WITHOUT_GL() << "no OpenGL context: " << error;
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace bl::test {
inline bool glRequired() {
    const char* v = std::getenv("BAYLINE_REQUIRE_GL");
    return v && *v && std::string_view(v) != "0";
}
} // namespace bl::test

#define BL_SKIP_WITHOUT_GL()                                                                                     \
    return ::testing::internal::AssertHelper(bl::test::glRequired() ? ::testing::TestPartResult::kFatalFailure \
                                                                    : ::testing::TestPartResult::kSkip,         \
                                             __FILE__, __LINE__,                                                 \
                                             bl::test::glRequired()                                              \
                                                 ? "BAYLINE_REQUIRE_GL is set, so this test may not skip"        \
                                                 : "Skipped") = ::testing::Message()
