// Boarding and drop-off cut-scenes in the real level.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "level/BusCameraConfig.h"
#include "platform/anim/Animator.h"
#include "platform/physics/RigidBody.h"
#include "platform/spline/SplineFollower.h"

namespace bl::test {
namespace {

class Sequence : public LevelFixture {
protected:
    // Starts boarding as a full pick-up gauge does; returns frames until the
    // passenger timer starts (the HUD is held all that time).
    int board() {
        hood().passengerpicPanel1->setActive(true);
        EXPECT_TRUE(hood().isPause); // held before the first fade
        int frames = 0;
        while (!hood().picDone && frames < 2000) {
            EXPECT_TRUE(hood().isPause) << "HUD released early at frame " << frames;
            frame();
            ++frames;
        }
        return frames;
    }
};

TEST_F(Sequence, BoardingLastsEightOrTwelveSecondsByBus) {
    struct Case {
        int vehicle;
        float seconds; // 2.5 s fade, the walk, 2.5 s fade
    };
    for (Case c : {Case{5, 13.0f}, Case{2, 17.0f}}) {
        SCOPED_TRACE(c.vehicle);
        startLevel(1, c.vehicle);
        int frames = board();
        EXPECT_NEAR(frames, c.seconds * 60, 3);
        EXPECT_FALSE(hood().isPause);
    }
}

TEST_F(Sequence, BoardingWalksThePassengersInAndReleasesTheBus) {
    startLevel(3, 1);
    SceneObject* point = manager().currentParkingPoint();
    ASSERT_NE(point, nullptr);
    Transform* group = point->transform.child(2);
    ASSERT_EQ(group->childCount(), 3);
    float clockBefore = hood().mytime;
    hood().passengerpicPanel1->setActive(true);
    frame(int(2.6f * 60));
    // The walk: followers on every passenger, side camera on, door open.
    for (int i = 0; i < 3; ++i) {
        auto* f = group->child(i)->object().getComponent<SplineFollower>();
        ASSERT_NE(f, nullptr) << i;
        EXPECT_TRUE(group->child(i)->object().getComponent<Animator>()->getBool("IsParked"));
    }
    EXPECT_TRUE(BusCameraConfig::instance->sideCamera->activeSelf());
    EXPECT_FALSE(hood().mainCamera->enabled());
    auto* door = BusCameraConfig::instance->gate->getComponent<Animator>();
    EXPECT_TRUE(door->getBool("DoorOpen"));
    while (!hood().picDone) frame();
    EXPECT_EQ(hood().mytime, clockBefore); // the clock stood still
    EXPECT_TRUE(point->transform.child(1)->object().activeSelf()); // drop-off marker shown
    EXPECT_TRUE(hood().mainCamera->enabled());
    EXPECT_FALSE(BusCameraConfig::instance->sideCamera->activeSelf());
    EXPECT_TRUE(door->getBool("DoorClose"));
    EXPECT_EQ(manager().Vehicle->getComponent<RigidBody>()->constraints, RigidbodyConstraints::None);
    EXPECT_FLOAT_EQ(hood().passengerTime, 300.0f);
    frame(65); // a second later the passengers are on board
    EXPECT_FALSE(group->object().activeSelf());
}

TEST_F(Sequence, PassengerTimerIsTheClockWhenLittleTimeIsLeft) {
    startLevel(1, 5);
    hood().mytime = 20;
    hood().passengerTime = 40;
    board();
    EXPECT_FLOAT_EQ(hood().passengerTime, 20.0f);
}

TEST_F(Sequence, DropOffPaysAndTheLevelCompletesOnlyWhenTheHudRunsAgain) {
    startLevel(1, 1); // level 1 completes with its first delivery
    board();
    frame(120);
    hood().passengerdropPanel1->setActive(true);
    hood().passengerTime = 95; // as the drop-off gauge leaves it with 95 s on the clock
    int frames = 0;
    bool paid = false;
    while (world->scenes().activeSceneName() == "Game Play" && frames < 2000) {
        frame();
        ++frames;
        if (prefs::getInt(keys::Earning) == 250) paid = true;
        if (frames < int(12.9f * 60)) {
            ASSERT_TRUE(hood().isPause) << frames;
            ASSERT_EQ(prefs::getString(keys::GameOver), "") << "outcome before the drop-off ended";
        }
    }
    EXPECT_TRUE(paid);
    EXPECT_EQ(world->scenes().activeSceneName(), "Game Over");
    EXPECT_EQ(prefs::getString(keys::GameOver), "LevelComplete");
    EXPECT_NEAR(frames, 13 * 60, 10);
}

} // namespace
} // namespace bl::test

namespace bl::test {
namespace {

// The delivery that brings the cash exactly to the target completes the level:
// no cash sound and no good-job message, the completion panel instead.
TEST_F(Sequence, ReachingTheTargetExactlyCompletes) {
    startLevel(1, 5);
    ASSERT_EQ(manager().missionAchivement[0], 100);
    board();
    hood().passengerdropPanel1->setActive(true);
    hood().passengerTime = 150; // pays 100
    Audio::clearJournal();
    Vec3 goodJobBefore = hood().goodJob->anchoredPosition;
    frame(int(6 * 60));
    EXPECT_EQ(prefs::getInt(keys::Earning), 100);
    for (auto& played : Audio::journal()) EXPECT_NE(played.clip, "cash");
    EXPECT_EQ(hood().goodJob->anchoredPosition, goodJobBefore);
    EXPECT_NEAR(hood().gameComplete->anchoredPosition.x, 0.0f, 1.0f);
}

} // namespace
} // namespace bl::test
