// The parking gauge: a bus standing aligned over a bay fills it 0.03 a frame.
#include <gtest/gtest.h>

#include "level/Feel.h"
#include "level/HoodScript.h"
#include "level/RayCastControllerScript.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "state/Keys.h"

namespace bl {
namespace {

// A bay, a patch of plain ground beside it, and a bus whose parking ray stands
// over the bay at a chosen angle. Nothing else of the level is there.
class Parking : public ::testing::Test {
protected:
    // Wires by hand the references the scripts would get from the level scene: the gauge image,
    // the pick-up panel and the controls. The level is stored before any frame runs.
    void SetUp() override {
        log::setStderr(false);
        store = PrefsStore::open(":memory:");
        prefs::install(store.get());
        prefs::setInt(keys::Level, 1);
        world.scenes().setBuildOrder({"Test"});
        world.scenes().addSceneSource("Test", {{"objects", nlohmann::json::array()}});
        world.scenes().loadNow("Test");

        SceneObject& hudObj = world.createObject("HUD");
        hud = hudObj.addComponent<HoodScript>();
        hud->missionTimes = {999};
        SceneObject& fillObj = world.createObject("Fill", &hudObj.transform);
        fill = fillObj.addComponent<Image>();
        fill->fillAmount = 0;
        fillObj.setActive(false);
        hud->parkingImage = fill;
        SceneObject& panel = world.createObject("Pick-up Fade 1", &hudObj.transform);
        panel.setActive(false);
        hud->passengerpicPanel1 = &panel;
        hud->controls = world.createObject("Controls", &hudObj.transform).addComponent<CanvasGroup>();

        marker = &world.createObject("Pick-up");
        SceneObject& bay = world.createObject("Bay", &marker->transform);
        // The tag sits on the collider's object, while the parent `marker` is the object that is
        // switched off when the pick-up completes.
        bay.tag = "StartPoint";
        auto* box = bay.addComponent<BoxCollider>();
        box->setSize({4, 0.1f, 9});
        box->setTrigger(true);

        SceneObject& ground = world.createObject("Ground");
        // The top face lies at height 0 and spans x from 40 to 60, well clear of the bay, which
        // reaches only from -2 to 2.
        ground.transform.setLocalPosition({50, -0.5f, 0});
        ground.addComponent<BoxCollider>()->setSize({20, 1, 20});

        bus = &world.createObject("Bus");
        bus->setLayer(2);
        body = bus->addComponent<RigidBody>();
        // Kinematic, so gravity does not move the bus and it stays exactly where a test puts it.
        body->isKinematic = true;
        SceneObject& ray = world.createObject("Parking Ray", &bus->transform);
        ray.transform.setLocalPosition({0, 1, 0});
        ray.addComponent<RayCastControllerScript>();
        bus->transform.setLocalPosition({0, 0.5f, 0});
        world.frame(1.0f / 60); // first-frame steps
        // The bus already stands over the bay during that first frame, so any fill it gained is
        // cleared and the tests count from an empty gauge.
        fill->fillAmount = 0;
        fill->object().setActive(false);
    }
    void TearDown() override {
        // The installed pointer refers to the store this fixture owns, so it is withdrawn before
        // the store is destroyed.
        prefs::install(nullptr);
        log::setStderr(true);
    }

    // Puts the bus back over the bay at `yaw` with an empty gauge.
    void reset(float yaw) {
        // Undoes what a completed pick-up leaves behind: the panel shown, the marker hidden and
        // the body frozen. The controls' alpha is not restored, and the tests that call this do
        // not read it.
        hud->passengerpicPanel1->setActive(false);
        marker->setActive(true);
        fill->fillAmount = 0;
        fill->object().setActive(false);
        body->setConstraints(RigidbodyConstraints::None);
        bus->transform.setLocalPosition({0, 0.5f, 0});
        bus->transform.setEulerAngles({0, yaw, 0});
    }

    // Frames until the pick-up completes (the panel comes on), at most `limit`.
    int framesToPark(int limit) {
        // Counting from 1 makes the result the number of frames run, including the one that
        // completes the pick-up; -1 means it did not happen within the limit.
        for (int i = 1; i <= limit; ++i) {
            world.frame(1.0f / 60);
            if (hud->passengerpicPanel1->activeSelf()) return i;
        }
        return -1;
    }

