// Game controllers from SDL's events as the window hands them over, the drive
// command a controller makes, tilt on a desktop from the mouse or the right stick,
// and the on-screen steering wheel turned by dragging.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <optional>

#include <glm/trigonometric.hpp>

#include "WorldFixture.h"
#include "platform/input/Controllers.h"
#include "platform/input/Input.h"
#include "platform/render/RenderTypes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SteeringWheel.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiTypes.h"
#include "platform/vehicle/VehicleInput.h"

namespace bl::testing {
namespace {

constexpr float kPi = 3.14159265358979f;

// Values use SDL's signed 16-bit range, -32768 to 32767. The event is zeroed first, so fields not
// set here, such as the timestamp, are 0.
SDL_Event axisEvent(int which, SDL_GameControllerAxis axis, int value) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = which;
    e.caxis.axis = Uint8(axis);
    e.caxis.value = Sint16(value);
    return e;
}
SDL_Event buttonEvent(int which, SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = which;
    e.cbutton.button = Uint8(b);
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
    return e;
}
// For a removal SDL puts the instance id in which, the same id that axis and button events carry,
// so one number names the controller in all three helpers.
SDL_Event removedEvent(int which) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = which;
    return e;
}

// Input and VehicleInput keep their state in statics that outlive a test. It is cleared on the way
// in and again on the way out, so neither an earlier test nor a failed one leaves a key held or a
// mode set for the next.
class InputTest : public ::testing::Test {
protected:
    InputTest() { clear(); }
    ~InputTest() override { clear(); }
    static void clear() {
        Input::reset();
        VehicleInput::reset();
    }
    // Also checks that the event is recognised as a controller's; handleEvent returns false for
    // events of other kinds.
    static void feed(const SDL_Event& e) { EXPECT_TRUE(Controllers::handleEvent(e)); }
};

// ------------------------------------------------------------ controllers

struct AxisCase {
    SDL_GameControllerAxis axis;
    const char* name;
    int raw;
    float want;
};

TEST_F(InputTest, ControllerAxesReadByNameWithADeadZoneAtRest) {
    // What is left of the stick's travel beyond the dead zone is stretched back to 0..1, so the
    // reading starts from 0 at the edge instead of jumping. If the dead zone were 0.2, a raw 16384
    // would be about 0.5 of full travel and read (0.5 - 0.2) / 0.8 = 0.375.
    const float half = (16384.0f / 32767.0f - Input::kStickDeadZone) / (1 - Input::kStickDeadZone);
    // Sticks are rescaled past their dead zone, but triggers are not: half a pull reads 16384 /
    // 32767, about 0.5, and only a small resting value such as 1000 is cut to 0.
    const AxisCase cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, "leftx", 0, 0},
        {SDL_CONTROLLER_AXIS_LEFTX, "leftx", 4000, 0}, // inside the dead zone
        {SDL_CONTROLLER_AXIS_LEFTX, "leftx", 16384, half},
        {SDL_CONTROLLER_AXIS_LEFTX, "leftx", -16384, -half},
        {SDL_CONTROLLER_AXIS_LEFTX, "leftx", 32767, 1},
        {SDL_CONTROLLER_AXIS_LEFTX, "leftx", -32768, -1},
        {SDL_CONTROLLER_AXIS_LEFTY, "lefty", 32767, 1},
        {SDL_CONTROLLER_AXIS_RIGHTX, "rightx", -32768, -1},
        {SDL_CONTROLLER_AXIS_RIGHTY, "righty", 16384, half},
        {SDL_CONTROLLER_AXIS_TRIGGERLEFT, "lefttrigger", 16384, 16384.0f / 32767.0f},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, "righttrigger", 32767, 1},
        {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, "righttrigger", 1000, 0}, // resting pull
    };
    for (const AxisCase& c : cases) {
        // Without this the axis moved by the previous case would still be deflected and fail the
        // check that all the others read 0.
        clear();
        feed(axisEvent(3, c.axis, c.raw));
        EXPECT_NEAR(Input::getAxis(c.name), c.want, 1e-4f) << c.name << " at " << c.raw;
        for (const char* other : {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"})
            if (std::string(other) != c.name) {
                EXPECT_EQ(Input::getAxis(other), 0.0f) << other << " moved with " << c.name;
            }
    }
    // An unknown name reads as a stick at rest, so isAxisName is the call that tells the two
    // apart.
    EXPECT_EQ(Input::getAxis("wheel"), 0.0f);
    EXPECT_FALSE(Input::isAxisName("wheel"));
}

TEST_F(InputTest, ControllerButtonsReadByNameAndBackOrStartIsTheBackKey) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    EXPECT_FALSE(Controllers::handleEvent(key)) << "not a controller's";

    feed(buttonEvent(1, SDL_CONTROLLER_BUTTON_A, true));
    // The down and up edges are worked out per frame, so a press shows in getButtonDown after the
    // next beginFrame and is gone after the one following. The held state needs no frame: the
    // d-pad check at the end reads it straight after the event.
    Input::beginFrame();
    EXPECT_TRUE(Input::getButton("a"));
    EXPECT_TRUE(Input::getButtonDown("a"));
    EXPECT_FALSE(Input::getButton("x"));
    EXPECT_FALSE(Input::getKey("escape")) << "A is no back key";
    Input::beginFrame();
    EXPECT_TRUE(Input::getButton("a"));
    EXPECT_FALSE(Input::getButtonDown("a")) << "down only in the frame it went down";

    for (auto back : {SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_START}) {
        feed(buttonEvent(1, back, true));
        Input::beginFrame();
        EXPECT_TRUE(Input::getKeyDown("escape")) << int(back);
        feed(buttonEvent(1, back, false));
        Input::beginFrame();
        EXPECT_FALSE(Input::getKey("escape"));
        EXPECT_TRUE(Input::getKeyUp("escape"));
    }
    feed(buttonEvent(1, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true));
    EXPECT_TRUE(Input::getButton("dpright"));
    EXPECT_FALSE(Input::getButton("dpleft"));
}

