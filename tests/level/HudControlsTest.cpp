// The level's on-screen controls (pedals, steering, horn, view, the bay sign) and
// the look of the fuel depot's blast, in the real level.
#include <cmath>
#include <string>

#include "LevelFixture.h"
#include "level/BayFinder.h"
#include "level/ExplosionEffect.h"
#include "level/SmoothFollowVista1.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiInput.h"
#include "platform/vehicle/VehicleInput.h"

namespace bl::test {
namespace {

// Screen size, pointers and vehicle input are static state shared between tests, so the fixture
// sets them up before the level starts and clears them again afterwards.
class HudControls : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        // The pixel positions used below hold only for a 1280 x 720 screen.
        UiInput::setScreenSize(1280, 720);
        VehicleInput::reset();
        startLevel(2, 1);
        frame(30);
    }
    void TearDown() override {
        // A test may end with a pointer still down, as the first one does, so presses are dropped
        // before the level is torn down and cannot reach the next test.
        UiInput::cancelAll();
        VehicleInput::reset();
        LevelFixture::TearDown();
    }
    // The path is relative to the HUD and uses slashes for nesting; it must exist, since the
    // result is dereferenced unchecked.
    SceneObject& hud(const std::string& path) { return world->find("HUD")->transform.find(path)->object(); }
};

TEST_F(HudControls, EachDrivingButtonHoldsItsInputWhilePressed) {
    using B = VehicleInput::Button;
    struct Case {
        int x, y; // the widget's centre in screen pixels, y down
        B button;
    };
    // Pedals are placed from the right edge and steering from the left, so the accelerator is at
    // (1170, 380) and the left button at (110, 340).
    for (Case c : {Case{1280 - 110, 720 - 340, B::Accelerate}, Case{1280 - 270, 720 - 300, B::Brake},
                   Case{110, 720 - 380, B::Left}, Case{270, 720 - 380, B::Right}}) {
        SCOPED_TRACE(int(c.button));
        UiInput::pointerDown(c.x, c.y);
        // All four inputs are read on each press, so a widget wired to the wrong input, or to two
        // at once, is caught too.
        for (B other : {B::Accelerate, B::Brake, B::Left, B::Right})
            EXPECT_EQ(VehicleInput::button(other), other == c.button);
        frame(3);
        EXPECT_TRUE(VehicleInput::button(c.button)) << "let go while still held";
        UiInput::pointerUp(c.x, c.y);
        EXPECT_FALSE(VehicleInput::button(c.button));
    }
    // Held down when the cut-scene's panel hides the controls: the pedal lets go.
    UiInput::pointerDown(1280 - 110, 720 - 340);
    // No pointer-up follows here: hiding the controls must release the pedal by itself, and at
    // once, without waiting for a frame.
    hud("Controls").setActive(false);
    EXPECT_FALSE(VehicleInput::button(B::Accelerate));
}

TEST_F(HudControls, TheAcceleratorDrivesTheBus) {
    Vec3 start = manager().Vehicle->transform.position();
    UiInput::pointerDown(1280 - 110, 720 - 340);
    frame(120);
    UiInput::pointerUp(1280 - 110, 720 - 340);
    Vec3 moved = manager().Vehicle->transform.position() - start;
    // The dot product keeps only the travel along the bus's final heading, so rolling backwards
    // gives a negative number and sideways drift adds nothing.
    EXPECT_GT(glm::dot(moved, manager().Vehicle->transform.forward()), 2.0f);
}

TEST_F(HudControls, ViewButtonCyclesTheFollowCamera) {
    auto* follow = world->find("Main Camera")->getComponent<SmoothFollowVista1>();
    float d0 = follow->distance, h0 = follow->height;
    // View button: top left, under the pause button.
    auto click = [] {
        UiInput::pointerDown(75, 130);
        UiInput::pointerUp(75, 130);
    };
    click();
    EXPECT_NE(follow->distance, d0);
    float d1 = follow->distance;
    click();
    EXPECT_NE(follow->distance, d1);
    click();
    // The last view looks down on the bus from well above it.
    EXPECT_GT(follow->height, 3 * follow->distance);
    // Three clicks reached the last view and this fourth one wraps round, so the cycle has four
    // views.
    click();
    EXPECT_EQ(follow->distance, d0) << "back to the first view";
    EXPECT_EQ(follow->height, h0);
}

