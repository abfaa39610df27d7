/*
 * Checks the HUD's clock texts on their own, then its warnings, outcomes and passenger timer in a
 * running level. The level tests follow one pattern: start a level, write a clock or flag straight
 * into the HUD, run a frame, then read the stored preferences, the reported events and the active
 * scene. A frame is a sixtieth of a second, so a clock set to 0.01 runs out in the next one. Event
 * logs are cleared after the level starts, so that only what the ending reports is counted.
 */
#include "level/HoodScript.h"

#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "level/bubbleEffect.h"

namespace bl::test {
namespace {

TEST(HudClock, TextsAroundTheMinute) {
    struct Case {
        float seconds;
        const char* text;
    };
    // From 60 s up the text is minutes and seconds (754 = 12 x 60 + 34), below that padded
    // seconds. Fractions are dropped, not rounded, so 59.99 stays at 59, and negative times show
    // as 00.
    const Case cases[] = {
        {720.0f, " 12:00"}, {718.5f, " 11:58"}, {754.0f, " 12:34"}, {600.0f, " 10:00"}, {150.0f, " 2:30"},
        {125.3f, " 2:05"},  {61.0f, " 1:01"},   {60.5f, " 1:00"},   {60.0f, " 1:00"},   {59.99f, " 59 Sec"},
        {59.5f, " 59 Sec"}, {45.2f, " 45 Sec"}, {9.0f, " 09 Sec"},  {0.4f, " 00 Sec"},  {-0.5f, " 00 Sec"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(HoodScript::clockText(TimeSpan::fromSeconds(c.seconds)), c.text);
    }
}

TEST(HudClock, StandardTimeSpanForm) {
    // The fraction has seven digits and disappears altogether when it is zero.
    EXPECT_EQ(TimeSpan::fromSeconds(125.3).toString(), "00:02:05.3000000");
    EXPECT_EQ(TimeSpan::fromSeconds(60).toString(), "00:01:00");
    EXPECT_EQ(TimeSpan::fromSeconds(-1.5).toString(), "-00:00:01.5000000");
    EXPECT_EQ(TimeSpan::fromSeconds(0.0004).toString(), "00:00:00"); // nearest millisecond
}

TEST(HudClock, TruncatesTowardZero) {
    EXPECT_EQ(HoodScript::truncateSeconds(42.7f), 42);
    // Rounding down would give -1 here; truncation gives 0.
    EXPECT_EQ(HoodScript::truncateSeconds(-0.9f), 0);
    EXPECT_EQ(HoodScript::truncateSeconds(-1.2f), -1);
}

class Hud : public LevelFixture {};

TEST_F(Hud, ClockStartsAtTheLevelsTimeAndEarningIsZero) {
    prefs::setInt(keys::Earning, 900); // left over from an earlier level
    startLevel(4, 2);
    EXPECT_EQ(prefs::getInt(keys::Earning), 0);
    ASSERT_GE(hood().missionTimes.size(), 4u);
    // Level 4 reads entry 3 of the mission times, and one frame has already been taken off when
    // the level is handed over.
    EXPECT_NEAR(hood().mytime, float(hood().missionTimes[3]) - 1.0f / 60, 1e-3);
    EXPECT_EQ(hood().passengerEarning->text, "0");
}

TEST_F(Hud, RedWarningsAtElevenSeconds) {
    startLevel(1, 1);
    world->clock().timeScale = 0; // the clocks stand still at exactly 11 s
    hood().mytime = 11.0f;
    // The passenger clock counts only while a passenger is on board, which this flag says.
    hood().picDone = true;
    hood().passengerTime = 11.0f;
    frame();
    // The level clock's warning includes 11 s itself, unlike the passenger's below.
    EXPECT_EQ(hood().timeText->color, (Color{1, 0, 0, 1}));
    EXPECT_TRUE(hood().timeWarning->object().activeSelf());
    EXPECT_TRUE(hood().timeText->object().getComponent<bubbleEffect>()->enabled());
    // The passenger warning needs strictly less than 11 s.
    EXPECT_EQ(hood().passengerDropTime->color, (Color{1, 1, 1, 1}));
    EXPECT_FALSE(hood().passengerDropTime->object().getComponent<bubbleEffect>()->enabled());
    EXPECT_EQ(hood().passengerDropTime->text, "11 sec to Drop");
}

// Records the written keys in order. The callback is a plain function, so the log reaches it
// through the untyped pointer, and each key is copied into a string of its own.
struct WriteLog {
    std::vector<std::string> keys;
    static void record(std::string_view key, void* self) { static_cast<WriteLog*>(self)->keys.emplace_back(key); }
};

TEST_F(Hud, TimeUpWritesTheOutcomeInOrderThenLoadsTheResults) {
    startLevel(2, 1);
    events.clear();
    WriteLog log;
    prefs::setWriteObserver(&WriteLog::record, &log);
    hood().mytime = 0.01f;
    frame(); // the clock runs out in this frame; the load happens at its end
    // The four in their order, then what the result owes, all in one commit.
    EXPECT_EQ(log.keys, (std::vector<std::string>{"Earning", "Time", "TimeForStar", "GameOver", "OwedPay",
                                                  "OwedUnlock"}));
    EXPECT_EQ(prefs::getInt(keys::OwedPay), prefs::getInt(keys::Time));
    EXPECT_EQ(prefs::getString(keys::GameOver), "TimeUp");
    EXPECT_EQ(prefs::getInt(keys::Earning), 0);
    int t = prefs::getInt(keys::Time);
    // The time result is checked against a half-open range, 150 up to but not including 250, not
    // one exact value.
    EXPECT_GE(t, 150);
    EXPECT_LT(t, 250);
    EXPECT_LE(prefs::getInt(keys::TimeForStar), 0);
    EXPECT_TRUE(events.events().empty()); // a time-up reports nothing
    EXPECT_EQ(world->scenes().activeSceneName(), "Game Over"); // synchronous
}

TEST_F(Hud, CrashWritesTheOutcomeAndReportsTheFailure) {
    startLevel(3, 1);
    events.clear();
    hood().GameOverFun();
    frame();
    EXPECT_EQ(prefs::getString(keys::GameOver), "Crash");
    EXPECT_EQ(prefs::getInt(keys::Earning), 0);
    auto ev = events.events();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].status, ProgressionStatus::Fail);
    // The level number closes the event name, here and in the completion event.
    EXPECT_EQ(ev[0].progression01, "Mode1_Env1_Mission_Fail3");
    EXPECT_EQ(ev[0].score, prefs::getInt(keys::Time));
    EXPECT_EQ(world->scenes().activeSceneName(), "Game Over");
}

TEST_F(Hud, CompletionIsLoadedAsynchronously) {
    startLevel(5, 1);
    events.clear();
    // Completion needs two frames, unlike a time-up: the first writes the outcome and holds the
    // HUD, the second brings in the results scene.
    hood().endPosition = true;
    frame();
    EXPECT_EQ(prefs::getString(keys::GameOver), "LevelComplete");
    EXPECT_EQ(prefs::getInt(keys::Earning), hood().hte[4]);
    int t = prefs::getInt(keys::Time);
    EXPECT_GE(t, 250);
    EXPECT_LT(t, 500);
    EXPECT_GT(prefs::getInt(keys::TimeForStar), 0);
    // The level keeps running one more frame while the results are made ready.
    EXPECT_EQ(world->scenes().activeSceneName(), "Game Play");
    EXPECT_TRUE(hood().isPause);
    frame();
    EXPECT_EQ(world->scenes().activeSceneName(), "Game Over");
    auto ev = events.events();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].progression01, "Mission_Complete5");
}