TEST_F(InputTest, ControllersReadAsOneAndUnpluggingOneLetsGoOfWhatItHeld) {
    // The counts are set up directly, without SDL device events, so no real controller is needed.
    Input::controllerAdded(1);
    Input::controllerAdded(2);
    EXPECT_EQ(Input::controllerCount(), 2);
    feed(axisEvent(1, SDL_CONTROLLER_AXIS_LEFTX, 32767));
    feed(axisEvent(2, SDL_CONTROLLER_AXIS_LEFTX, -16384));
    // The larger magnitude wins: 1 from the first controller beats the half deflection to the left
    // from the second, though that came later. The two are neither added nor averaged.
    EXPECT_EQ(Input::getAxis("leftx"), 1.0f) << "the strongest deflection";
    // Two controllers now hold the back key, one by Start and one by B. It may come up only when
    // the last of them lets go or is unplugged, which the two removals below check in turn.
    feed(buttonEvent(1, SDL_CONTROLLER_BUTTON_START, true));
    feed(buttonEvent(2, SDL_CONTROLLER_BUTTON_B, true));
    feed(buttonEvent(1, SDL_CONTROLLER_BUTTON_A, true));
    Input::beginFrame();

    feed(removedEvent(1));
    Input::beginFrame();
    EXPECT_EQ(Input::controllerCount(), 1);
    EXPECT_LT(Input::getAxis("leftx"), 0.0f) << "only the other controller's stick is left";
    EXPECT_FALSE(Input::getButton("a"));
    EXPECT_TRUE(Input::getKey("escape")) << "the other controller still holds B";

    feed(removedEvent(2));
    Input::beginFrame();
    EXPECT_EQ(Input::controllerCount(), 0);
    EXPECT_EQ(Input::getAxis("leftx"), 0.0f);
    EXPECT_FALSE(Input::getKey("escape")) << "a pulled-out controller does not keep the back key down";
    // Unplugging gives a proper key-up edge, just as letting go of the button would.
    EXPECT_TRUE(Input::getKeyUp("escape"));
}

class ControllerDrive : public InputTest, public ::testing::WithParamInterface<InputMode> {};

