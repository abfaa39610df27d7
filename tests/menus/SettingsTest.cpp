// The settings panel of the real "Vehicle Selection" scene, pressed through its
// widgets: first-run defaults, arrows and their ends, preview, save and cancel,
// the shadow switch, hold-to-step sensitivity and the volume sliders. Then the
// real level: the sun's shadows by the stored graphics level, the saved steering
// style and sensitivity driving the bus, and the music that follows the player.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "level/LevelFixture.h"
#include "menus/AudioController.h"
#include "menus/CheckQualitySettingsOnGamePlay.h"
#include "menus/GameSettingsManager.h"
#include "platform/audio/Audio.h"
#include "platform/input/Input.h"
#include "platform/prefs/DiskFaults.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/Light.h"
#include "platform/render/Quality.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiRenderer.h"
#include "platform/vehicle/BusController.h"
#include "platform/vehicle/VehicleInput.h"
#include "results/MenuSceneFixture.h"
#include "support/Process.h"

namespace bl::test {
namespace {

// Tests change settings by turning widget paths into screen pixels, sending pointer events there
// and running a frame. They then compare the places where a setting shows up: the widgets, the
// process-wide engine state and the stored preferences. In the menu scene an edit normally reaches
// widgets and engine at once and the preferences only on Save, while Cancel brings the stored
// values back. The level tests go the other way: they put a value into the preferences or the
// engine and measure what the running level makes of it. The prefix ends in a slash because widget
// names are appended to it directly.
const std::string kW = "Settings Panel/Backdrop/Window/";

// The engine settings the panel changes are process-wide: every test starts and
// ends with them at the game's defaults.
void restoreEngine() {
    Quality::setLevel(Quality::MEDIUM);
    Quality::setShadows(true);
    VehicleInput::reset();
    AudioController::setMusicVolume(1);
}

class SettingsTest : public MenuSceneFixture {
protected:
    void SetUp() override {
        MenuSceneFixture::SetUp();
        // The same 1280 by 720 is written out in rectOf and pointAt; change one alone and the
        // computed points miss their widgets.
        UiInput::setScreenSize(1280, 720);
        restoreEngine();
        open(scenes::VehicleSelection);
        frame();
        // Registered after the scene has opened and run a frame, so the list holds only keys
        // written from here on. The lambda captures nothing and gets the fixture back through the
        // void pointer; emplace_back makes an owned string out of the view.
        prefs::setWriteObserver(
            [](std::string_view k, void* self) { static_cast<SettingsTest*>(self)->written.emplace_back(k); }, this);
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT can leave a pointer pressed, so input is cancelled
        // before anything else is taken down.
        UiInput::cancelAll();
        restoreEngine();
        MenuSceneFixture::TearDown();
    }

    SceneObject& panel() { return *at("Settings Panel"); }
    void openPanel() {
        panel().setActive(true);
        frame();
    }
    // Hiding gets a frame of its own before the panel is shown again. Tests use this to make the
    // panel read preferences they have changed directly.
    void reopenPanel() {
        panel().setActive(false);
        frame();
        openPanel();
    }
    GameSettingsManager& gsm() { return *panel().getComponent<GameSettingsManager>(); }

