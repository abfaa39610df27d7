// A level always ends, and ends once; the pause menu, its exit dialog and ads hold
// the world still and give it back as they found it; a lost passenger stays lost;
// rewind is for driving only; a full gauge brings the bus to rest. On the real
// "Game Play" scene.
#include <cmath>

#include "LevelFixture.h"
#include "level/BusCameraConfig.h"
#include "level/TimeBody.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Application.h"
#include "platform/services/ads/AdRuntime.h"
#include "platform/time/Time.h"
#include "platform/ui/Canvas.h"
#include "platform/vehicle/BusController.h"

namespace bl::test {
namespace {

constexpr int kFps = 60;

// Counts each write of the outcome key, which is how the tests below show that a level ends
// exactly once.
class LevelEnd : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        // The lambda captures nothing, and the fixture comes back to it through the untyped
        // pointer. Clearing the outcome passes through the same key, so tests that clear it reset
        // the counter afterwards.
        prefs::setWriteObserver(
            [](std::string_view key, void* self) {
                if (key == keys::GameOver) ++static_cast<LevelEnd*>(self)->outcomeWrites;
            },
            this);
    }
    void TearDown() override {
        Application::setPlatform(Platform::Desktop);
        LevelFixture::TearDown();
    }
    bool inLevel() const { return world->scenes().activeSceneName() == "Game Play"; }
    // Runs until the results are asked for (the outcome written), at most `limit` frames.
    int toOutcome(int limit) {
        // The scene is checked first, so the HUD is asked for its stage only while the level is
        // still loaded.
        return frameUntil([&] { return !inLevel() || hood().stage() == HoodScript::Stage::Ended; }, limit);
    }
    SceneObject& bus() { return *manager().Vehicle; }
    RigidBody& body() { return *bus().getComponent<RigidBody>(); }
    SceneObject& water() { return *world->find("Water"); }
    // Level 1 by the autopilot; `during` runs every frame and may step in.
    template <typename F> void autopilotLevel1(uint64_t seed, F during) {
        // Seeding before the level starts makes two runs with one seed comparable, including what
        // is drawn at random during the start.
        Random::seed(seed);
        startLevel(1, 1);
        Autopilot::setEnabled(true);
        // The limit is 400 s, or 24000 frames. Frames that the callback runs itself are not
        // counted, and the callback comes before the loop's own frame.
        for (int f = 0; f < 400 * kFps && inLevel() && hood().stage() != HoodScript::Stage::Ended; ++f) {
            during();
            frame();
        }
    }
    int outcomeWrites = 0;
};

// ---------------------------------------------------------------- one outcome

TEST_F(LevelEnd, BothFlagsAtOnceEndTheLevelOnceEvenWithTheClockRunOut) {
    startLevel(2, 1);
    // With 0.01 s left, the clock, the crash flag and the completion flag all come due in the same
    // frame; the crash must win.
    hood().mytime = 0.01f;
    hood().gameOver = true;
    hood().endPosition = true;
    frame(3);
    EXPECT_EQ(outcomeWrites, 1);
    EXPECT_EQ(prefs::getString(keys::GameOver), "Crash");
    // Another second shows that nothing writes the outcome again.
    frame(kFps);
    EXPECT_EQ(outcomeWrites, 1);
}

TEST_F(LevelEnd, ACrashJustBeforeTheCompletingDropOffWins) {
    bool struck = false, completionShown = false;
    autopilotLevel1(11, [&] {
        if (!struck && hood().passengerdropPanel1->activeSelf()) {
            // Calling the trigger directly puts the crash in this very frame, with no physics step
            // in between.
            BusCameraConfig::instance->onTriggerEnter(water()); // into the water as the drop-off starts
            struck = true;
        }
        // The panel waits far off to the left, so anything beyond -1000 means it has begun to
        // slide in.
        if (hood().gameComplete->anchoredPosition.x > -1000) completionShown = true;
    });
    ASSERT_TRUE(struck) << "the autopilot never reached the drop-off";
    frame(2);
    EXPECT_EQ(prefs::getString(keys::GameOver), "Crash");
    EXPECT_EQ(outcomeWrites, 1);
    EXPECT_FALSE(completionShown) << "a completion panel after the crash";
}