TEST_P(ControllerDrive, StickSteersTriggersArePedalsInEveryMode) {
    // The mode comes from the test parameter. Sticks, triggers and the A button must act alike
    // whichever one is set.
    VehicleInput::setGlobalMode(GetParam());
    feed(axisEvent(1, SDL_CONTROLLER_AXIS_LEFTX, 32767));
    EXPECT_EQ(VehicleInput::read(0).steer, 1.0f);
    Input::pressKey("left");
    EXPECT_EQ(VehicleInput::read(0).steer, -1.0f) << "a held steering key wins";
    Input::releaseKey("left");

    feed(axisEvent(1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384));
    DriveCommand c = VehicleInput::read(0);
    EXPECT_NEAR(c.throttle, 0.5f, 1e-3f) << "as far as it is pulled";
    EXPECT_EQ(c.brake, 0.0f);
    // The argument to read is the speed along the bus, negative when it rolls backwards. The same
    // half pull that is throttle at a standstill is brake at -3.
    EXPECT_NEAR(VehicleInput::read(-3).brake, 0.5f, 1e-3f) << "rolling backwards it brakes first";
    // The trigger goes back to rest so that the full throttle below can only come from the A
    // button.
    feed(axisEvent(1, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0));

    feed(buttonEvent(1, SDL_CONTROLLER_BUTTON_A, true));
    EXPECT_EQ(VehicleInput::read(0).throttle, 1.0f);
    feed(buttonEvent(1, SDL_CONTROLLER_BUTTON_A, false));
    EXPECT_EQ(VehicleInput::read(0).throttle, 0.0f);

    feed(axisEvent(1, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767));
    EXPECT_EQ(VehicleInput::read(5).brake, 1.0f);
    EXPECT_EQ(VehicleInput::read(5).throttle, 0.0f);
    // The same pedal at three readings: at speed 5 it is brake 1 with no throttle, and at 0 it
    // becomes throttle -1.
    EXPECT_EQ(VehicleInput::read(0).throttle, -1.0f) << "nearly stopped, the brake reverses";

    feed(axisEvent(1, SDL_CONTROLLER_AXIS_LEFTX, 0));
    // Full left is set in all three touch sources at once: the button, the wheel at its -450 lock
    // and the tilt at -1. Whichever mode is under test, its own source then has to give -1.
    VehicleInput::setButton(VehicleInput::Button::Left, true);
    VehicleInput::setWheelAngle(-450);
    VehicleInput::setTilt(-1);
    EXPECT_EQ(VehicleInput::read(0).steer, -1.0f) << "a stick at rest leaves steering to the mode";
}

INSTANTIATE_TEST_SUITE_P(EveryMode, ControllerDrive,
                         ::testing::Values(InputMode::TouchButtons, InputMode::SteeringWheel, InputMode::Tilt));

// ------------------------------------------------------------ tilt

TEST_F(InputTest, MouseAcrossTheWindowTiltsInTiltModeOnly) {
    struct Case {
        int x;
        float tilt;
    };
    // The tilt is 2 * x / width - 1, held to -1..1. In a window 1280 wide, 320 gives 0.5 - 1 =
    // -0.5 and 5000 is cut to 1. The last pixel, 1279, gives 0.9984, which is why the tolerance is
    // 2e-3.
    const Case cases[] = {{0, -1.0f}, {320, -0.5f}, {640, 0.0f}, {960, 0.5f}, {1279, 1.0f}, {5000, 1.0f}};
    VehicleInput::setGlobalMode(InputMode::Tilt);
    for (const Case& c : cases) {
        Input::setMousePosition(c.x, 200);
        VehicleInput::feedTilt(1280);
        EXPECT_NEAR(VehicleInput::tilt(), c.tilt, 2e-3f) << "x " << c.x;
        EXPECT_NEAR(VehicleInput::read(0).steer, c.tilt, 2e-3f) << "x " << c.x;
    }
    Input::setMousePosition(320, 200);
    VehicleInput::feedTilt(640);
    EXPECT_NEAR(VehicleInput::tilt(), 0.0f, 2e-3f) << "the middle of a narrower window";

    // The tilt is centred before the mode changes, so a mouse at the right edge that was still
    // being read would show as nearly 1.
    VehicleInput::setTilt(0);
    VehicleInput::setGlobalMode(InputMode::TouchButtons);
    Input::setMousePosition(1279, 200);
    VehicleInput::feedTilt(1280);
    EXPECT_EQ(VehicleInput::tilt(), 0.0f) << "the mouse tilts nothing in the other modes";
    EXPECT_EQ(VehicleInput::read(0).steer, 0.0f);
}