    // Where a widget is on the window, in UiInput's pixels (y down).
    UiRect rectOf(const std::string& path) {
        SceneObject* o = at(kW + path);
        // Searches the nodes collected for the screen, not the scene tree, so a widget that exists
        // but is not laid out there fails the test. The caller then gets an empty rectangle and
        // carries on.
        for (const ui::UiNode& n : ui::collect(*world, 1280, 720))
            if (n.object == o) return n.rect;
        ADD_FAILURE() << path << " is not on screen";
        return {};
    }
    // fx runs from 0 at the left edge to 1 at the right, and the height is always the middle. With
    // a left edge at 100 and a width of 400, 0.25 gives x = 200; fractions of a pixel are cut off.
    void pointAt(const std::string& path, float fx, int& x, int& y) {
        UiRect r = rectOf(path);
        x = int(r.min.x + fx * r.size().x);
        // The rectangle's y runs opposite to the pointer's, hence the flip: a centre at 500
        // becomes pointer y 220.
        y = 720 - int(r.center().y);
    }
    // Finds the widget afresh on each call, then sends down and up at one point before a single
    // frame runs. For Save it also expects success and reopens the panel, so whatever a test reads
    // afterwards comes from a newly opened panel.
    void tap(const std::string& path) {
        int x, y;
        pointAt(path, 0.5f, x, y);
        UiInput::pointerDown(x, y);
        UiInput::pointerUp(x, y);
        frame();
        // SAVE closes the panel; the player opens it again to go on.
        if (path == "Save") {
            EXPECT_FALSE(panel().activeInHierarchy()) << "saving closes the panel";
            // With no toast showing, the fallback has an empty text and the comparison fails,
            // instead of an empty optional being read.
            EXPECT_EQ(Toast::current().value_or(Toast::State{}).text, "Settings saved");
            openPanel();
        }
    }
    // Leaves the pointer down and runs no frame, so the caller decides how long the hold lasts.
    // The point is remembered for release, which lifts the pointer there without looking the
    // widget up again.
    void press(const std::string& path) {
        pointAt(path, 0.5f, px_, py_);
        UiInput::pointerDown(px_, py_);
    }
    void release() { UiInput::pointerUp(px_, py_); }
    // Drags a slider's handle to a fraction of its track.
    void drag(const std::string& path, float to) {
        // The press lands in the middle of the widget, wherever the handle is; the move to the
        // second point sets the final value. Whole pixels make that value approximate, which is
        // why callers allow 0.01.
        int x, y, x2, y2;
        pointAt(path, 0.5f, x, y);
        pointAt(path, to, x2, y2);
        UiInput::pointerDown(x, y);
        UiInput::pointerMove(x2, y2);
        UiInput::pointerUp(x2, y2);
        frame();
    }

    // True only when the component is enabled and interactable. The two flags must agree, so a
    // button with just one of them switched off is reported as a failure.
    bool usable(const std::string& path) {
        Button* b = at(kW + path)->getComponent<Button>();
        EXPECT_NE(b, nullptr) << path;
        EXPECT_EQ(b->enabled(), b->interactable) << path << ": switched on and off as one";
        return b && b->enabled() && b->interactable;
    }
    Slider& slider(const std::string& name) { return *at(kW + name)->getComponent<Slider>(); }
    std::string graphics() { return textAt(kW + "Graphics Value/Label"); }
    std::string steering() { return textAt(kW + "Steering Value/Label"); }
    // The order buttons, wheel, tilt matches the stored control numbers 0, 1 and 2, so a stored
    // number can serve as an index into this list.
    std::vector<bool> icons() {
        return {shown(kW + "Icon Buttons"), shown(kW + "Icon Wheel"), shown(kW + "Icon Tilt")};
    }
    bool shadowShownOn() {
        bool on = shown(kW + "Shadow On"), off = shown(kW + "Shadow Off");
        EXPECT_NE(on, off) << "exactly one face of the shadow switch";
        return on;
    }

