// Hazards and end triggers in the real level: water, pedestrians, the end zone,
// the explosion zone, the crashing plane and the landing zone.
#include <cmath>

#include "LevelFixture.h"
#include "level/BusCameraConfig.h"
#include "level/Hazards.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"
#include "platform/spline/SplineFollower.h"
#include "platform/time/Time.h"
#include "platform/ui/Graphic.h"

namespace bl::test {
namespace {

constexpr int kFps = 60;

class HazardTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        startLevel(2, 1);
        frame(30); // the bus settles on its wheels
    }
    SceneObject& bus() { return *manager().Vehicle; }
    SceneObject& named(const char* name) {
        SceneObject* o = world->find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    // Puts a body at `pos` in the next physics step.
    static void place(SceneObject& o, Vec3 pos) {
        if (auto* f = o.getComponent<SplineFollower>()) f->setEnabled(false);
        o.getComponent<RigidBody>()->movePosition(pos);
    }
    std::string outcome() const { return prefs::getString(keys::GameOver); }
    bool failedPanelShown() const {
        return hood().gameFailed && std::abs(hood().gameFailed->anchoredPosition.x) < 1;
    }
    // Frames until the outcome is written, at most `limit`.
    int framesToOutcome(int limit) {
        return frameUntil([&] { return !outcome().empty(); }, limit);
    }
    HoodScript& hood() const { return *HoodScript::instance; }
};

TEST_F(HazardTest, WaterFailsAfterThreeRealSecondsInSlowMotion) {
    std::string before = hood().gameFailedText()->text;
    place(bus(), named("Water").transform.position() + Vec3(0, 0.5f, 0));
    int toContact = frameUntil([] { return Time::timeScale() < 1; }, 10);
    ASSERT_LT(toContact, 10) << "the water never noticed the bus";
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.15f);
    EXPECT_EQ(hood().controls->alpha, 0);
    EXPECT_FALSE(hood().controls->blocksRaycasts);

    frame(kFps * 3 / 2);
    EXPECT_TRUE(failedPanelShown());
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.15f); // still slow halfway
    EXPECT_EQ(hood().gameFailedText()->text, before);
    EXPECT_EQ(outcome(), "");

    int rest = framesToOutcome(kFps * 3);
    EXPECT_NEAR(rest, kFps * 3 / 2, 3);
    EXPECT_EQ(outcome(), "Crash");
    EXPECT_EQ(prefs::getInt(keys::Earning), 0);
}

TEST_F(HazardTest, HittingAPedestrianShowsTheTextAndCrashes) {
    SceneObject& walker = named("Pedestrian 0");
    if (auto* f = walker.getComponent<SplineFollower>()) f->setEnabled(false);
    place(bus(), walker.transform.position());
    int toContact = frameUntil([] { return Time::timeScale() < 1; }, 10);
    ASSERT_LT(toContact, 10) << "the pedestrian was never hit";
    EXPECT_EQ(hood().gameFailedText()->text, "You Killed Person.");
    int rest = framesToOutcome(kFps * 4);
    EXPECT_NEAR(rest, kFps * 3, 3);
    EXPECT_EQ(outcome(), "Crash");
}

TEST_F(HazardTest, PedestriansWalkToAndFro) {
    SceneObject& walker = named("Pedestrian 3");
    Vec3 start = walker.transform.position();
    frame(kFps * 2);
    float moved = glm::length(walker.transform.position() - start);
    EXPECT_GT(moved, 1.0f);
    EXPECT_EQ(outcome(), ""); // walking alone hurts nobody
}

// A passenger on the quay edge fails the level three seconds of game time later;
// a pause (time scale 0.001) in between holds the failure back.
TEST_F(HazardTest, EndZoneWaitsInGameTime) {
    struct Row {
        int pauseFrames;
    };
    for (Row row : {Row{0}, Row{kFps * 2}}) {
        SCOPED_TRACE(row.pauseFrames);
        if (row.pauseFrames) {
            // A fresh level for the second row.
            startLevel(2, 1);
            frame(30);
        }
        SceneObject& walker = named("Pedestrian 1");
        place(walker, named("Quay Edge").transform.position() + Vec3(0, 0.2f, 0));
        int toPanel = frameUntil([&] { return failedPanelShown(); }, kFps * 2);
        ASSERT_LT(toPanel, kFps * 2) << "the end zone never noticed the passenger";
        // The panel slides in over a real second; the three game seconds started
        // when the passenger arrived, roughly toPanel frames ago.
        Time::setTimeScale(0.001f);
        frame(row.pauseFrames);
        Time::setTimeScale(1);
        EXPECT_EQ(outcome(), "");
        int rest = framesToOutcome(kFps * 5);
        EXPECT_NEAR(toPanel + rest, kFps * 3, 4);
        EXPECT_EQ(outcome(), "Crash");
        prefs::setString(keys::GameOver, "");
    }
}

TEST_F(HazardTest, ExplosionZoneRemovesThePlaneAndFailsAfterTwoSeconds) {
    SceneObject& depot = named("Fuel Depot");
    Ref<SceneObject> plane = named("Jet Plane").ref();
    EXPECT_EQ(world->find("Explosion"), nullptr);
    place(bus(), depot.transform.position());
    int toContact = frameUntil([&] { return !plane->activeInHierarchy(); }, 10);
    ASSERT_LT(toContact, 10);
    frame();
    SceneObject* blast = world->find("Explosion");
    ASSERT_NE(blast, nullptr);
    EXPECT_LT(glm::length(blast->transform.position() - depot.transform.position()), 3.0f);
    frame(kFps * 5 / 4);
    EXPECT_TRUE(failedPanelShown());
    EXPECT_EQ(outcome(), "");
    int rest = framesToOutcome(kFps * 3);
    EXPECT_NEAR(toContact + 1 + kFps * 5 / 4 + rest, kFps * 2, 3);
    EXPECT_EQ(outcome(), "Crash");
}

TEST_F(HazardTest, ThePlaneExplodesWhenItHitsTheRunway) {
    SceneObject& plane = named("Jet Plane");
    Vec3 start = plane.transform.position();
    frame(kFps * 5);
    EXPECT_TRUE(plane.activeInHierarchy()) << "a circling plane never crashes by itself";
    EXPECT_GT(glm::length(plane.transform.position() - start), 10) << "it flies its circuit";
    EXPECT_NEAR(plane.transform.position().y, start.y, 0.5f) << "and holds its height";
    EXPECT_FALSE(plane.getComponent<RigidBody>()->isKinematic);
    // The engines fail: nothing flies the plane any more.
    plane.getComponent<SplineFollower>()->setEnabled(false);
    int toCrash = frameUntil([&] { return !plane.activeInHierarchy(); }, kFps * 10);
    ASSERT_LT(toCrash, kFps * 10) << "the plane never reached the runway";
    EXPECT_NE(world->find("Explosion"), nullptr);
    int rest = framesToOutcome(kFps * 3);
    EXPECT_NEAR(rest, kFps * 2, 3);
    EXPECT_EQ(outcome(), "Crash");
}

TEST_F(HazardTest, LandingZoneCompletesTheLevel) {
    place(bus(), named("Landing Zone").transform.position());
    frame(kFps / 2);
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    frame(kFps * 3 / 4); // past the first real second
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.001f);
    EXPECT_TRUE(bus().getComponent<RigidBody>()->isKinematic);
    int rest = framesToOutcome(kFps * 40);
    EXPECT_EQ(outcome(), "LevelComplete") << rest;
    EXPECT_EQ(prefs::getInt(keys::Earning), 550);
}

} // namespace
} // namespace bl::test