TEST_F(InputTest, RightStickOutranksTheMouseAndAMouseThatLeavesCentres) {
    VehicleInput::setGlobalMode(InputMode::Tilt);
    VehicleInput::setTilt(0.3f);
    // After a reset no mouse position is known and no stick or sensor is active, so feedTilt has
    // nothing to write and keeps the 0.3.
    VehicleInput::feedTilt(1280);
    EXPECT_EQ(VehicleInput::tilt(), 0.3f) << "no source: left as it was";

    Input::setMousePosition(1279, 100);
    feed(axisEvent(4, SDL_CONTROLLER_AXIS_RIGHTX, -32768));
    VehicleInput::feedTilt(1280);
    EXPECT_EQ(VehicleInput::tilt(), -1.0f);
    // A stick inside its dead zone stops being a source at all. If it counted as a tilt of 0, the
    // bus would centre here instead of following the mouse.
    feed(axisEvent(4, SDL_CONTROLLER_AXIS_RIGHTX, 0));
    VehicleInput::feedTilt(1280);
    EXPECT_NEAR(VehicleInput::tilt(), 1.0f, 2e-3f) << "back to the mouse once the stick is let go";

    Input::setDeviceTilt(-0.25f);
    VehicleInput::feedTilt(1280);
    EXPECT_EQ(VehicleInput::tilt(), -0.25f) << "a motion sensor outranks the mouse";
    Input::setDeviceTilt(std::nullopt);
    VehicleInput::feedTilt(1280);
    EXPECT_NEAR(VehicleInput::tilt(), 1.0f, 2e-3f);

    // Unlike the start of this test, where nothing had steered yet, losing the mouse that was
    // steering sets the tilt to 0, so the bus does not go on turning.
    Input::mouseLeft();
    VehicleInput::feedTilt(1280);
    EXPECT_EQ(VehicleInput::tilt(), 0.0f) << "the mouse that steered has gone";
}

TEST(Tilt, AccelerationAcrossTheScreenIsTheTilt) {
    const float g = 9.80665f;
    EXPECT_EQ(Controllers::tiltFromAcceleration(0, 0, g), 0.0f) << "lying flat";
    // The tilt is twice the share of gravity along the screen's y axis, with the sign turned: -2 *
    // -0.25 = 0.5. Full lock is therefore reached at half of g, a lean of 30 degrees, and a
    // reading of a whole g is held at 1.
    EXPECT_NEAR(Controllers::tiltFromAcceleration(0, -0.25f * g, g), 0.5f, 1e-5f);
    EXPECT_EQ(Controllers::tiltFromAcceleration(0, -g, 0), 1.0f) << "held to full lock";
    EXPECT_EQ(Controllers::tiltFromAcceleration(0, g, 0), -1.0f);
}