TEST_F(HudControls, BaySignNamesTheNextBayAndItsDistance) {
    Text* label = hud("Controls/Pick and Drop/Label").getComponent<Text>();
    frame();
    Transform& pickup = *manager().currentParkingPoint()->transform.child(0);
    Vec3 d = pickup.position() - manager().Vehicle->transform.position();
    // Height is left out of the distance: an offset of (3, 1, 4) counts as 5 m.
    int metres = int(std::lround(std::sqrt(d.x * d.x + d.z * d.z)));
    EXPECT_EQ(label->text, "PICK-UP " + std::to_string(metres) + " m ahead");

    // Once the passengers are on board it points to the drop-off.
    pickup.object().setActive(false);
    // Only the active bay changes, child 0 being the pick-up and child 1 the drop-off, so the sign
    // has to take its wording from that.
    manager().currentParkingPoint()->transform.child(1)->object().setActive(true);
    frame();
    // Searching backwards from position 0 is a starts-with test; the distance and direction after
    // it are left open.
    EXPECT_EQ(label->text.rfind("DROP-OFF ", 0), 0u) << label->text;
}

TEST(BayFinderDirection, SaysWhichWay) {
    struct Case {
        Vec3 to;
        const char* want;
    };
    // Facing +z from the origin; +x is on the right.
    for (Case c : {Case{{0, 0, 10}, "ahead"}, Case{{0, 0, -10}, "behind"}, Case{{10, 0, 2}, "right"},
                   Case{{-10, 0, -2}, "left"}})
        EXPECT_STREQ(BayFinder::direction({0, 0, 0}, {0, 0, 1}, c.to), c.want) << c.want;
}

TEST_F(HudControls, TheBlastBurnsOutIntoRisingSmoke) {
    SceneObject& depot = *world->find("Fuel Depot");
    manager().Vehicle->getComponent<RigidBody>()->movePosition(depot.transform.position());
    // The frame count is not checked here, because the lookup and assertion that follow fail if no
    // blast appeared.
    frameUntil([&] { return world->find("Explosion") != nullptr; }, 10);
    SceneObject* blast = world->find("Explosion");
    ASSERT_NE(blast, nullptr);
    HoodScript::instance->isPause = true; // hold the level here instead of going on to the results
    auto* fx = blast->getComponent<ExplosionEffect>();
    ASSERT_NE(fx, nullptr);
    ASSERT_FALSE(fx->fireballs.empty());
    ASSERT_FALSE(fx->debris.empty());
    ASSERT_FALSE(fx->smoke.empty());
    SceneObject& ball = *fx->fireballs[0];
    SceneObject& bit = *fx->debris[0];
    SceneObject& puff = *fx->smoke[0];
    auto brightness = [](SceneObject& o) {
        Color c = o.getComponent<MeshRenderer>()->color;
        return c.r + c.g + c.b;
    };
    // The starting values are taken after one frame; the later checks then fall at about 21, 61,
    // 121 and 241 frames, roughly four seconds in all.
    frame(); // the blast's first frame
    float early = ball.transform.localScale().x, hot = brightness(ball);
    Vec3 bitStart = bit.transform.localPosition();
    frame(20);
    EXPECT_GT(ball.transform.localScale().x, early * 1.5f) << "the fireball swells";
    EXPECT_GT(bit.transform.localPosition().y, bitStart.y) << "debris is thrown up";
    frame(40);
    EXPECT_LT(brightness(ball), hot) << "the fire cools";
    float puffY = puff.transform.localPosition().y;
    frame(60);
    EXPECT_GT(puff.transform.localPosition().y, puffY) << "smoke rises";
    frame(60 * 2);
    EXPECT_FALSE(ball.activeSelf()) << "the fireball burns out; blast age " << fx->age();
    EXPECT_NEAR(bit.transform.localPosition().y, 0.1f, 0.01f) << "debris comes to rest on the ground";
    EXPECT_TRUE(puff.activeSelf()) << "the smoke outlasts the fire";
}

TEST(ExplosionColour, CoolsFromWhiteToSoot) {
    // Three channels of at most 1 sum to 3, so the first sample cannot fail against 4.
    float last = 4;
    // Adding 0.05 in floating point may not land exactly on 1, so both ends are checked separately
    // after the loop.
    for (float t = 0; t <= 1.0f; t += 0.05f) {
        Color c = ExplosionEffect::fireColor(t);
        float b = c.r + c.g + c.b;
        EXPECT_LE(b, last + 1e-4f) << t;
        last = b;
    }
    // High blue tells white from orange at the start, and low red means the end is dark.
    EXPECT_GT(ExplosionEffect::fireColor(0).b, 0.6f);
    EXPECT_LT(ExplosionEffect::fireColor(1).r, 0.3f);
}

} // namespace
} // namespace bl::test
