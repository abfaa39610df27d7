// The follow camera behind the bus and the one-shot shake of the accelerator.
#include <cmath>

#include "LevelFixture.h"
#include "level/CameraShake.h"
#include "level/SmoothFollowVista1.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiInput.h"

namespace bl::test {
namespace {

// Checks the follow camera in a small scene of its own and the accelerator's shake in a real
// level, then the shake's noise and envelope as plain functions. The camera tests move the bus's
// transform directly, step frames and read where the camera went. The shake tests press the pedal
// by screen position, so the press has to pass through the UI hit test to reach the shaker.
class CameraFollow : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        auto& scenes = world->scenes();
        scenes.setBuildOrder({"Follow Yard"});
        scenes.addSceneSource("Follow Yard", nlohmann::json::parse(R"({ "objects": [
            { "name": "Bus", "tag": "Player", "position": [0, 0, 0] },
            { "name": "Cam", "position": [4, 5, -10], "components": [ { "type": "SmoothFollowVista1" } ] } ] })"));
        // The lookups below are dereferenced at once, so a failed load has to stop the setup here.
        ASSERT_TRUE(scenes.loadNow("Follow Yard")) << scenes.lastError();
        bus = &world->find("Bus")->transform;
        cam = &world->find("Cam")->transform;
    }
    float heading() const { return cam->eulerAngles().y; }
    Transform* bus = nullptr;
    Transform* cam = nullptr;
};

TEST_F(CameraFollow, SettlesBehindAndAboveLookingAtTheBus) {
    bus->setPosition({10, 0, 20});
    frame(60 * 10);
    Vec3 p = cam->position();
    // At heading 0 the camera rests 6 behind the bus and 1.5 up: 20 - 6 = 14 in z.
    EXPECT_NEAR(p.x, 10, 0.01f);
    EXPECT_NEAR(p.y, 1.5f, 0.01f);
    EXPECT_NEAR(p.z, 14, 0.01f);
    Vec3 toBus = glm::normalize(bus->position() - p);
    EXPECT_GT(glm::dot(cam->forward(), toBus), 0.9999f);
}

TEST_F(CameraFollow, ComesInFrontOfAWallButLooksPastAPost) {
    bus->setPosition({10, 0, 20});
    SceneObject& post = world->createObject("Post");
    post.transform.setLocalPosition({10, 0, 17});
    // The box reaches from the ground to 3 up and stands at z 17, right between the settled camera
    // at 14 and the bus at 20. Later only its width changes, from 0.3 to 4, so width alone decides
    // whether the camera moves in.
    auto* box = post.addComponent<BoxCollider>();
    box->setCenter({0, 1.5f, 0});
    box->setSize({0.3f, 3, 0.3f});
    frame(60 * 10);
    EXPECT_NEAR(cam->position().z, 14, 0.01f) << "a lamp post pulled the camera in";
    box->setSize({4, 3, 0.3f}); // now a wall
    frame(2);
    // The wall's face towards the bus is at 17 + 0.15 = 17.15, and two frames must be enough to
    // bring the camera at least 0.39 clear of it.
    EXPECT_GT(cam->position().z, 17.15f + 0.39f) << "the camera is behind the wall";
    EXPECT_LT(cam->position().z, 20);
}

TEST_F(CameraFollow, TakesTheShortWayRound) {
    frame(60 * 10);                    // settled at heading 0
    bus->setEulerAngles({0, -350, 0}); // 350 degrees to the left
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 60 * 5; ++i) {
        frame();
        float h = heading();
        // Headings just left of zero read as nearly 360; folding turns 350 into -10, so a swing
        // the wrong way shows up in lowest. The bus at -350 faces the same way as 10.
        if (h > 180) h -= 360;
        lowest = std::min(lowest, h);
        highest = std::max(highest, h);
    }
    EXPECT_GT(lowest, -0.5f) << "it swung the long way";
    EXPECT_NEAR(highest, 10, 0.1f);
    EXPECT_NEAR(heading(), 10, 0.1f);
}

class CameraShakeOnGas : public LevelFixture {
protected:
    // Screen pixel of the accelerator: right side, above the map, of a 1280 x 720 screen.
    static constexpr int kX = 1280 - 110, kY = 720 - 340;
    // Looked up on every call, so after the level is started again the tests read the shaker then
    // in place.
    CameraShaker& shaker() { return *CameraShaker::Instance; }
};

TEST_F(CameraShakeOnGas, ShakesOncePerLevelLoad) {
    UiInput::setScreenSize(1280, 720);
    startLevel(2, 1);
    frame(30);
    ASSERT_FALSE(UiInput::hitTest(*world, kX, kY).listeners.empty()) << "no accelerator under the pointer";
    EXPECT_EQ(prefs::getInt(keys::Shaker), 0);
    UiInput::pointerDown(kX, kY);
    frame(60);
    EXPECT_EQ(shaker().shakesStarted(), 1);
    EXPECT_EQ(prefs::getInt(keys::Shaker), 1);
    EXPECT_GT(glm::length(shaker().positionOffset()), 0.0f);
    UiInput::pointerUp(kX, kY);
    frame(10);
    UiInput::pointerDown(kX, kY);
    frame(60 * 3);
    // The first press set the Shaker preference to 1, and the count stays at 1 through a release
    // and a new press.
    EXPECT_EQ(shaker().shakesStarted(), 1) << "a second press shook again";
    EXPECT_EQ(shaker().activeShakes(), 0);
    EXPECT_EQ(shaker().positionOffset(), Vec3(0, 0, 0)); // died away
    UiInput::pointerUp(kX, kY);

    startLevel(2, 1); // the level again
    frame(5);
    EXPECT_EQ(shaker().shakesStarted(), 0);
    UiInput::pointerDown(kX, kY);
    frame(5);
    EXPECT_EQ(shaker().shakesStarted(), 1);
    UiInput::pointerUp(kX, kY);
}

TEST(CameraShakeNoise, IsSmoothAndBounded) {
    // The second argument stays fixed while the first goes from 0 to 20 in steps of 0.01, each
    // allowed to change the value by less than 0.1.
    float last = CameraShaker::noise(0, 3);
    for (int i = 1; i <= 2000; ++i) {
        float v = CameraShaker::noise(float(i) * 0.01f, 3);
        EXPECT_LE(std::abs(v), 1.0f);
        EXPECT_LT(std::abs(v - last), 0.1f) << "jumped at " << i;
        last = v;
    }
}

TEST(CameraShakeEnvelope, RisesThenFades) {
    CameraShaker::Shake s{0.5f, 30, 0.5f, 2};
    struct Row {
        float age, envelope;
    };
    // The envelope climbs to 1 over the first 0.5, then falls in a straight line over 2: at age
    // 1.5 it is 1 - (1.5 - 0.5) / 2 = 0.5. The shake is over at 0.5 + 2 = 2.5.
    for (Row row : {Row{0, 0}, Row{0.25f, 0.5f}, Row{0.5f, 1}, Row{1.5f, 0.5f}, Row{2.4f, 0.05f}}) {
        s.age = row.age;
        EXPECT_NEAR(s.envelope(), row.envelope, 1e-4f) << row.age;
    }
    s.age = 2.5f;
    EXPECT_TRUE(s.over());
}

} // namespace
} // namespace bl::test