TEST_F(LevelEnd, ACompletionBeforeTheCrashWins) {
    bool struck = false;
    autopilotLevel1(11, [&] {
        // The ending is decided some time before the stage becomes Ended; the water strikes in
        // that gap, where slow motion would show as a time scale below 1.
        if (!struck && hood().ending() == HoodScript::Ending::LevelComplete) {
            BusCameraConfig::instance->onTriggerEnter(water());
            struck = true;
            EXPECT_FLOAT_EQ(Time::timeScale(), 1) << "a hazard after the outcome changes nothing";
        }
    });
    ASSERT_TRUE(struck);
    frame(2);
    EXPECT_EQ(prefs::getString(keys::GameOver), "LevelComplete");
    EXPECT_EQ(outcomeWrites, 1);
}

TEST_F(LevelEnd, AClockThatRunsOutEndsTheLevelWithTheOutcomeOnItsWay) {
    startLevel(2, 1);
    frame(30);
    hood().mytime = 0.05f;
    BusCameraConfig::instance->onTriggerEnter(water()); // the crash flag comes 3 real seconds later
    // At a scale of 0.15 the clock's 0.05 s last about 20 frames, while the flag would need 180,
    // so a limit of 60 frames tells the two apart. The result is still the crash and not a
    // time-up.
    int n = toOutcome(kFps * 3);
    // 0.05 s of clock in slow motion: a third of a second.
    EXPECT_LT(n, kFps) << "the level waited for the flag past its clock";
    EXPECT_EQ(prefs::getString(keys::GameOver), "Crash");
    EXPECT_EQ(outcomeWrites, 1);
}

// ---------------------------------------------------------------- pause

TEST_F(LevelEnd, ExitDialogNoGoesBackToThePausedMenuAndTheClockStandsStillExactlyWhilePaused) {
    startLevel(2, 1);
    frame(kFps);
    float clock = hood().mytime;
    hood().pauseFunction();
    hood().ExitFun();
    frame(kFps);
    hood().No();
    EXPECT_FLOAT_EQ(Time::timeScale(), HoodScript::kPausedScale);
    EXPECT_TRUE(hood().pauseMenu->activeSelf());
    EXPECT_FALSE(hood().exitpanel->activeSelf());
    frame(kFps * 5);
    // Exact equality matters: five seconds at the paused scale would still take about 0.005 s off
    // a clock that was merely slowed and not held.
    EXPECT_EQ(hood().mytime, clock);
    hood().ResumeFun();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    // The clock runs on from where it stood: time up after exactly that much more play.
    int n = toOutcome(kFps * 300);
    // The clock is in seconds and a frame is a sixtieth, so 200 s left would mean 12000 frames,
    // give or take one.
    EXPECT_NEAR(n, clock * kFps, 1);
    EXPECT_EQ(prefs::getString(keys::GameOver), "TimeUp");
}

TEST_F(LevelEnd, AHazardsDelayedStepWaitsUnderThePauseMenu) {
    startLevel(2, 1);
    frame(30);
    body().movePosition(water().transform.position() + Vec3(0, 0.5f, 0));
    frameUntil([] { return Time::timeScale() < 1; }, 10);
    ASSERT_FLOAT_EQ(Time::timeScale(), BusCameraConfig::kSlowMotion);
    // One of the hazard's three real seconds passes before the pause, so the five seconds under
    // the menu go well beyond the rest.
    frame(kFps);
    hood().pauseFunction();
    Vec3 at = bus().transform.position();
    frame(kFps * 5); // past the hazard's three real seconds
    EXPECT_FLOAT_EQ(Time::timeScale(), HoodScript::kPausedScale) << "the hazard restarted the world";
    EXPECT_LT(glm::length(bus().transform.position() - at), 0.01f);
    EXPECT_EQ(outcomeWrites, 0);
    hood().ResumeFun();
    // Resuming gives full speed and not the slow motion the pause interrupted, because the
    // hazard's step fell due in the meantime.
    EXPECT_FLOAT_EQ(Time::timeScale(), 1); // what the hazard's step asked for
    toOutcome(3);
    EXPECT_EQ(prefs::getString(keys::GameOver), "Crash");
}

