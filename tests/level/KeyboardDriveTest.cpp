// A player at the keyboard drives the level's bus in every steering mode.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "platform/input/Input.h"
#include "platform/vehicle/BusController.h"
#include "platform/vehicle/VehicleInput.h"

namespace bl::test {
namespace {

// Runs the same drive once per steering mode. Keys and mode are global, so teardown restores both
// even when an assertion ends the test early.
class KeyboardDrive : public LevelFixture, public ::testing::WithParamInterface<InputMode> {
protected:
    void TearDown() override {
        Input::reset();
        VehicleInput::setGlobalMode(InputMode::TouchButtons);
        LevelFixture::TearDown();
    }
};

TEST_P(KeyboardDrive, ArrowsDriveSteerAndSpaceBrakes) {
    // Set before the level starts, so the bus is in this mode from its first frame.
    VehicleInput::setGlobalMode(GetParam());
    startLevel(2, 3);
    auto* bus = manager().Vehicle->getComponent<BusController>();
    ASSERT_NE(bus, nullptr);
    frame(60); // settle on the wheels
    Vec3 start = bus->transform().position();
    // Progress is measured along the heading at the start, not the current one.
    Vec3 heading = bus->transform().forward();
    Input::pressKey("up");
    frame(240);
    EXPECT_GT(bus->forwardSpeed(), 3.0f);
    Vec3 moved = bus->transform().position() - start;
    EXPECT_GT(glm::dot(moved, heading), 5.0f); // forward, not backward
    Input::pressKey("right");
    frame(30);
    EXPECT_GT(bus->currentSteerAngle(), 5.0f); // right is positive
    Input::releaseKey("right");
    Input::releaseKey("up");
    // Both arrows are released first, so the bus stops against the brake alone; five seconds are
    // allowed for it.
    Input::pressKey("space");
    frame(300);
    EXPECT_LT(std::fabs(bus->forwardSpeed()), 0.3f);
}

INSTANTIATE_TEST_SUITE_P(EveryMode, KeyboardDrive,
                         ::testing::Values(InputMode::TouchButtons, InputMode::SteeringWheel, InputMode::Tilt));

} // namespace
} // namespace bl::test