TEST_F(Hud, HeldHudStopsBothClocksAndNoOutcome) {
    startLevel(1, 1);
    hood().isPause = true;
    hood().picDone = true;
    hood().passengerTime = 50;
    float clock = hood().mytime;
    hood().mytime = clock;
    // Ten seconds of frames, after which both clocks must be exactly equal to their old values,
    // not just close.
    frame(600);
    EXPECT_EQ(hood().mytime, clock);
    EXPECT_EQ(hood().passengerTime, 50);
    hood().mytime = -5; // even an expired clock ends nothing while held
    frame();
    EXPECT_EQ(world->scenes().activeSceneName(), "Game Play");
}

TEST_F(Hud, MissedPassengerMovesThePickUpAndSaysSo) {
    startLevel(6, 1);
    hood().picDone = true;
    hood().passengerTime = 0.01f;
    frame();
    EXPECT_FALSE(hood().picDone);
    EXPECT_EQ(hood().passengerDropTime->text, "00:00 sec");
    EXPECT_EQ(hood().passengerDropTime->color, (Color{1, 1, 1, 1}));
    // The frame has chosen a new parking point, so the index is read only now; its child 0, the
    // pick-up, must be lit.
    SceneObject* point = manager().parkingPoints[size_t(manager().tempNum)].get();
    ASSERT_NE(point, nullptr);
    EXPECT_TRUE(point->activeSelf());
    EXPECT_TRUE(point->transform.child(0)->object().activeSelf());
    EXPECT_TRUE(hood().isInvoking("Goaway1"));
    // 125 frames are about 2.08 s, just past the two-second delay, so the call pending above must
    // have run.
    frame(125); // the lost panel slides away again after 2 s
    EXPECT_FALSE(hood().isInvoking("Goaway1"));
    EXPECT_EQ(world->scenes().activeSceneName(), "Game Play"); // the level goes on
}

} // namespace
} // namespace bl::test