class PauseInCutScene : public LevelEnd, public ::testing::WithParamInterface<const char*> {};

TEST_P(PauseInCutScene, HoldSurvivesAndTheLevelEndsAsWithoutThePause) {
    int reference = 0;
    // A run without a pause gives the star time to compare with; the second run uses the same
    // seed, so any clock lost to the pause would show as a difference.
    autopilotLevel1(5, [] {});
    ASSERT_EQ(prefs::getString(keys::GameOver), "LevelComplete");
    reference = prefs::getInt(keys::TimeForStar);

    // The second run needs a fresh world, and the assets directory has to be set again on it.
    world = std::make_unique<World>();
    ASSERT_TRUE(world->scenes().setAssetsDir(BAYLINE_SOURCE_DATA_DIR));
    prefs::setString(keys::GameOver, "");
    // Reset after the outcome is cleared, so that only the second run's writes are counted.
    outcomeWrites = 0;
    std::string panel = GetParam();
    bool paused = false;
    autopilotLevel1(5, [&] {
        SceneObject* p = panel == "pick 1"   ? hood().passengerpicPanel1.get()
                         : panel == "pick 2" ? hood().passengerpicPanel2.get()
                         : panel == "drop 1" ? hood().passengerdropPanel1.get()
                                             : hood().passengerdropPanel2.get();
        // Acts once, in the first step that finds the chosen panel active.
        if (paused || !p->activeSelf()) return;
        paused = true;
        // The cut-scene may already hold the HUD, so resuming must restore this value and not
        // simply clear it.
        bool held = hood().isPause;
        float clock = hood().mytime;
        hood().pauseFunction();
        frame(kFps * 4);
        EXPECT_FLOAT_EQ(Time::timeScale(), HoodScript::kPausedScale);
        EXPECT_EQ(hood().mytime, clock);
        hood().ResumeFun();
        EXPECT_EQ(hood().isPause, held) << "resume gives back the hold it found";
    });
    ASSERT_TRUE(paused) << panel << " never came";
    EXPECT_EQ(prefs::getString(keys::GameOver), "LevelComplete");
    EXPECT_EQ(prefs::getInt(keys::TimeForStar), reference);
    EXPECT_EQ(outcomeWrites, 1);
}

INSTANTIATE_TEST_SUITE_P(EachCutScene, PauseInCutScene,
                         ::testing::Values("pick 1", "pick 2", "drop 1", "drop 2"), [](const auto& info) {
                             // Test names may not contain spaces, so "pick 1" becomes PickUp1: the
                             // first letter picks the word and the text from position 5 is the
                             // number.
                             std::string s = info.param;
                             return std::string(s[0] == 'p' ? "PickUp" : "DropOff") + s.substr(5);
                         });

// ---------------------------------------------------------------- ads

TEST_F(LevelEnd, AVideoAtTheStartOfALevelTakesNoneOfItsClock) {
    // The reference run has no video; the same seed must give the same star time in the run with
    // one.
    autopilotLevel1(9, [] {});
    ASSERT_EQ(prefs::getString(keys::GameOver), "LevelComplete");
    int reference = prefs::getInt(keys::TimeForStar);

    world = std::make_unique<World>();
    ASSERT_TRUE(world->scenes().setAssetsDir(BAYLINE_SOURCE_DATA_DIR));
    prefs::setString(keys::GameOver, "");
    Application::setPlatform(Platform::Android);
    bool shown = false;
    int adFrames = 0;
    float clock = 0;
    Vec3 at{};
    // The callback goes through three phases: start the video once, check that clock and bus stand
    // still while it shows, then let go of the key so that the autopilot drives on undisturbed.
    autopilotLevel1(9, [&] {
        if (!shown) {
            // The restart placement's video, over the level's first frame.
            ASSERT_TRUE(ads::AdRuntime::get().beginShow(0, ads::AdFormat::Rewarded, "restart", {}));
            shown = true;
            clock = hood().mytime;
            Input::pressKey("up"); // the keyboard must not drive under the video
        } else if (ads::isShowing()) {
            // The HUD sees the ad in its frame tick, after that frame's physics.
            if (adFrames++ == 0) at = bus().transform.position();
            EXPECT_EQ(hood().mytime, clock);
            ASSERT_LT(glm::length(bus().transform.position() - at), 1e-4f);
        } else if (adFrames > 0 && Input::getKey("up")) {
            Input::releaseKey("up");
        }
    });
    // More than 14 s of video frames proves that the standstill checks above really ran.
    EXPECT_GT(adFrames, kFps * 14);
    EXPECT_EQ(prefs::getString(keys::GameOver), "LevelComplete");
    EXPECT_EQ(prefs::getInt(keys::TimeForStar), reference);
}