    std::unique_ptr<PrefsStore> store;
    World world;
    HoodScript* hud = nullptr;
    Image* fill = nullptr;
    SceneObject* marker = nullptr;
    SceneObject* bus = nullptr;
    RigidBody* body = nullptr;
};

TEST_F(Parking, FillsOnlyWhenAlignedWithinFiveDegrees) {
    struct Case {
        float yaw;
        int frames; // -1: never
    };
    // At 0.03 a frame, 33 frames reach 0.99 and the 34th passes 1. Exactly 5 degrees is already
    // too much. -4.9 is the same heading as 355.1, so the angle must be measured across the wrap.
    // Facing backwards does not count, even at 175.5, which is 4.5 from the reverse.
    const Case cases[] = {{0.0f, 34}, {4.9f, 34}, {-4.9f, 34}, {5.0f, -1}, {12.0f, -1}, {180.0f, -1}, {175.5f, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        reset(c.yaw);
        EXPECT_EQ(framesToPark(120), c.frames);
    }
}

TEST_F(Parking, FullGaugeFreezesTheBusAndStartsBoarding) {
    // Returns on the very frame the panel comes on, so the checks below see the state before the
    // freeze.
    ASSERT_EQ(framesToPark(60), 34);
    EXPECT_FALSE(fill->object().activeSelf());
    EXPECT_FALSE(marker->activeSelf()); // the pick-up marker vanishes
    EXPECT_EQ(hud->controls->alpha, 0.0f);
    EXPECT_FALSE(hud->controls->blocksRaycasts);
    // Brought to rest first, then frozen.
    EXPECT_EQ(body->constraints, RigidbodyConstraints::None);
    // The freeze comes some frames after the pick-up completes; 20 frames, a third of a second,
    // must be enough for it.
    for (int i = 0; i < 20; ++i)
        world.frame(1.0f / 60);
    EXPECT_EQ(body->constraints, RigidbodyConstraints::FreezeAll);
}

TEST_F(Parking, FillIsKeptOverNothingAndResetOverPlainGround) {
    for (int i = 0; i < 20; ++i) world.frame(1.0f / 60);
    float partial = fill->fillAmount;
    // 20 frames at 0.03 each.
    EXPECT_NEAR(partial, 0.6f, 1e-4);
    // The bay ends at z 4.5 and the ground at z 10, so at 200 the ray meets neither.
    bus->transform.setLocalPosition({0, 0.5f, 200}); // nothing below
    for (int i = 0; i < 10; ++i) world.frame(1.0f / 60);
    // Exact equality is meant: over nothing the gauge is left alone, neither filled nor drained.
    EXPECT_EQ(fill->fillAmount, partial);
    bus->transform.setLocalPosition({0, 0.5f, 0}); // back over the bay: carries on
    world.frame(1.0f / 60);
    EXPECT_NEAR(fill->fillAmount, partial + 0.03f, 1e-4);
    // Unlike empty space, a hit on something that is not a bay empties and hides the gauge within
    // a single frame.
    bus->transform.setLocalPosition({50, 0.5f, 0}); // plain ground
    world.frame(1.0f / 60);
    EXPECT_EQ(fill->fillAmount, 0.0f);
    EXPECT_FALSE(fill->object().activeSelf());
}

TEST(PassengerPay, ByTheTimerAtTheDropOff) {
    struct Case {
        float t;
        int pay;
    };
    // The pay steps up at 70, 80 and 90, each bound belonging to the higher step, and falls back
    // to 100 from 100 on. The cases sit on both sides of each bound: 79.99 pays 150 and 80 pays
    // 200.
    const Case cases[] = {{69.9f, 100}, {70.0f, 150}, {79.99f, 150}, {80.0f, 200}, {89.9f, 200}, {90.0f, 250},
                          {95.0f, 250}, {99.99f, 250}, {100.0f, 100}, {180.0f, 100}, {0.0f, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(RayCastControllerScript::payFor(c.t), c.pay);
    }
}

TEST_F(Parking, GaugeGlowsWhenAlignedAndAsksToStraightenUpWhenNot) {
    SceneObject& frameObj = world.createObject("Frame");
    SceneObject& glowObj = world.createObject("Glow");
    glowObj.addComponent<Image>();
    SceneObject& sign = world.createObject("Straighten Up");
    // All start off, so a part the first case expects to be on must have been switched on by the
    // gauge.
    for (SceneObject* o : {&frameObj, &glowObj, &sign}) o->setActive(false);
    ParkingGauge* gauge = world.createObject("Gauge").addComponent<ParkingGauge>();
    gauge->fill = &fill->object();
    gauge->frame = &frameObj;
    gauge->glow = &glowObj;
    gauge->straighten = &sign;
    struct Case {
        float yaw;
        Vec3 at;
        bool frame, glow, straighten;
    };
    // 4.5 and 6 lie on either side of the five-degree limit. The last case is perfectly straight
    // but over plain ground, so all three parts must go off. The objects keep their state between
    // cases, so this also checks that they are switched off again.
    const Case cases[] = {{0, {0, 0.5f, 0}, true, true, false},   {4.5f, {0, 0.5f, 0}, true, true, false},
                          {6, {0, 0.5f, 0}, true, false, true},   {-30, {0, 0.5f, 0}, true, false, true},
                          {0, {50, 0.5f, 0}, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yaw);
        reset(c.yaw);
        // Has to follow `reset`, which puts the bus back over the bay.
        bus->transform.setLocalPosition(c.at);
        // Five frames fill only 0.15, so the pick-up cannot complete and change the scene during a
        // case.
        for (int i = 0; i < 5; ++i) world.frame(1.0f / 60);
        EXPECT_EQ(frameObj.activeSelf(), c.frame);
        EXPECT_EQ(glowObj.activeSelf(), c.glow);
        EXPECT_EQ(sign.activeSelf(), c.straighten);
    }
}

} // namespace
} // namespace bl
