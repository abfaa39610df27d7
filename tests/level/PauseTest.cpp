// The pause menu, the exit dialog and the in-level commands of the HUD.
#include "LevelFixture.h"
#include "platform/audio/Audio.h"
#include "platform/time/Time.h"

namespace bl::test {
namespace {

// Each test begins ten frames into level 3 with vehicle 2, so the HUD is already running when a
// command is called.
class PauseTest : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        startLevel(3, 2);
        frame(10);
    }
    // Counts what has been recorded since the last events.clear(). The type check keeps another
    // kind of event with the same id out of the count.
    int designEvents(const std::string& id) const {
        int n = 0;
        for (auto& e : events.events())
            if (e.type == AnalyticsEvent::Type::Design && e.eventId == id) ++n;
        return n;
    }
};

TEST_F(PauseTest, PauseInTheLastSecondsFreezesBothClocks) {
    // 8.5 and 4.25 are exact in binary, so the later checks can ask for equality and catch even a
    // tiny drift.
    hood().mytime = 8.5f;
    hood().picDone = true;
    hood().passengerTime = 4.25f;
    hood().pauseFunction();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.001f);
    EXPECT_TRUE(hood().pauseMenu->activeSelf());
    EXPECT_EQ(Audio::volume(), 0);
    EXPECT_EQ(designEvents("GamePaused"), 1);

    // Time is slowed, not stopped: 20 s of frames at scale 0.001 still make 0.02 s of game time. A
    // clock that merely ran slowly would read about 8.48, so equality shows that it is held.
    frame(60 * 20); // far longer than either clock had left
    EXPECT_EQ(hood().mytime, 8.5f);
    EXPECT_EQ(hood().passengerTime, 4.25f);
    EXPECT_EQ(prefs::getString(keys::GameOver), "");

    hood().ResumeFun();
    EXPECT_FALSE(hood().pauseMenu->activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);
    EXPECT_EQ(hood().mytime, 8.5f);
    frame(60);
    EXPECT_NEAR(hood().mytime, 7.5f, 0.05f);
    EXPECT_NEAR(hood().passengerTime, 3.25f, 0.05f);
}

TEST_F(PauseTest, ResumeVolumeFollowsTheSoundSetting) {
    struct Row {
        bool stored;
        int sound;
        float volume;
    };
    // The first row has no stored setting and must sound like a stored 0. Pausing mutes first, so
    // a volume of 1 can only come from the resume.
    for (Row row : {Row{false, 0, 1}, Row{true, 0, 1}, Row{true, 1, 0}, Row{true, 2, 0}}) {
        SCOPED_TRACE(row.sound);
        if (row.stored) prefs::setInt(keys::Sound, row.sound);
        else prefs::deleteKey(keys::Sound);
        hood().pauseFunction();
        hood().ResumeFun();
        EXPECT_EQ(Audio::volume(), row.volume);
    }
}

TEST_F(PauseTest, ResumeKeepsACutSceneHold) {
    // Set before the pause, so the resume must give back this earlier hold instead of clearing it.
    hood().isPause = true; // a boarding sequence holds the HUD
    hood().pauseFunction();
    hood().ResumeFun();
    EXPECT_TRUE(hood().isPause);
}

TEST_F(PauseTest, PlatformPauseOnlyPausesOnce) {
    hood().PauseFromPlatform();
    // If the second call took the first pause for an earlier hold, isPause would stay set after
    // the resume below.
    hood().PauseFromPlatform();
    EXPECT_TRUE(hood().paused());
    EXPECT_EQ(designEvents("GamePaused"), 1);
    hood().ResumeFun();
    EXPECT_FALSE(hood().isPause);
}

// Restart and home leave the level without an outcome and without any cash.
TEST_F(PauseTest, RestartAndHomeWriteNoOutcome) {
    struct Row {
        void (HoodScript::*command)();
        const char* scene;
        const char* event;
    };
    for (Row row : {Row{&HoodScript::RestartFun, "Game Play", "PauseRestart"},
                    Row{&HoodScript::MenuFun, "Vehicle Selection", "PauseHome"}}) {
        SCOPED_TRACE(row.scene);
        // A row that follows one which left the level needs a new level to pause.
        if (world->scenes().activeSceneName() != "Game Play") startLevel(3, 2);
        prefs::setInt(keys::TotalEarning, 1234);
        // Cash not yet banked: paying it out would make the total 1384 instead of 1234.
        prefs::setInt(keys::Earning, 150);
        hood().pauseFunction();
        (hood().*row.command)();
        EXPECT_FLOAT_EQ(Time::timeScale(), 1);
        EXPECT_TRUE(hood().loadingtoVS->activeSelf());
        frame(3);
        EXPECT_EQ(world->scenes().activeSceneName(), row.scene);
        EXPECT_EQ(designEvents(row.event), 1);
        EXPECT_EQ(prefs::getString(keys::GameOver), "");
        EXPECT_EQ(prefs::getInt(keys::TotalEarning), 1234);
        EXPECT_EQ(prefs::getInt(keys::Level), 3);
        EXPECT_EQ(prefs::getInt(keys::Vehicle), 2);
        if (std::string(row.scene) == "Game Play") {
            EXPECT_EQ(prefs::getInt(keys::Earning), 0);
        }
        events.clear();
    }
}

TEST_F(PauseTest, ExitDialogNoClosesItAndYesGoesToLevelSelection) {
    hood().ExitFun();
    EXPECT_TRUE(hood().isExit);
    EXPECT_TRUE(hood().exitpanel->activeSelf());
    hood().No();
    EXPECT_FALSE(hood().isExit);
    EXPECT_FALSE(hood().exitpanel->activeSelf());
    EXPECT_FLOAT_EQ(Time::timeScale(), 1);

    hood().ExitFun();
    hood().Yes();
    frame(3);
    EXPECT_EQ(world->scenes().activeSceneName(), "Level Selection");
    EXPECT_EQ(prefs::getString(keys::GameOver), "");
}

TEST_F(PauseTest, WaitEndsTheLevelAsACrash) {
    hood().Wait();
    frame();
    EXPECT_EQ(prefs::getString(keys::GameOver), "Crash");
}

TEST_F(PauseTest, LevelReloadWaitsTwoGameSeconds) {
    hood().mytime = 100;
    hood().waitforLevelLoad();
    // 115 frames are about 1.92 s, so the old clock reads about 98.1; ten more frames pass the
    // two-second mark.
    frame(60 * 2 - 5);
    EXPECT_LT(hood().mytime, 99); // still the same level
    frame(10);
    EXPECT_EQ(world->scenes().activeSceneName(), "Game Play");
    // The scene name is the same before and after the reload, so only the clock tells them apart.
    EXPECT_GT(hood().mytime, 200); // a fresh clock
}

} // namespace
} // namespace bl::test