// ---------------------------------------------------------------- lost passenger

TEST_F(LevelEnd, ALostPassengerIsNeverPaidAtTheOldDropOffAtAnyParkingPoint) {
    startLevel(13, 1);
    frame(30);
    auto& points = manager().parkingPoints;
    ASSERT_EQ(points.size(), 20u);
    for (int k = 0; k < int(points.size()); ++k) {
        SCOPED_TRACE(k);
        // Passengers of point k on board, the bus standing on its pick-up bay.
        for (auto& p : points)
            p->setActive(false);
        manager().tempNum = k;
        SceneObject& point = *points[size_t(k)];
        point.setActive(true);
        // Each half of a parking point is a parent that is switched on and off; the bay itself,
        // with the position and rotation to park at, is its first child.
        Transform& pickup = *point.transform.child(0)->child(0);
        Transform& drop = *point.transform.child(1)->child(0);
        point.transform.child(0)->object().setActive(false);
        point.transform.child(1)->object().setActive(true);
        body().movePosition(pickup.position() + Vec3(0, 0.3f, 0));
        body().moveRotation(pickup.rotation());
        // The bus is set down 0.3 above the bay, so it gets a third of a second to drop and
        // settle.
        frame(20);
        hood().picDone = true;
        hood().passengerTime = 0.01f;
        frame();
        ASSERT_FALSE(hood().picDone) << "the passenger was not lost";
        EXPECT_FALSE(drop.object().activeInHierarchy()) << "the old drop-off is still lit";
        // If the same point were chosen again, the bus would already be standing in the new
        // pick-up.
        EXPECT_NE(manager().tempNum, k) << "the new pick-up is the one under the bus";
        // Parking in the old drop-off pays nothing.
        int earning = prefs::getInt(keys::Earning);
        body().movePosition(drop.position() + Vec3(0, 0.3f, 0));
        body().moveRotation(drop.rotation());
        // A full second in the old bay, so a drop-off that was still live would have time to
        // start.
        frame(kFps);
        EXPECT_FALSE(hood().passengerdropPanel1->activeSelf());
        EXPECT_EQ(prefs::getInt(keys::Earning), earning);
    }
}

TEST_F(LevelEnd, OnTheFirstLevelsTheNewPickUpIsTheOneTheCutScenesUse) {
    startLevel(3, 1);
    frame(30);
    // Keeps the original point, since the current one is expected to change when the passenger is
    // lost.
    SceneObject& own = *manager().currentParkingPoint();
    own.transform.child(1)->object().setActive(true); // on board, heading for the drop-off
    hood().picDone = true;
    hood().passengerTime = 0.01f;
    frame();
    EXPECT_FALSE(own.transform.child(1)->object().activeSelf());
    // The chosen index and the current parking point must name the same object, or the sign and
    // the cut-scenes would go by different bays.
    EXPECT_EQ(manager().currentParkingPoint(), manager().parkingPoints[size_t(manager().tempNum)].get());
}

// ---------------------------------------------------------------- rewind and the stop

