// Puffs and splashes: exhaust and dust behind a bus under way, within the quality
// level's budget and from a pool that never grows; a splash of spray and rings
// where a bus meets the water, gone again a few seconds later.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "level/Effects.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Quality.h"
#include "platform/vehicle/BusController.h"

namespace bl::test {
namespace {

class BusPuffs : public LevelFixture {};

TEST_F(BusPuffs, ABusUnderWayLeavesPuffsBehindWithinTheQualityBudget) {
    for (int q : {Quality::LOW, Quality::HIGH}) {
        SCOPED_TRACE(q);
        Quality::setLevel(q);
        startLevel(1, 1);
        hood().hideControls();
        SceneObject& bus = *manager().Vehicle;
        BusEffects& fx = *bus.getComponent<BusEffects>();
        BusController& car = *bus.getComponent<BusController>();
        // Past the bay without stopping: the parking ray is off.
        RayCastControllerScript::instance->setEnabled(false);
        int pool = fx.poolSize();
        ASSERT_GT(pool, 0);
        car.setInput(1, 0, 0);
        frameUntil([&] { return car.speedKmh() > 30; }, 1200);
        int most = 0;
        for (int i = 0; i < 120; ++i) {
            frame();
            most = std::max(most, fx.livePuffs());
            EXPECT_LE(fx.livePuffs(), BusEffects::budget(q));
        }
        EXPECT_GT(car.speedKmh(), 25) << "fast enough for dust";
        EXPECT_GE(most, BusEffects::budget(q) / 2) << "exhaust and dust together";
        EXPECT_EQ(fx.poolSize(), pool) << "the pool never grows";
        // Everything in the air is behind the bus, none ahead of it.
        int behind = 0, ahead = 0;
        for (MeshRenderer* m : world->findObjectsOfType<MeshRenderer>()) {
            if (m->object().name != "Puff") continue;
            float along = glm::dot(m->transform().position() - bus.transform.position(), bus.transform.forward());
            (along < 0 ? behind : ahead) += 1;
        }
        EXPECT_GT(behind, 0);
        EXPECT_EQ(ahead, 0);
    }
    Quality::setLevel(Quality::MEDIUM);
}

TEST(WaterSplashTest, ABusDrivingInThrowsSprayAndRingsThatDieAway) {
    World world;
    SceneObject& water = world.createObject("Water");
    water.transform.setLocalPosition({100, 0, 0});
    WaterSplash* splash = water.addComponent<WaterSplash>();
    SceneObject& car = world.createObject("Car");
    car.tag = "Car";
    SceneObject& bus = world.createObject("Bus");
    bus.tag = "Player";
    bus.transform.setLocalPosition({104, 0.8f, 3});
    world.frame(1.0f / 60);
    splash->onTriggerEnter(car);
    EXPECT_EQ(splash->liveSpray(), 0) << "only a bus makes a splash";
    splash->onTriggerEnter(bus);
    EXPECT_GT(splash->liveSpray(), 10);
    EXPECT_EQ(splash->liveRings(), 3);
    // Spray goes up, then falls back; the first ring spreads out from the bus.
    float highest = 0, firstRing = 0, ringLater = 0;
    for (int i = 0; i < 60; ++i) {
        world.frame(1.0f / 60);
        for (MeshRenderer* m : world.findObjectsOfType<MeshRenderer>()) {
            Vec3 p = m->transform().position();
            if (m->object().name == "Spray") highest = std::max(highest, p.y);
            if (m->object().name == "Ripple") {
                EXPECT_NEAR(p.x, 104, 1e-3);
                EXPECT_NEAR(p.z, 3, 1e-3);
                if (i == 10) firstRing = std::max(firstRing, m->transform().localScale().x);
                if (i == 59) ringLater = std::max(ringLater, m->transform().localScale().x);
            }
        }
    }
    EXPECT_GT(highest, 1.5f) << "spray thrown up";
    EXPECT_GT(ringLater, firstRing + 2) << "rings spread";
    for (int i = 0; i < 240; ++i) world.frame(1.0f / 60);
    EXPECT_EQ(splash->liveSpray(), 0);
    EXPECT_EQ(splash->liveRings(), 0);
    for (MeshRenderer* m : world.findObjectsOfType<MeshRenderer>()) EXPECT_NE(m->object().name, "Spray");
}

} // namespace
} // namespace bl::test