    // Keys in the order they were written, repeats included; a test clears the list to watch a
    // later stretch.
    std::vector<std::string> written;
    int px_ = 0, py_ = 0;
};

// Compares what two decimals would show: 0.4f is not exactly 0.4, yet it prints as 0.40.
std::string twoDecimals(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", double(v));
    return buf;
}

TEST_F(SettingsTest, AFreshDeviceShowsAndStoresTheFirstRunDefaults) {
    // Start from engine states the panel must change.
    Quality::setShadows(false);
    VehicleInput::setGlobalMode(InputMode::Tilt);
    openPanel();

    // The whole list is compared, so an extra write or another order fails too. Graphics and
    // steering are not among the keys: they stay unstored and show their first choices.
    EXPECT_EQ(written, (std::vector<std::string>{"Shadow", "Sensitivity", "ClickSound", "GameSound", "FirstRunSet"}));
    EXPECT_FALSE(prefs::hasKey(keys::Graphics));
    EXPECT_FALSE(prefs::hasKey(keys::Controls));
    EXPECT_EQ(prefs::getInt(keys::Shadow), 1);
    EXPECT_FLOAT_EQ(prefs::getFloat(keys::Sensitivity), 0.4f);

    EXPECT_EQ(graphics(), "LOW");
    EXPECT_EQ(steering(), "BUTTON");
    EXPECT_TRUE(shadowShownOn());
    EXPECT_EQ(twoDecimals(slider("Sensitivity").value), "0.40");
    EXPECT_EQ(slider("Sound").value, 1.0f);
    EXPECT_EQ(slider("Music").value, 1.0f);
    EXPECT_EQ(icons(), (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(usable("Graphics Left"));
    EXPECT_TRUE(usable("Graphics Right"));
    EXPECT_FALSE(usable("Steering Left"));
    EXPECT_TRUE(usable("Steering Right"));

    // The fixture left the level at MEDIUM, shadows were switched off and the mode set to tilt, so
    // these values can only hold if opening the panel applied them.
    EXPECT_EQ(Quality::level(), Quality::LOW);
    EXPECT_TRUE(Quality::shadows());
    EXPECT_EQ(VehicleInput::globalMode(), InputMode::TouchButtons);
    EXPECT_FLOAT_EQ(VehicleInput::sensitivity(), 0.4f);

    // Later openings show what is stored and write only the marker.
    prefs::setFloat(keys::Sensitivity, 0.7f);
    prefs::setFloat(keys::ClickSound, 0.25f);
    // The two direct writes above pass through the observer as well; without clearing, they would
    // count as the panel's own.
    written.clear();
    reopenPanel();
    EXPECT_FLOAT_EQ(slider("Sensitivity").value, 0.7f);
    EXPECT_FLOAT_EQ(slider("Sound").value, 0.25f);
    EXPECT_FLOAT_EQ(panel().getComponent<AudioSource>()->volume, 0.25f) << "the panel's effects source";
    EXPECT_EQ(written, (std::vector<std::string>{"FirstRunSet"}));
}

TEST_F(SettingsTest, StoredChoicesSetTextsArrowsIconsAndTheEngine) {
    struct Case {
        int stored;
        const char* gfx;
        const char* crt;
        bool left, right;
        InputMode mode;
    };
    // One number is stored under both keys. For 1 the row expects MEDIUM and STEERING, both arrows
    // usable since there is a choice on either side, the wheel icon and wheel mode; at 0 and 2 the
    // arrow pointing past the end is off.
    const Case cases[] = {
        {0, "LOW", "BUTTON", false, true, InputMode::TouchButtons},
        {1, "MEDIUM", "STEERING", true, true, InputMode::SteeringWheel},
        {2, "HIGH", "TILT", true, false, InputMode::Tilt},
    };
    // Uses up the first-run opening, so the loop checks only later ones.
    openPanel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        prefs::setInt(keys::Graphics, c.stored);
        prefs::setInt(keys::Controls, c.stored);
        reopenPanel();
        EXPECT_EQ(graphics(), c.gfx);
        EXPECT_EQ(steering(), c.crt);
        EXPECT_EQ(usable("Graphics Left"), c.left);
        EXPECT_EQ(usable("Graphics Right"), c.right);
        EXPECT_EQ(usable("Steering Left"), c.left);
        EXPECT_EQ(usable("Steering Right"), c.right);
        std::vector<bool> want(3, false);
        want[size_t(c.stored)] = true;
        EXPECT_EQ(icons(), want);
        EXPECT_EQ(Quality::level(), c.stored);
        EXPECT_EQ(VehicleInput::globalMode(), c.mode);
    }
}

TEST_F(SettingsTest, MediumThenRightPreviewsHighAndCancelGoesBack) {
    prefs::setInt(keys::Graphics, 1);
    openPanel();
    ASSERT_EQ(Quality::level(), Quality::MEDIUM);
    tap("Graphics Right");
    EXPECT_EQ(graphics(), "HIGH");
    EXPECT_EQ(Quality::level(), Quality::HIGH) << "at once, before saving";
    EXPECT_FALSE(usable("Graphics Right"));
    EXPECT_TRUE(usable("Graphics Left"));
    // The level is already the last one, so this press checks that HIGH neither wraps round nor
    // runs past the end.
    tap("Graphics Right");
    EXPECT_EQ(graphics(), "HIGH") << "the disabled arrow does nothing";
    EXPECT_EQ(prefs::getInt(keys::Graphics), 1) << "nothing stored yet";

    // Cancel resets the values but leaves the panel on screen; the Save below is pressed without
    // reopening it.
    tap("Cancel");
    EXPECT_EQ(graphics(), "MEDIUM");
    EXPECT_EQ(Quality::level(), Quality::MEDIUM);
    EXPECT_TRUE(usable("Graphics Right"));
    // Saving now stores what the panel shows, not the cancelled preview.
    tap("Save");
    EXPECT_EQ(prefs::getInt(keys::Graphics), 1);

    tap("Graphics Left");
    tap("Save");
    EXPECT_EQ(prefs::getInt(keys::Graphics), 0);
    EXPECT_EQ(graphics(), "LOW");
    EXPECT_EQ(Quality::level(), Quality::LOW);
    EXPECT_FALSE(usable("Graphics Left"));
}

// 7 and -1 match no choice, so the texts stay as the scene has them and both graphics arrows stay
// usable. The engine is treated differently for each: graphics 7 ends at HIGH, while controls -1
// leaves the mode as it was.
TEST_F(SettingsTest, StoredNumbersOutsideTheChoicesLeaveTheWidgetsAlone) {
    prefs::setInt(keys::Graphics, 7);
    prefs::setInt(keys::Controls, -1);
    // A mode other than buttons is set first, so that an untouched mode can be told from a fall
    // back to the first choice.
    VehicleInput::setGlobalMode(InputMode::SteeringWheel);
    openPanel();
    EXPECT_EQ(graphics(), "LOW") << "as the scene has it";
    EXPECT_EQ(steering(), "BUTTON");
    EXPECT_TRUE(usable("Graphics Left"));
    EXPECT_TRUE(usable("Graphics Right"));
    EXPECT_EQ(Quality::level(), Quality::HIGH) << "the engine takes the nearest level it has";
    EXPECT_EQ(VehicleInput::globalMode(), InputMode::SteeringWheel);
}

TEST_F(SettingsTest, TiltSavedSteersFromTheGyroscope) {
    openPanel();
    tap("Steering Right");
    EXPECT_EQ(steering(), "STEERING");
    EXPECT_EQ(VehicleInput::globalMode(), InputMode::SteeringWheel) << "at once";
    tap("Steering Right");
    EXPECT_EQ(steering(), "TILT");
    EXPECT_EQ(icons(), (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(usable("Steering Right"));
    // Two steps have moved the choice from 0 to 2 and the engine has followed each one, but the
    // key does not exist until Save.
    EXPECT_FALSE(prefs::hasKey(keys::Controls));
    tap("Save");
    EXPECT_EQ(prefs::getInt(keys::Controls), 2);
    EXPECT_EQ(VehicleInput::globalMode(), InputMode::Tilt);

    // The next start of the game steers the same way without opening the panel.
    VehicleInput::reset();
    // The reset has dropped the mode held in memory, so tilt can come back only from the stored 2.
    GameSettingsManager::applyStoredSettings();
    EXPECT_EQ(VehicleInput::globalMode(), InputMode::Tilt);
}

// A save the disk refuses is not reported as saved; the choice still holds for the run and the
// panel's values go to disk together once saving works.
TEST_F(SettingsTest, ASaveTheDiskRefusesIsNotReportedAsSaved) {
    const std::string dir = makeTempDir("settings-full");
    // A store backed by a real file takes the place of the fixture's store, so that the test can
    // reopen the file and see what reached the disk. The panel opens before the disk is made full,
    // which lets the first-run shadow value of 1 get there.
    auto fileStore = PrefsStore::open(dir + "/prefs.sqlite");
    prefs::install(fileStore.get());
    openPanel();
    diskfaults::setDiskFull(true);
    tap("Shadow On");
    // Save is pressed by hand because tap expects the success message.
    pointAt("Save", 0.5f, px_, py_);
    UiInput::pointerDown(px_, py_);
    UiInput::pointerUp(px_, py_);
    frame();
    diskfaults::setDiskFull(false);
    EXPECT_EQ(Toast::current().value_or(Toast::State{}).text, "Progress can't be saved right now");
    EXPECT_EQ(prefs::getInt(keys::Shadow), 0) << "the choice holds for this run";
    // A second store opened on the same file reads the disk, while the installed one above already
    // answers 0 from the refused save.
    EXPECT_EQ(PrefsStore::open(dir + "/prefs.sqlite")->getInt(keys::Shadow), 1);
    // The key itself does not matter: any successful write must carry the held-back shadow value
    // with it.
    prefs::setInt(keys::hand, 1); // the next save that works
    EXPECT_EQ(PrefsStore::open(dir + "/prefs.sqlite")->getInt(keys::Shadow), 0);
    // The file store belongs to this test and is gone when it returns, so the fixture's store must
    // be installed again first.
    prefs::install(store.get());
}

TEST_F(SettingsTest, TheShadowSwitchPreviewsSavesAndCancels) {
    openPanel();
    tap("Shadow On"); // the ON face turns them off
    EXPECT_FALSE(Quality::shadows());
    EXPECT_FALSE(shadowShownOn());
    EXPECT_EQ(prefs::getInt(keys::Shadow), 1) << "a preview";
    tap("Save");
    EXPECT_EQ(prefs::getInt(keys::Shadow), 0);
    EXPECT_FALSE(Quality::shadows());

    // The panel was reopened with shadows stored as off, so the OFF face is the one showing, and
    // pressing it turns them on.
    tap("Shadow Off");
    EXPECT_TRUE(Quality::shadows());
    tap("Cancel");
    EXPECT_FALSE(Quality::shadows());
    EXPECT_FALSE(shadowShownOn());
    // Had Cancel reset only the picture and not the pending value, this Save would store 1.
    tap("Save");
    EXPECT_EQ(prefs::getInt(keys::Shadow), 0) << "the cancelled switch is not saved";

    tap("Shadow Off");
    tap("Save");
    EXPECT_EQ(prefs::getInt(keys::Shadow), 1);
    EXPECT_TRUE(Quality::shadows());
    reopenPanel();
    EXPECT_TRUE(shadowShownOn());
}

TEST_F(SettingsTest, HoldingPlusAndMinusStepsTheSensitivityEveryFrame) {
    openPanel();
    press("Steer Plus");
    // The + switches itself off at the top, which ends the wait: (1.0 - 0.4) / 0.003 is 200
    // frames. The limit of 400 keeps a button that never stops from hanging the test.
    int frames = framesUntil([&] { return !usable("Steer Plus"); }, 400);
    EXPECT_NEAR(frames, 200, 2) << "0.003 a frame from 0.4";
    EXPECT_EQ(slider("Sensitivity").value, 1.0f);
    EXPECT_EQ(gsm().saveValueSteer, 1.0f);
    EXPECT_EQ(VehicleInput::sensitivity(), 1.0f) << "the bus feels it at once";
    EXPECT_TRUE(gsm().isRightSteer);
    release();
    EXPECT_FALSE(gsm().isRightSteer) << "released even though the button is disabled";
    EXPECT_TRUE(usable("Steer Minus"));
    // The disabled + does not start stepping again.
    press("Steer Plus");
    frame(5);
    release();
    EXPECT_FALSE(gsm().isRightSteer);
    // The value has reached 1.0 on the slider and in the engine while the stored one is still the
    // first-run 0.4.
    EXPECT_EQ(prefs::getFloat(keys::Sensitivity), 0.4f) << "not saved yet";

    press("Steer Minus");
    // From 1.0 down to 0.1 at 0.003 a frame is 300 frames.
    frames = framesUntil([&] { return !usable("Steer Minus"); }, 500);
    release();
    EXPECT_NEAR(frames, 300, 2);
    float v = slider("Sensitivity").value;
    // The lower end is not cut to an exact value as the upper one is. Stepping stops at the first
    // value at or below 0.1, so the result lies less than one step under it, above 0.097.
    EXPECT_LE(v, 0.1f);
    EXPECT_GT(v, 0.1f - 0.003f);
    EXPECT_TRUE(usable("Steer Plus"));
    frame(10);
    EXPECT_EQ(slider("Sensitivity").value, v) << "nothing moves once released";

    tap("Save");
    EXPECT_FLOAT_EQ(prefs::getFloat(keys::Sensitivity), v);
    tap("Steer Plus");
    tap("Cancel");
    EXPECT_FLOAT_EQ(slider("Sensitivity").value, v);
    EXPECT_FLOAT_EQ(VehicleInput::sensitivity(), v);
}

TEST_F(SettingsTest, VolumeSlidersDriveTheirSourcesAndTheMusic) {
    openPanel();
    drag("Sound", 0.25f);
    drag("Music", 0.5f);
    EXPECT_NEAR(gsm().soundsValue, 0.25f, 0.01f);
    EXPECT_NEAR(panel().getComponent<AudioSource>()->volume, 0.25f, 0.01f);
    EXPECT_NEAR(AudioController::musicVolume(), 0.5f, 0.01f);
    tap("Cancel");
    EXPECT_EQ(slider("Sound").value, 1.0f);
    EXPECT_EQ(AudioController::musicVolume(), 1.0f);

    // Cancel put both sliders back to 1, so the drags are repeated to have something to save.
    drag("Sound", 0.25f);
    drag("Music", 0.5f);
    tap("Save");
    // The key names do not follow the slider names: ClickSound holds the Sound slider and
    // GameSound the Music slider.
    EXPECT_NEAR(prefs::getFloat(keys::ClickSound), 0.25f, 0.01f);
    EXPECT_NEAR(prefs::getFloat(keys::GameSound), 0.5f, 0.01f);
    EXPECT_NEAR(slider("Music").value, 0.5f, 0.01f);
}

TEST_F(SettingsTest, TheCloseButtonHidesThePanel) {
    openPanel();
    tap("Close");
    EXPECT_FALSE(panel().activeSelf());
}

TEST_F(SettingsTest, TheSplashMakesTheMusicThatFollowsThePlayer) {
    open(scenes::Splash);
    // Waits for the splash to move on by itself, for at most 600 frames; the check after it stops
    // the test if that was not enough.
    framesUntil([&] { return scene() == scenes::VehicleSelection; }, 600);
    ASSERT_EQ(scene(), scenes::VehicleSelection);
    frame();
    // This pointer and the source taken from it are used after later scene loads, which works only
    // because the object survives them.
    AudioController* music = world->findObjectOfType<AudioController>();
    ASSERT_NE(music, nullptr);
    AudioSource* source = music->object().getComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->clip.name, "music");
    EXPECT_TRUE(source->loop);
    EXPECT_EQ(source->volume, 1.0f);

    open(scenes::GamePlay);
    frame();
    EXPECT_EQ(world->findObjectOfType<AudioController>(), music) << "the same object, kept across loads";
    // Two volumes are kept apart: the scene sets the source, 0.1 in the level and 1 in the menus,
    // and the player sets the music bus. Moving the player's volume to 0.5 must therefore leave
    // the source at 0.1.
    EXPECT_FLOAT_EQ(source->volume, 0.1f);
    AudioController::setMusicVolume(0.5f);
    frame();
    EXPECT_FLOAT_EQ(source->volume, 0.1f);
    EXPECT_FLOAT_EQ(Audio::busVolume(AudioBus::Music), 0.5f) << "the player's music volume is the music bus's";
    AudioController::setMusicVolume(1);
    open(scenes::LevelSelection);
    frame();
    EXPECT_EQ(source->volume, 1.0f);
}

// ---------------------------------------------------------------- in the level

class SettingsInLevel : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        restoreEngine();
    }
    void TearDown() override {
        // A test may stop while a steering key is still held; the reset keeps it from reaching the
        // next test.
        Input::reset();
        restoreEngine();
        LevelFixture::TearDown();
    }
    // Looked up on every call, because tests start several levels and a kept reference would point
    // into an earlier one.
    BusController& bus() { return *manager().Vehicle->getComponent<BusController>(); }
};

TEST_F(SettingsInLevel, TheSunsShadowsFollowTheStoredGraphicsLevel) {
    struct Case {
        int graphics;
        Light::ShadowType want;
    };
    // The order is not a scale: the middle level has no sun shadows, while both the lowest and the
    // highest have soft ones.
    const Case cases[] = {
        {0, Light::ShadowType::Soft}, {1, Light::ShadowType::None}, {2, Light::ShadowType::Soft}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.graphics);
        // Stored before the level starts, so that the level finds it while loading.
        prefs::setInt(keys::Graphics, c.graphics);
        startLevel(2, 1);
        ASSERT_NE(CheckQualitySettingsOnGamePlay::instance.get(), nullptr);
        Light* sun = CheckQualitySettingsOnGamePlay::instance->directionalLight.get();
        ASSERT_NE(sun, nullptr);
        EXPECT_EQ(sun->object().name, "Sun");
        EXPECT_EQ(sun->shadowType(), c.want);
        EXPECT_TRUE(CheckQualitySettingsOnGamePlay::instance->soundSource->activeSelf());
    }
}

TEST_F(SettingsInLevel, TheSavedSteeringStyleDrivesTheBus) {
    struct Case {
        int controls;
        bool tiltSteers;
    };
    for (const Case c : {Case{2, true}, Case{0, false}, Case{1, false}}) {
        SCOPED_TRACE(c.controls);
        // Clears the mode left by the previous case, so each result comes from the number stored
        // next.
        restoreEngine();
        prefs::setInt(keys::Controls, c.controls);
        GameSettingsManager::applyStoredSettings();
        startLevel(2, 3);
        frame(60);
        // The same full tilt is given in every case, after 60 frames for the bus to settle. Only
        // tilt mode may turn it into an angle, over 10 degrees within 30 frames; the others stay
        // within half a degree of straight.
        VehicleInput::setTilt(1);
        frame(30);
        if (c.tiltSteers) EXPECT_GT(bus().currentSteerAngle(), 10.0f);
        else EXPECT_NEAR(bus().currentSteerAngle(), 0.0f, 0.5f);
        VehicleInput::setTilt(0);
    }
}

TEST_F(SettingsInLevel, SensitivitySetsHowQuicklyTheWheelsAnswer) {
    // Degrees the front wheels turn in 6 frames of a held steering key.
    auto turn = [&](float sensitivity, bool autopilot) {
        restoreEngine();
        startLevel(2, 3);
        frame(30);
        VehicleInput::setSensitivity(sensitivity);
        bus().setAutopilot(autopilot);
        if (autopilot) bus().setInput(0, 0, 1);
        else Input::pressKey("right");
        // Only the change counts, so an angle already there after the first 30 frames does not
        // distort the result.
        float before = bus().currentSteerAngle();
        frame(6);
        Input::releaseKey("right");
        return bus().currentSteerAngle() - before;
    };
    const float standard = turn(VehicleInput::kDefaultSensitivity, false);
    // Guards the divisions below: a bus that hardly turned would make the ratios meaningless.
    ASSERT_GT(standard, 1.0f);
    // Full sensitivity doubles the default turning speed and zero halves it: if the default turned
    // 6 degrees, these would be 12 and 3. Zero still steers.
    EXPECT_NEAR(turn(1.0f, false) / standard, 2.0f, 0.05f);
    EXPECT_NEAR(turn(0.0f, false) / standard, 0.5f, 0.05f);
    // The autopilot steers the same whatever the setting.
    const float pilot = turn(VehicleInput::kDefaultSensitivity, true);
    EXPECT_FLOAT_EQ(turn(1.0f, true), pilot);
    EXPECT_FLOAT_EQ(turn(0.0f, true), pilot);
}

TEST_F(SettingsInLevel, TheMusicPlaysOnceAndQuietlyInTheLevel) {
    // The level is started without the splash that normally makes the music, so the test creates
    // that object itself.
    SceneObject* o = world->scenes().instantiate("AudioController");
    ASSERT_NE(o, nullptr) << world->scenes().lastError();
    frame(); // its first frame, where it keeps itself across loads
    startLevel(2, 1);
    frame();
    AudioController* controller = world->findObjectOfType<AudioController>();
    ASSERT_NE(controller, nullptr) << "it kept itself across the level's load";
    int music = 0;
    // Walks every root and its children, inactive ones included, so a silent second copy would be
    // counted too. The comparison adds 1 for a match and 0 otherwise.
    for (SceneObject* r : world->rootObjects())
        for (AudioSource* s : r->getComponentsInChildren<AudioSource>(true)) music += s->clip.name == "music";
    EXPECT_EQ(music, 1) << "the level adds no music of its own";
    EXPECT_FLOAT_EQ(controller->object().getComponent<AudioSource>()->volume, 0.1f);
    // Leaving the level must lift the quiet volume again, on the same object that was found before
    // this load.
    ASSERT_TRUE(world->scenes().loadNow("Game Over")) << world->scenes().lastError();
    frame();
    EXPECT_EQ(controller->object().getComponent<AudioSource>()->volume, 1.0f);
}

} // namespace
} // namespace bl::test
