// Level 1 played by the built-in driver with seed 1 against a stored fingerprint of
// every pose the bus takes: a change anywhere in the physics, the level data, the
// buses, the autopilot or the frame order shows here, even when the level still ends
// completed. Runs that must repeat (recorded drives, QA scripts, bug reports with a
// seed) rely on this.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iomanip>
#include <sstream>

#include "LevelFixture.h"
#include "platform/core/Random.h"

namespace bl::test {
namespace {

// Update deliberately: when a change to the physics, level 1, the first bus or the
// autopilot is meant to change the drive, put the new value printed by the failure
// here and say in the commit message what changed the drive.
constexpr uint64_t kLevel1Seed1Poses = 0xda01e008c03a178b;

// FNV-1a over the exact bits of the floats.
struct PoseHash {
    uint64_t value = 1469598103934665603ull;
    void add(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            value ^= (bits >> (8 * i)) & 0xffu;
            value *= 1099511628211ull;
        }
    }
};

std::string hex(uint64_t v) {
    std::ostringstream s;
    s << "0x" << std::hex << std::setw(16) << std::setfill('0') << v;
    return s.str();
}

class GoldenRun : public LevelFixture {};

TEST_F(GoldenRun, Level1ByAutopilotWithSeed1DrivesTheStoredPoses) {
    Random::seed(1);
    startLevel(1, 1);
    Autopilot::setEnabled(true);
    ASSERT_TRUE(RayCastControllerScript::instance);
    PoseHash hash;
    int frames = 0;
    const int limit = (hood().missionTimes[0] + 30) * 60;
    while (world->scenes().activeSceneName() == "Game Play" && frames < limit) {
        frame();
        ++frames;
        if (!RayCastControllerScript::instance) continue;
        const Transform& t = RayCastControllerScript::instance->transform();
        const Vec3 p = t.position();
        const Quat q = t.rotation();
        for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z})
            hash.add(f);
    }
    ASSERT_EQ(prefs::getString(keys::GameOver), "LevelComplete") << "after " << frames << " frames";
    EXPECT_EQ(hex(hash.value), hex(kLevel1Seed1Poses))
        << "the bus drove level 1 differently (" << frames
        << " frames). If a change to the physics, the level, "
           "the first bus or the autopilot is meant to change the drive, set kLevel1Seed1Poses in "
           "tests/level/GoldenRunTest.cpp to the new value and say why in the commit message.";
}

} // namespace
} // namespace bl::test