TEST(Tilt, BrowserOrientationTipsTheScreensRightSideWhicheverWayItIsTurned) {
    struct Case {
        const char* what;
        float beta, gamma;
        int angle;
        float tilt;
    };
    // The screen angle decides which reading steers. Upright it is gamma, so 15 degrees gives 2 *
    // sin 15 = 0.518; on its side it is beta, so 20 degrees gives 0.684, with the sign turned at
    // 270. Upside down it is gamma again, negated. Past 30 degrees the result is held at full
    // lock, and a reading that is not a number steers straight ahead.
    const Case cases[] = {
        {"upright, flat", 0, 0, 0, 0},
        {"upright, right side down 15 degrees", 80, 15, 0, 2 * std::sin(glm::radians(15.0f))},
        {"upright, left side down past full lock", 80, -50, 0, -1},
        {"upright, the front-back tilt alone does not steer", 60, 0, 0, 0},
        {"on its side top left, bottom edge down", 20, 85, 90, 2 * std::sin(glm::radians(20.0f))},
        {"on its side top right, bottom edge down", 20, -85, 270, -2 * std::sin(glm::radians(20.0f))},
        {"the same turned as -90", 20, -85, -90, -2 * std::sin(glm::radians(20.0f))},
        {"upside down", 0, 10, 180, -2 * std::sin(glm::radians(10.0f))},
        {"a reading that is not a number", NAN, NAN, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Controllers::tiltFromOrientation(c.beta, c.gamma, c.angle), c.tilt, 1e-5f) << c.what;
}

// ------------------------------------------------------------ steering wheel

TEST(SteeringWheelTurn, AngleBetweenPointsIsClockwiseOnScreenTheShortWay) {
    struct Case {
        Vec2 from, to;
        float deg;
    };
    // Across the left-hand seam the two angles are about 179.43 and -179.43 degrees. Their plain
    // difference is -358.85, and the short way round is 1.146, twice the arctangent of 0.01.
    // Without that wrap one small drag there would spin the wheel almost a full turn.
    const Case cases[] = {
        {{1, 0}, {0, 1}, 90},        // right to below: clockwise with y down
        {{1, 0}, {0, -1}, -90},      // right to above
        {{0, -1}, {1, 0}, 90},       // top to right
        {{-1, 0.01f}, {-1, -0.01f}, 1.1459f}, // across the left-hand seam, still small
        {{-1, -0.01f}, {-1, 0.01f}, -1.1459f},
        {{2, 0}, {5, 0}, 0},         // farther out, same angle
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SteeringWheel::turnBetween({0, 0}, c.from, c.to), c.deg, 1e-3f)
            << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
}

class WheelTest : public WorldFixture {
protected:
    WheelTest() {
        registerUiTypes();
        registerRenderTypes();
        Input::reset();
        VehicleInput::reset();
        UiInput::setScreenSize(1280, 720);
        SceneObject& root = world.createObject("HUD");
        root.addComponent<Canvas>();
        SceneObject& w = world.createObject("Wheel", &root.transform);
        RectTransform* rt = w.addComponent<RectTransform>();
        rt->sizeDelta = {200, 200};
        w.addComponent<Image>();
        rim = &world.createObject("Rim", &w.transform);
        rim->addComponent<RectTransform>()->sizeDelta = {180, 180};
        rim->addComponent<Image>();
        wheel = w.addComponent<SteeringWheel>();
        wheel->wheel = rim;
        // One frame runs before the test body, so the components have been through an update
        // before the first press arrives.
        frames(1);
    }
    ~WheelTest() override {
        // The pointer state in UiInput is static and outlives the world. This runs before the base
        // fixture is torn down, so a test that ends with the wheel held does not leave that press
        // for the next.
        UiInput::cancelAll();
        VehicleInput::reset();
    }
    // The window pixel `radius` out from the centre (640, 360) at `deg` clockwise from the top.
    static Vec2 at(float deg, float radius = 80) {
        // Degrees run clockwise from the top, and y grows downwards: 0 is (640, 280), 90 is (720,
        // 360).
        float a = deg * kPi / 180;
        return {640 + radius * std::sin(a), 360 - radius * std::cos(a)};
    }
    void down(float deg) {
        Vec2 p = at(deg);
        // Rounding to whole pixels moves the point by up to half a pixel each way, which at radius
        // 80 is about half a degree. The tests therefore allow around one degree on angles reached
        // by dragging.
        UiInput::pointerDown(int(std::lround(p.x)), int(std::lround(p.y)));
    }
    // Drags round from `from` to `to` degrees in steps of 15 (either way).
    void turn(float from, float to) {
        float step = to > from ? 15.0f : -15.0f;
        // Starts one step past `from`, where the pointer already is, and the small slack lets the
        // step that lands on `to` count: 0 to 90 makes six moves, 15 to 90. Each move is far below
        // half a turn, so the short way round is also the way meant.
        for (float d = from + step; step > 0 ? d <= to + 1e-3f : d >= to - 1e-3f; d += step) {
            Vec2 p = at(d);
            UiInput::pointerMove(int(std::lround(p.x)), int(std::lround(p.y)));
        }
    }
    // The release is at a fixed point, not where the drag ended, and must not turn the wheel: the
    // spring-back tests measure from the angle read before it.
    void up() { UiInput::pointerUp(640, 200); }
    float rimTurn() const { // degrees clockwise on screen of the rim's art
        Vec3 x = rim->transform.localRotation() * Vec3(1, 0, 0);
        // The local rotation is counter-clockwise with y up, so the sign is turned. A quarter turn
        // clockwise takes the x axis to (0, -1), whose angle is -90, giving 90. The result stays
        // within half a turn either way, so it cannot tell 360 from 0.
        return -std::atan2(x.y, x.x) * 180 / kPi;
    }

    SteeringWheel* wheel = nullptr;
    SceneObject* rim = nullptr;
};

TEST_F(WheelTest, DraggingRoundAddsUpOverTurnsAndHoldsAtFullLock) {
    down(0);
    EXPECT_TRUE(wheel->held());
    turn(0, 90);
    EXPECT_NEAR(wheel->angle(), 90, 1.0f);
    EXPECT_NEAR(VehicleInput::wheelAngle(), wheel->angle(), 1e-4f) << "the bus gets the angle";
    EXPECT_NEAR(rimTurn(), 90, 1.0f) << "the art turns with it";
    turn(90, 360);
    EXPECT_NEAR(wheel->angle(), 360, 1.0f) << "a whole turn is 360, not 0";
    turn(360, 540);
    EXPECT_NEAR(wheel->angle(), 450, 1e-3f) << "held at full lock";
    // The pointer went 90 degrees past the 450 lock, and that surplus is not stored: 90 degrees
    // back gives 360 at once. From here the pointer's angle and the wheel's differ by 90, so the
    // next drag of -720 ends at 360 - 720 = -360.
    turn(540, 450);
    EXPECT_NEAR(wheel->angle(), 360, 1.0f) << "turning back answers at once from the lock";
    turn(450, -270);
    EXPECT_NEAR(wheel->angle(), -360, 1.5f);
    turn(-270, -450);
    EXPECT_NEAR(wheel->angle(), -450, 1e-3f);
    VehicleInput::setGlobalMode(InputMode::SteeringWheel);
    EXPECT_EQ(VehicleInput::read(0).steer, -1.0f) << "full lock left";
}

TEST_F(WheelTest, LetGoItSpringsBackToTheCentreAtItsRate) {
    down(0);
    turn(0, 180);
    ASSERT_NEAR(wheel->angle(), 180, 1.0f);
    // The angle actually reached is kept, since pixel rounding leaves it slightly off 180.
    const float held = wheel->angle();
    frames(30);
    EXPECT_EQ(wheel->angle(), held) << "held, it stays where it is";
    up();
    EXPECT_FALSE(wheel->held());
    // 4 * 0.05 s * 720 = 144 degrees, leaving about 36. One more frame of 0.05 s covers 36 on its
    // own, so the ten frames below would carry it well past 0 if it did not stop there.
    frames(4, 0.05f); // 0.2 s at 720 degrees a second
    EXPECT_NEAR(wheel->angle(), held - 144, 0.5f);
    frames(10, 0.05f);
    EXPECT_EQ(wheel->angle(), 0.0f) << "stops at the centre, no swing past it";
    EXPECT_EQ(VehicleInput::wheelAngle(), 0.0f);

    down(0);
    turn(0, -90);
    up();
    frames(1, 0.05f);
    EXPECT_NEAR(wheel->angle(), -90 + 36, 1.0f) << "from the left too";
}

TEST_F(WheelTest, PressAtTheHubWaitsForTheRimAndHidingCentresIt) {
    UiInput::pointerDown(640, 360); // the very centre: no angle to speak of
    Vec2 p = at(120);
    // The first move off the hub only sets the angle to measure from. The drag below then adds
    // 135, 150 and 165 to it, 45 degrees in all.
    UiInput::pointerMove(int(p.x), int(p.y));
    EXPECT_EQ(wheel->angle(), 0.0f) << "moving out from the hub is no turn";
    turn(120, 165);
    EXPECT_NEAR(wheel->angle(), 45, 1.0f);
    // Hidden while the pointer is still down. The hold, the angle and the value given to the bus
    // are all cleared in this call, with no frame run and no spring back.
    wheel->object().setActive(false);
    EXPECT_EQ(wheel->angle(), 0.0f);
    EXPECT_EQ(VehicleInput::wheelAngle(), 0.0f) << "a hidden wheel does not steer";
    EXPECT_FALSE(wheel->held());
}

} // namespace
} // namespace bl::testing