TEST_F(LevelEnd, RewindDoesNothingDuringACutSceneOrAfterTheOutcome) {
    bool tried = false;
    autopilotLevel1(3, [&] {
        if (tried || !hood().passengerpicPanel1->activeSelf()) return;
        tried = true;
        frame(kFps); // the bus stands frozen in the bay
        // Taken after a second of the cut-scene, so the braking is over and any later movement
        // comes from the rewind.
        Vec3 at = bus().transform.position();
        TimeBody::instance->StartRewindGP();
        frame(kFps * 2);
        EXPECT_FALSE(TimeBody::instance->isRewinding);
        EXPECT_LT(glm::length(bus().transform.position() - at), 0.01f) << "the frozen bus moved";
    });
    ASSERT_TRUE(tried);

    world = std::make_unique<World>();
    ASSERT_TRUE(world->scenes().setAssetsDir(BAYLINE_SOURCE_DATA_DIR));
    startLevel(2, 1);
    frame(kFps * 2);
    BusCameraConfig::instance->onTriggerEnter(water());
    // No frame runs in between: the rewind must be refused as soon as the hazard strikes, before
    // any outcome is written.
    TimeBody::instance->StartRewindGP();
    EXPECT_FALSE(TimeBody::instance->isRewinding) << "rewind after the level's end was decided";
}

TEST_F(LevelEnd, AFullGaugeBrakesTheBusToRestOverSeveralTicks) {
    startLevel(1, 1);
    frame(30);
    Transform& bay = *manager().currentParkingPoint()->transform.child(0)->child(0);
    // Rolling in at 33 km/h, lined up with the bay.
    body().movePosition(bay.position() - bay.forward() * 7.0f + Vec3(0, 0.1f, 0));
    body().moveRotation(bay.rotation());
    // The move takes effect in the next physics step, so the speed is set only after it.
    frame();
    // 33 km/h is about 9.2 m/s, along the bay's own direction.
    body().setVelocity(bay.forward() * (33 / 3.6f));
    int guard = frameUntil([&] { return hood().passengerpicPanel1->activeSelf(); }, kFps * 2);
    ASSERT_LT(guard, kFps * 2) << "the bus never parked";
    std::vector<float> speeds{glm::length(body().velocity())};
    // A bus that had already stopped would pass the checks below without braking at all.
    ASSERT_GT(speeds[0], 5.0f) << "the bus should still roll when the gauge fills";
    for (int f = 0; f < 30; ++f) {
        frame();
        speeds.push_back(glm::length(body().velocity()));
    }
    EXPECT_EQ(body().constraints, RigidbodyConstraints::FreezeAll);
    EXPECT_LT(speeds.back(), 0.01f);
    int slowing = 0;
    for (size_t i = 1; i < speeds.size(); ++i) {
        // Speed may rise by 0.05 from one frame to the next, to allow for small physics noise, but
        // no more.
        EXPECT_LE(speeds[i], speeds[i - 1] + 0.05f) << "frame " << i;
        // No frame may take more than a quarter of the starting speed: from 8 m/s, at most 2 m/s
        // at a time.
        EXPECT_LT(speeds[i - 1] - speeds[i], speeds[0] / 4) << "a sudden stop at frame " << i;
        if (speeds[i] < speeds[i - 1] - 0.05f) ++slowing;
    }
    // At least eight frames must each lose more than 0.05, so the stop is spread out and not done
    // in a few jumps.
    EXPECT_GE(slowing, 8);
}

// ---------------------------------------------------------------- the cash sign

TEST_F(LevelEnd, TheCashSignDropsIntoViewAtAPaidDropOff) {
    startLevel(13, 1); // two deliveries: the first shows the cash sign
    frame();
    SceneObject& sign = *hood().dollarSign;
    auto shown = [&] {
        // A sign without a layout node counts as not shown; otherwise any overlap with the 1280 x
        // 720 screen is enough, even a corner.
        auto node = ui::nodeOf(*world, sign, 1280, 720);
        return node && node->rect.max.x > 0 && node->rect.min.x < 1280 && node->rect.max.y > 0 &&
               node->rect.min.y < 720;
    };
    EXPECT_FALSE(shown());
    hood().passengerTime = 50;
    // Runs the drop-off step directly, without driving, with 50 s left on the passenger's clock.
    RayCastControllerScript::instance->ActivitiesOnPassengerDrop();
    frame(kFps * 3 / 2);
    EXPECT_TRUE(shown()) << "the sign never came on screen";
    // The sign is looked for at 1.5 s, and must be gone again by 4.5 s.
    frame(kFps * 3);
    EXPECT_FALSE(shown()) << "and leaves again";
}

} // namespace
} // namespace bl::test
