// Rewinding the bus through its recorded history.
#include <utility>
#include <vector>

#include "LevelFixture.h"
#include "level/TimeBody.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Time.h"
#include "platform/ui/Graphic.h"
#include "platform/vehicle/VehicleInput.h"

namespace bl::test {
namespace {

TEST(RewindCapacity, RoundsHalvesToEven) {
    struct Row {
        float recordTime, step;
        int capacity;
    };
    for (Row row : {Row{5, 2, 2}, Row{7, 2, 4}, Row{5, 0.02f, 250}, Row{1, 0.3f, 3}, Row{0, 0.02f, 0}}) {
        SCOPED_TRACE(row.recordTime / row.step);
        EXPECT_EQ(TimeBody::capacityFor(row.recordTime, row.step), row.capacity);
    }
}

class RewindTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        VehicleInput::setGlobalMode(InputMode::TouchButtons);
        startLevel(2, 3);
    }
    void TearDown() override {
        Input::reset();
        LevelFixture::TearDown();
    }
    TimeBody& body() { return *TimeBody::instance; }
    Transform& bus() { return manager().Vehicle->transform; }
    // Frames as the runner does, with the keyboard read at the start of each.
    void keyFrames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Input::beginFrame();
            frame();
        }
    }
    Image& fill() { return *hood().savemeImage->transform.child(0)->object().getComponent<Image>(); }
};

TEST_F(RewindTest, ALongDriveUnwindsFiveSecondsAndTwoHundredths) {
    // Straight ahead lies the level's own pick-up bay; the drive must not park there.
    manager().currentParkingPoint()->setActive(false);
    frame(60);
    Input::pressKey("up");
    std::vector<std::pair<double, Vec3>> track; // fixed time after the frame, bus position
    size_t most = 0;
    for (int i = 0; i < 60 * 10; ++i) {
        frame();
        track.emplace_back(world->clock().fixedTime, bus().position());
        most = std::max(most, body().pointsInTime.size());
    }
    EXPECT_EQ(most, 251u);
    Input::releaseKey("up");
    double now = world->clock().fixedTime;
    Vec3 before = bus().position();
    body().StartRewindGP();
    EXPECT_TRUE(manager().Vehicle->getComponent<RigidBody>()->isKinematic);
    int frames = frameUntil([&] { return !body().isRewinding; }, 60 * 8);
    EXPECT_NEAR(frames, 251 * 60 / 50, 3); // one pose per physics tick
    // Where the bus was 5.02 s of game time before the rewind. A pose is recorded
    // just before its physics step, so the bus ends up within one step of there.
    Vec3 expected{};
    float off = 1e9f;
    for (auto& [t, p] : track)
        if (std::abs(t - (now - 5.02)) < 1e-4 || std::abs(t - (now - 5.04)) < 1e-4) {
            if (glm::length(bus().position() - p) < off) expected = p;
            off = std::min(off, glm::length(bus().position() - p));
        }
    ASSERT_NE(expected, Vec3{}) << "no frame ended at that physics time";
    EXPECT_LT(off, 0.05f);
    EXPECT_GT(glm::length(before - expected), 10.0f) << "the bus should have driven meanwhile";
    EXPECT_FALSE(manager().Vehicle->getComponent<RigidBody>()->isKinematic);
}

TEST_F(RewindTest, ReleasingZEarlyKeepsTheControlsAsTheyWere) {
    frame(60 * 3);
    hood().controls->alpha = 0; // the save-me offer hid them
    Input::pressKey("z");
    keyFrames();
    EXPECT_TRUE(body().isRewinding);
    keyFrames(20);
    EXPECT_TRUE(body().isRewinding) << "holding Z keeps rewinding";
    EXPECT_GT(body().pointsInTime.size(), 0u);
    Input::releaseKey("z");
    keyFrames();
    EXPECT_FALSE(body().isRewinding);
    EXPECT_EQ(hood().controls->alpha, 0);
    EXPECT_EQ(fill().fillAmount, 1);
}

TEST_F(RewindTest, ARewindThatRunsOutRestoresTheControlsAndEmptiesTheFill) {
    frame(40); // less than a second recorded
    hood().controls->alpha = 0;
    hood().controls->blocksRaycasts = false;
    size_t recorded = body().pointsInTime.size();
    EXPECT_LT(recorded, 50u);
    body().StartRewindGP();
    int frames = frameUntil([&] { return !body().isRewinding; }, 60 * 3);
    EXPECT_LT(frames, 60 * 3);
    EXPECT_EQ(hood().controls->alpha, 1);
    EXPECT_TRUE(hood().controls->blocksRaycasts);
    EXPECT_EQ(fill().fillAmount, 0);
    frame(10);
    EXPECT_GT(body().pointsInTime.size(), 0u) << "recording resumes";
}

TEST_F(RewindTest, KeyboardRewindReenablesCameraAndWater) {
    auto* water = hood().water->getComponent<BoxCollider>();
    water->setEnabled(false);
    Input::pressKey("z");
    keyFrames();
    Input::releaseKey("z");
    keyFrames(60 * 11);
    EXPECT_FALSE(water->enabled());
    frame(60 * 2);
    EXPECT_TRUE(water->enabled());
}

} // namespace
} // namespace bl::test
