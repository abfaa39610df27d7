// The town and the buses are generated; the committed files must be what the
// generator makes now, so nobody edits the output by hand and loses it.
#include <gtest/gtest.h>

#include "support/Process.h"

TEST(GeneratedData, LevelFilesMatchTheirGenerator) {
    auto r = bl::test::runProcess("/usr/bin/python3", {BAYLINE_SOURCE_DIR "/tools/gen_gameplay.py", "--check"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}
