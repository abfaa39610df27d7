/*
 * Drives a simulated bus along a flat road and checks how it stands, accelerates, brakes, steers,
 * parks and obeys the player's controls. The fixture gives every test a new world with a road in
 * it; a test then adds a bus, feeds it commands through setInput or through the static player
 * input, steps the world with tick, and reads back pose, speed, wheel contact and the last
 * command. Player input is shared by the whole process, so the fixture clears it before and after
 * each test. Many tests first run some idle ticks so that the springs settle before anything is
 * measured. The determinism test at the end builds its own world and compares two complete runs.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/World.h"
#include "platform/vehicle/BusController.h"
#include "platform/vehicle/VehicleInput.h"

namespace bl {
namespace {

constexpr float kStep = Clock::kFixedStep;
constexpr float kG = 9.81f;

// A bus on a long flat road, facing +Z; the road's top is at y = 0.
class VehicleTest : public ::testing::Test {
protected:
    // Keys, buttons and mode are static and outlive a test, so they are cleared before the world
    // runs its first frame. Without this, a key still held from elsewhere would steer the next
    // bus.
    void SetUp() override {
        VehicleInput::reset();
        Input::reset();
        road();
    }
    void TearDown() override {
        // Destroys the world while the fixture is still alive; bus_ dangles from here on and must
        // not be used afterwards.
        world.reset();
        VehicleInput::reset();
        Input::reset();
    }

    // The box is 1 thick and centred at y = -0.5, which puts its top at 0. Along z it runs from
    // 900 - 1000 = -100 to 1900, which leaves room behind the start for reversing and a long
    // stretch ahead for the top speed runs.
    void road() {
        SceneObject& r = world->createObject("Road");
        r.transform.setPosition({0, -0.5f, 900});
        r.addComponent<BoxCollider>()->setSize({400, 1, 2000});
    }

    // Builds the bus at the origin, with body and collider added before the controller. The
    // collider spans y = 1.75 ± 1.25, so its underside is 0.5 above the bus's origin and the
    // wheels, not the box, carry the weight on a flat road. The axle count is set before the first
    // frame; wheelCount already follows it without a tick.
    BusController& bus(int axles = 2) {
        SceneObject& b = world->createObject("Bus");
        b.tag = "Player";
        b.setLayer(2);
        b.addComponent<RigidBody>();
        auto* body = b.addComponent<BoxCollider>();
        body->setCenter({0, 1.75f, 0});
        body->setSize({2.5f, 2.5f, 11});
        auto* c = b.addComponent<BusController>();
        c->axles = axles;
        bus_ = c;
        return *c;
    }

    // Each frame is handed exactly one fixed step of time, so n ticks stand for n * kStep seconds
    // of simulation. The time-based expectations below depend on that.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) world->frame(kStep);
    }

    // Needs a bus made by bus() first, since bus_ is null until then.
    Transform& t() { return bus_->transform(); }

    std::unique_ptr<World> world = std::make_unique<World>();
    // Not owned: the world owns the object that holds this component.
    BusController* bus_ = nullptr;
};

// ---------------------------------------------------------------- standing

class Standing : public VehicleTest, public ::testing::WithParamInterface<int> {};

// Relies on the wheel order that the rest of the code shares: even indices are on the left at x =
// -track/2, odd ones on the right at +track/2, and higher indices lie further back.
TEST_P(Standing, SettlesLevelOnAllItsWheels) {
    BusController& b = bus(GetParam());
    ASSERT_EQ(b.wheelCount(), 2 * GetParam());
    tick(150);
    for (int i = 0; i < b.wheelCount(); ++i) {
        EXPECT_TRUE(b.wheelOnGround(i)) << "wheel " << i;
        Vec3 w = b.wheelWorldPosition(i);
        EXPECT_NEAR(w.y, b.wheelRadius, 0.01f) << "wheel " << i << " stands on the road";
        EXPECT_NEAR(w.x, (i % 2 == 0 ? -0.5f : 0.5f) * b.track, 0.01f) << "wheel " << i << " left/right";
    }
    EXPECT_LT(b.wheelWorldPosition(b.wheelCount() - 1).z, b.wheelWorldPosition(0).z) << "front to back";
    EXPECT_GT(t().up().y, 0.9995f);
    EXPECT_LT(b.speedKmh(), 0.1f);
    EXPECT_NEAR(t().position().x, 0, 0.01f);
    EXPECT_NEAR(t().position().z, 0, 0.01f);
    // Its weight shared by the springs: k·m·Σcompression = m·g.
    float sag = kG / (float(b.wheelCount()) * b.suspensionStiffness);
    // The mass cancels out because stiffness is given per unit of mass. With a stiffness of 25 and
    // four wheels, for example, the sag is 9.81 / (4 * 25), about 0.098. The bus's origin would be
    // level with the road if its springs carried nothing, so the settled height is minus the sag.
    EXPECT_NEAR(t().position().y, -sag, 0.015f);
}

INSTANTIATE_TEST_SUITE_P(Vehicle, Standing, ::testing::Values(2, 3),
                         [](const auto& info) { return std::to_string(info.param) + "Axles"; });

// The bay's top is at 0.15 + 0.15 = 0.3 and the step's at 0.1 + 0.1 = 0.2, both below the
// underside of the body's collider. A wheel that took either one for ground would lift the bus far
// beyond the 0.015 tolerance on its settled height.
TEST_F(VehicleTest, WheelsDoNotStandOnTheBayOrTheBusItself) {
    // A bay (trigger) and a box on the bus's own layer under its wheels.
    SceneObject& bay = world->createObject("Bay");
    bay.tag = "StartPoint";
    bay.transform.setPosition({0, 0.15f, 0});
    auto* bayBox = bay.addComponent<BoxCollider>();
    bayBox->setSize({4, 0.3f, 14});
    bayBox->setTrigger(true);
    SceneObject& part = world->createObject("Step");
    part.setLayer(2);
    part.transform.setPosition({0, 0.1f, 3.5f});
    part.addComponent<BoxCollider>()->setSize({3, 0.2f, 1});
    BusController& b = bus();
    tick(150);
    float sag = kG / (float(b.wheelCount()) * b.suspensionStiffness);
    EXPECT_NEAR(t().position().y, -sag, 0.015f);
    // A ray from above still finds the bay under the bus, not the bus (layer 2).
    RaycastHit hit;
    // The ray starts above the roof and would meet the bus's own collider first if layer 2 were
    // not skipped by default. It also shows that a trigger does count as a hit for this query,
    // although the wheels pass through it.
    ASSERT_TRUE(Physics::raycast(t().position() + Vec3(0, 5, 0), {0, -1, 0}, hit));
    EXPECT_TRUE(hit.object->compareTag("StartPoint"));
}

// ---------------------------------------------------------------- driving

class TopSpeed : public VehicleTest, public ::testing::WithParamInterface<float> {};

TEST_P(TopSpeed, FullThrottleDrivesStraightUpToTheTopSpeed) {
    BusController& b = bus();
    b.topSpeed = GetParam();
    tick(50);
    // The arguments are throttle, brake and steer. Autopilot is off, but with no player input the
    // script's command is the one that applies.
    b.setInput(1, 0, 0);
    // Early on: the two driven wheels' force on the bus's mass.
    tick(100);
    // Speed is force over mass times elapsed time. With a motorForce of 8000 and a mass of 15000,
    // two driven wheels would give 16000 / 15000, about 1.07 m/s gained per second. The 15 percent
    // margin leaves room for losses such as rolling resistance.
    float expected = 2 * b.motorForce / b.mass * 100 * kStep;
    EXPECT_NEAR(b.forwardSpeed(), expected, 0.15f * expected);
    float fastest = 0;
    float lowestUp = 1;
    float lastZ = t().position().z;
    for (int i = 0; i < 2000; ++i) {
        tick();
        fastest = std::max(fastest, b.speedKmh());
        lowestUp = std::min(lowestUp, t().up().y);
        // An assertion rather than an expectation, so that the first step backwards ends the test
        // instead of reporting up to 2000 failures.
        ASSERT_GE(t().position().z, lastZ) << "never rolls back, tick " << i;
        lastZ = t().position().z;
    }
    // The limit may be overshot by a tenth at the peak, and the final speed must be within a tenth
    // below it: for 50 km/h that means a peak of at most 55 and an end speed of at least 45.
    EXPECT_LE(fastest, 1.1f * b.topSpeed);
    EXPECT_GE(b.speedKmh(), 0.9f * b.topSpeed);
    EXPECT_GT(b.forwardSpeed(), 0);
    EXPECT_NEAR(t().position().x, 0, 0.5f) << "straight ahead";
    EXPECT_GT(lowestUp, 0.999f) << "level";
    // speedKmh has no sign, while forwardSpeed is in m/s and turns negative in reverse; 10 m/s
    // reads as 36 km/h either way.
    EXPECT_NEAR(b.speedKmh(), std::fabs(b.forwardSpeed()) * 3.6f, 1e-3f);
}

// The cast to int keeps the decimal point out of the test name, where googletest does not allow
// it: 30.0f becomes 30Kmh.
INSTANTIATE_TEST_SUITE_P(Vehicle, TopSpeed, ::testing::Values(30.0f, 50.0f, 70.0f),
                         [](const auto& info) { return std::to_string(int(info.param)) + "Kmh"; });

TEST_F(VehicleTest, BrakesToAStopAndStaysStopped) {
    BusController& b = bus();
    b.setInput(1, 0, 0);
    tick(300);
    float v0 = b.forwardSpeed();
    ASSERT_GT(v0, 5.0f);
    b.setInput(0, 1, 0);
    // Every wheel braking at brakeForce: at best this many ticks.
    float decel = float(b.wheelCount()) * b.brakeForce / b.mass;
    // Stopping time is v0 / decel, and dividing by the step turns it into ticks. With four wheels
    // at 20000 on a mass of 15000, decel is about 5.33, so 8 m/s would take 1.5 seconds.
    int best = int(v0 / decel / kStep);
    int ticks = 0;
    // The cap of 10 * best ends the loop for a bus that does not stop; the upper bound below then
    // fails instead of the test hanging.
    while (b.forwardSpeed() > 0.05f && ticks < 10 * best) {
        tick();
        ++ticks;
    }
    // The slack of two ticks covers the truncation to int and the loop ending at 0.05 rather than
    // at zero. Stopping any sooner would mean more braking force than was configured.
    EXPECT_GE(ticks, best - 2);
    EXPECT_LE(ticks, 3 * best);
    Vec3 stopped = t().position();
    tick(100);
    EXPECT_LT(glm::distance(t().position(), stopped), 0.02f);
    // Let go of the brake: the bus holds still rather than creeping.
    b.setInput(0, 0, 0);
    // Distance is still measured from the first stopping point, so drift with the brake on and
    // drift after its release count against the same 0.02.
    tick(200);
    EXPECT_LT(glm::distance(t().position(), stopped), 0.02f);
}

TEST_F(VehicleTest, CoastsToAStopWithoutInput) {
    BusController& b = bus();
    b.setInput(1, 0, 0);
    tick(300);
    b.setInput(0, 0, 0);
    float before = b.forwardSpeed();
    tick(50);
    EXPECT_LT(b.forwardSpeed(), before) << "rolling resistance";
    EXPECT_GT(b.forwardSpeed(), 0.5f * before) << "but it coasts, it does not brake";
}

TEST_F(VehicleTest, Reverses) {
    BusController& b = bus();
    tick(50);
    b.setInput(-1, 0, 0);
    float slowest = 0;
    for (int i = 0; i < 600; ++i) {
        tick();
        slowest = std::min(slowest, b.forwardSpeed());
    }
    // reverseSpeed is in km/h and forwardSpeed in m/s, hence the division by 3.6. At 10 km/h the
    // final speed must be below -2.5 m/s, and the fastest moment, held in slowest as the most
    // negative value, must not pass about -3.06.
    EXPECT_LT(b.forwardSpeed(), -0.9f * b.reverseSpeed / 3.6f);
    EXPECT_GE(slowest, -1.1f * b.reverseSpeed / 3.6f);
    EXPECT_LT(t().position().z, -10.0f);
    EXPECT_NEAR(t().position().x, 0, 0.3f);
}

struct SteerCase {
    const char* name;
    float steer;
    int side; // where the bus ends up: -1 left, 0 straight on, +1 right
};

class Steering : public VehicleTest, public ::testing::WithParamInterface<SteerCase> {};

// Positive steer turns towards +x. The half throttle keeps the bus moving, since a standing bus
// would turn its wheels without changing its heading.
TEST_P(Steering, TurnsTheWayItIsTold) {
    BusController& b = bus();
    tick(50);
    b.setInput(0.5f, 0, GetParam().steer);
    tick();
    // The wheels turn at the steering's speed, not at once.
    float firstTick = std::min(std::fabs(GetParam().steer) * b.maxSteerAngle, b.steerSpeed * kStep);
    // The first tick covers either the whole target angle or one step at steerSpeed, whichever is
    // smaller. For Ahead the target is 0, so the minimum is 0 and the wheels must not move. The
    // absolute value lets left and right share one expectation.
    EXPECT_NEAR(std::fabs(b.currentSteerAngle()), firstTick, 1e-4f);
    float lowestUp = 1;
    for (int i = 0; i < 300; ++i) {
        tick();
        lowestUp = std::min(lowestUp, t().up().y);
    }
    EXPECT_NEAR(b.currentSteerAngle(), GetParam().steer * b.maxSteerAngle, 1e-3f);
    float x = t().position().x;
    float headingX = t().forward().x;
    switch (GetParam().side) {
    case 1:
        EXPECT_GT(x, 2.0f);
        EXPECT_GT(headingX, 0.2f);
        break;
    case -1:
        EXPECT_LT(x, -2.0f);
        EXPECT_LT(headingX, -0.2f);
        break;
    default:
        EXPECT_NEAR(x, 0, 0.1f);
        EXPECT_NEAR(headingX, 0, 0.01f);
    }
    EXPECT_GT(t().position().z, 5.0f) << "it went forward";
    EXPECT_GT(lowestUp, 0.98f) << "upright";
}

INSTANTIATE_TEST_SUITE_P(Vehicle, Steering,
                         ::testing::Values(SteerCase{"Right", 1, 1}, SteerCase{"Left", -1, -1},
                                           SteerCase{"GentlyRight", 0.3f, 1}, SteerCase{"Ahead", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VehicleTest, GentleTurnsAtSpeedDoNotTipItOver) {
    BusController& b = bus(3);
    b.setInput(1, 0, 0);
    tick(400);
    ASSERT_GT(b.speedKmh(), 35.0f);
    b.setInput(0.6f, 0, 0.4f);
    float lowestUp = 1;
    int wheelsOff = 0;
    for (int i = 0; i < 1000; ++i) {
        tick();
        lowestUp = std::min(lowestUp, t().up().y);
        // Adds up every wheel on every tick, so even one wheel leaving the road for a single tick
        // makes the count nonzero.
        for (int w = 0; w < b.wheelCount(); ++w) wheelsOff += b.wheelOnGround(w) ? 0 : 1;
    }
    EXPECT_GT(lowestUp, 0.97f);
    EXPECT_EQ(wheelsOff, 0);
    EXPECT_GT(b.speedKmh(), 20.0f);
}

// ---------------------------------------------------------------- parked

struct ParkedCase {
    const char* name;
    float throttle, brake, steer;
};

class Parked : public VehicleTest, public ::testing::WithParamInterface<ParkedCase> {};

TEST_P(Parked, FrozenBusStaysExactlyPutWhateverTheInput) {
    BusController& b = bus();
    auto* rb = b.object().getComponent<RigidBody>();
    b.setInput(1, 0, 0.2f);
    tick(250); // moving and turning
    ASSERT_GT(b.speedKmh(), 10.0f);
    // Freezing must clear the velocity at once, before another tick runs. The pose is sampled only
    // after this, while the bus was still moving and turning a moment before.
    rb->setConstraints(RigidbodyConstraints::FreezeAll);
    EXPECT_EQ(rb->velocity(), Vec3(0));
    const Vec3 p = t().position();
    const Quat r = t().rotation();
    const ParkedCase& c = GetParam();
    b.setInput(c.throttle, c.brake, c.steer);
    for (int i = 0; i < 300; ++i) {
        tick();
        // Exact equality is intended: a tolerance would let a slow creep through, and drive force
        // or suspension must not shift a frozen body at all.
        ASSERT_EQ(t().position(), p) << "tick " << i;
        ASSERT_EQ(t().rotation(), r) << "tick " << i;
    }
    EXPECT_EQ(b.speedKmh(), 0.0f);
    // Released, it drives again.
    rb->setConstraints(RigidbodyConstraints::None);
    b.setInput(1, 0, 0);
    tick(100);
    EXPECT_GT(glm::distance(t().position(), p), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Vehicle, Parked,
                         ::testing::Values(ParkedCase{"FullThrottle", 1, 0, 0}, ParkedCase{"Reverse", -1, 0, 0},
                                           ParkedCase{"ThrottleAndSteer", 1, 0, -1}, ParkedCase{"Idle", 0, 0, 0},
                                           ParkedCase{"Braking", 0, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the player's controls

struct ModeCase {
    const char* name;
    InputMode mode;
    std::function<void()> give; // the player's input
    float steer;                // where it steers, in units of full lock
};

class Controls : public VehicleTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(Controls, EachModeSteersFromItsOwnSource) {
    BusController& b = bus();
    VehicleInput::setGlobalMode(GetParam().mode);
    // The input is a function run here because test parameters are built before SetUp, whose reset
    // would wipe anything set earlier.
    GetParam().give();
    tick(60); // enough for the wheels to reach full lock
    EXPECT_NEAR(b.lastCommand().steer, GetParam().steer, 1e-5f);
    EXPECT_NEAR(b.currentSteerAngle(), GetParam().steer * b.maxSteerAngle, 1e-3f);
}

using VehicleInput::Button;
// The button stays down until it is set to false or the input is reset, so one call lasts through
// all the following ticks.
void press(Button b) { VehicleInput::setButton(b, true); }

// A wheel angle of 450 is full lock: -225 gives -0.5, and 900 is clamped to 1. Each mode ignores
// the other two sources, but keys work in all of them and replace the mode's value instead of
// adding to it: a wheel at 450 with the a key down gives -1, where a sum would give 0. Left and
// right buttons held together cancel out.
INSTANTIATE_TEST_SUITE_P(
    Vehicle, Controls,
    ::testing::Values(
        ModeCase{"ButtonsRight", InputMode::TouchButtons, [] { press(Button::Right); }, 1},
        ModeCase{"ButtonsLeft", InputMode::TouchButtons, [] { press(Button::Left); }, -1},
        ModeCase{"ButtonsBoth", InputMode::TouchButtons, [] { press(Button::Left), press(Button::Right); }, 0},
        ModeCase{"ButtonsIgnoreTheWheel", InputMode::TouchButtons, [] { VehicleInput::setWheelAngle(450); }, 0},
        ModeCase{"ButtonsIgnoreTilt", InputMode::TouchButtons, [] { VehicleInput::setTilt(1); }, 0},
        ModeCase{"WheelFullRight", InputMode::SteeringWheel, [] { VehicleInput::setWheelAngle(450); }, 1},
        ModeCase{"WheelPastFullLock", InputMode::SteeringWheel, [] { VehicleInput::setWheelAngle(900); }, 1},
        ModeCase{"WheelHalfLeft", InputMode::SteeringWheel, [] { VehicleInput::setWheelAngle(-225); }, -0.5f},
        ModeCase{"WheelIgnoresButtons", InputMode::SteeringWheel, [] { press(Button::Right); }, 0},
        ModeCase{"WheelIgnoresTilt", InputMode::SteeringWheel, [] { VehicleInput::setTilt(-1); }, 0},
        ModeCase{"TiltRight", InputMode::Tilt, [] { VehicleInput::setTilt(1); }, 1},
        ModeCase{"TiltHalfLeft", InputMode::Tilt, [] { VehicleInput::setTilt(-0.5f); }, -0.5f},
        ModeCase{"TiltIgnoresButtons", InputMode::Tilt, [] { press(Button::Left); }, 0},
        ModeCase{"TiltIgnoresTheWheel", InputMode::Tilt, [] { VehicleInput::setWheelAngle(450); }, 0},
        ModeCase{"KeysInButtonMode", InputMode::TouchButtons, [] { Input::pressKey("d"); }, 1},
        ModeCase{"KeysInWheelMode", InputMode::SteeringWheel, [] { Input::pressKey("left"); }, -1},
        ModeCase{"KeysInTiltMode", InputMode::Tilt, [] { Input::pressKey("right"); }, 1},
        ModeCase{"KeysWinOverTheWheel", InputMode::SteeringWheel,
                 [] { VehicleInput::setWheelAngle(450), Input::pressKey("a"); }, -1},
        ModeCase{"KeysWinOverTilt", InputMode::Tilt, [] { VehicleInput::setTilt(-1), Input::pressKey("d"); }, 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct PedalCase {
    const char* name;
    std::function<void()> give;
    float throttle, brake; // from standstill
};

class Pedals : public VehicleTest, public ::testing::WithParamInterface<std::tuple<InputMode, PedalCase>> {};

// The idle ticks bring the bus to rest first, because the brake pedal means reverse only when it
// is not rolling forward. One tick after the input is enough, as the command is checked and not
// the resulting motion.
TEST_P(Pedals, WorkInEveryMode) {
    BusController& b = bus();
    auto [mode, pedal] = GetParam();
    VehicleInput::setGlobalMode(mode);
    tick(50);
    pedal.give();
    tick();
    EXPECT_EQ(b.lastCommand().throttle, pedal.throttle);
    EXPECT_EQ(b.lastCommand().brake, pedal.brake);
}

// The table is indexed by the numeric value of InputMode, so its order must match the enum and a
// new mode needs an entry here. The parts are joined into names such as TiltUpKey.
std::string pedalName(const ::testing::TestParamInfo<std::tuple<InputMode, PedalCase>>& info) {
    static const char* modes[] = {"Buttons", "Wheel", "Tilt"};
    return std::string(modes[int(std::get<0>(info.param))]) + std::get<1>(info.param).name;
}

// Three modes times eight pedal cases give 24 tests. When accelerating and braking are asked for
// together, braking wins and the throttle drops to 0; a lone brake button or down key at rest
// becomes throttle -1 with no brake.
INSTANTIATE_TEST_SUITE_P(
    Vehicle, Pedals,
    ::testing::Combine(
        ::testing::Values(InputMode::TouchButtons, InputMode::SteeringWheel, InputMode::Tilt),
        ::testing::Values(PedalCase{"AccelerateButton", [] { press(Button::Accelerate); }, 1, 0},
                          PedalCase{"BrakeButtonReversesFromRest", [] { press(Button::Brake); }, -1, 0},
                          PedalCase{"BothButtonsBrake", [] { press(Button::Accelerate), press(Button::Brake); }, 0, 1},
                          PedalCase{"UpKey", [] { Input::pressKey("up"); }, 1, 0},
                          PedalCase{"WKey", [] { Input::pressKey("w"); }, 1, 0},
                          PedalCase{"DownKeyReversesFromRest", [] { Input::pressKey("s"); }, -1, 0},
                          PedalCase{"SpaceBrakes", [] { Input::pressKey("up"), Input::pressKey("space"); }, 0, 1},
                          PedalCase{"Nothing", [] {}, 0, 0})),
    pedalName);

// One held key has to change meaning by itself: full brake while the bus rolls forward, then
// throttle -1 once it has stopped. The loop presses nothing new and waits for -0.5 m/s, which
// braking alone would not reach.
TEST_F(VehicleTest, BackPedalBrakesFirstThenReverses) {
    BusController& b = bus();
    Input::pressKey("up");
    tick(250);
    ASSERT_GT(b.forwardSpeed(), 3.0f);
    Input::releaseKey("up");
    Input::pressKey("down");
    tick();
    EXPECT_EQ(b.lastCommand().brake, 1.0f);
    EXPECT_EQ(b.lastCommand().throttle, 0.0f);
    int ticks = 0;
    while (b.forwardSpeed() > -0.5f && ticks < 1000) {
        tick();
        ++ticks;
    }
    EXPECT_LT(ticks, 1000) << "it reverses once stopped";
    EXPECT_EQ(b.lastCommand().throttle, -1.0f);
    // And forward again: braking while it still rolls back.
    Input::releaseKey("down");
    Input::pressKey("w");
    tick();
    // The bus is still rolling back at about 0.5 m/s here, so the forward key brakes before it
    // drives.
    EXPECT_EQ(b.lastCommand().brake, 1.0f);
}

TEST_F(VehicleTest, SensitivityScalesThePlayersSteeringOnly) {
    BusController& b = bus();
    b.steerSensitivity = 0.5f;
    VehicleInput::setGlobalMode(InputMode::Tilt);
    VehicleInput::setTilt(1);
    tick(100);
    // Full tilt times a sensitivity of 0.5 settles at half lock. The same full steer from the
    // autopilot below must reach the whole maxSteerAngle, unscaled.
    EXPECT_NEAR(b.currentSteerAngle(), 0.5f * b.maxSteerAngle, 1e-3f);
    VehicleInput::setTilt(0);
    b.setAutopilot(true);
    b.setInput(0, 0, 1);
    tick(100);
    EXPECT_NEAR(b.currentSteerAngle(), b.maxSteerAngle, 1e-3f);
}

// The player holds inputs that contradict the script in both steering and pedals, so a mix of the
// two would show up in the command.
TEST_F(VehicleTest, AutopilotOverridesThePlayer) {
    BusController& b = bus();
    press(Button::Right);
    press(Button::Brake);
    Input::pressKey("d");
    b.setAutopilot(true);
    b.setInput(0.5f, 0, -1);
    tick(60);
    EXPECT_EQ(b.lastCommand().steer, -1.0f);
    EXPECT_EQ(b.lastCommand().throttle, 0.5f);
    EXPECT_EQ(b.lastCommand().brake, 0.0f);
    EXPECT_NEAR(b.currentSteerAngle(), -b.maxSteerAngle, 1e-3f);
    // The forward speed matters for the next part: at rest the held brake button would ask for
    // reverse instead of brake.
    EXPECT_GT(b.forwardSpeed(), 0.5f);

    // Off again: the player drives; the script's command only fills in.
    b.setAutopilot(false);
    tick();
    EXPECT_EQ(b.lastCommand().steer, 1.0f);
    EXPECT_EQ(b.lastCommand().brake, 1.0f) << "the brake button, while rolling forward";
    VehicleInput::reset();
    Input::reset();
    tick();
    // Switching the autopilot off does not erase the last setInput. Its steer of -1 was only
    // hidden by the player's keys and returns once they are released.
    EXPECT_EQ(b.lastCommand().steer, -1.0f) << "nobody touches the controls: the script's command stands";
}

TEST_F(VehicleTest, ABusComesFromSceneData) {
    // The component types named in the JSON have to be registered before the scene is loaded.
    registerPhysicsTypes();
    registerVehicleTypes();
    auto& scenes = world->scenes();
    scenes.setBuildOrder({"Depot"});
    scenes.addSceneSource("Depot", nlohmann::json::parse(R"({ "objects": [
        { "name": "Road", "position": [0, -0.5, 0],
          "components": [ { "type": "BoxCollider", "size": [100, 1, 100] } ] },
        { "name": "Coach", "layer": 2, "components": [
            { "type": "RigidBody" },
            { "type": "BoxCollider", "center": [0, 1.8, 0], "size": [2.5, 3, 12] },
            { "type": "BusController", "mass": 15000, "centerOfMass": [0, 0.5, 0], "topSpeed": 60,
              "reverseSpeed": 10, "motorForce": 8000, "brakeForce": 20000, "rollingResistance": 0.02,
              "maxSteerAngle": 30, "steerSpeed": 50, "steerSensitivity": 1.5, "wheelRadius": 0.55,
              "wheelWidth": 0.35, "suspensionRest": 0.35, "suspensionStiffness": 25, "suspensionDamping": 2.5,
              "suspensionCompression": 4.8, "frictionSlip": 2.5, "rollInfluence": 0.05, "axles": 3,
              "wheelBase": 6.5, "rearAxleSpacing": 1.4, "track": 2.2, "frontAxleZ": 4.2 } ] } ] })"));
    ASSERT_TRUE(scenes.loadNow("Depot")) << scenes.lastError();
    auto* b = world->find("Coach")->getComponent<BusController>();
    ASSERT_NE(b, nullptr);
    // This array and the next are matched by position, so a field added to one needs its value at
    // the same place in the other. The loop runs over the length of this one, and the index in a
    // failure message counts from 0.
    const float loaded[] = {b->mass, b->topSpeed, b->reverseSpeed, b->motorForce, b->brakeForce,
                            b->rollingResistance, b->maxSteerAngle, b->steerSpeed, b->steerSensitivity,
                            b->wheelRadius, b->wheelWidth, b->suspensionRest, b->suspensionStiffness,
                            b->suspensionDamping, b->suspensionCompression, b->frictionSlip, b->rollInfluence,
                            b->wheelBase, b->rearAxleSpacing, b->track, b->frontAxleZ};
    const float written[] = {15000, 60, 10, 8000, 20000, 0.02f, 30, 50, 1.5f, 0.55f, 0.35f, 0.35f, 25,
                             2.5f, 4.8f, 2.5f, 0.05f, 6.5f, 1.4f, 2.2f, 4.2f};
    for (size_t i = 0; i < std::size(loaded); ++i) EXPECT_EQ(loaded[i], written[i]) << "field " << i;
    EXPECT_EQ(b->centerOfMass, Vec3(0, 0.5f, 0));
    EXPECT_EQ(b->axles, 3);
    ASSERT_EQ(b->wheelCount(), 6);
    tick(100);
    EXPECT_EQ(b->object().getComponent<RigidBody>()->mass, 15000.0f) << "the bus sets its body's mass";
    EXPECT_NEAR(b->wheelWorldPosition(0).z, 4.2f, 0.01f);
    // Wheel 5 is the right wheel of the third axle. wheelBase leads from the front axle to the
    // first rear one and rearAxleSpacing on to the second, so z is 4.2 - 6.5 - 1.4 = -3.7, and x
    // is half the track, 1.1.
    EXPECT_NEAR(b->wheelWorldPosition(5).z, 4.2f - 6.5f - 1.4f, 0.01f);
    EXPECT_NEAR(b->wheelWorldPosition(5).x, 1.1f, 0.01f);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(b->wheelOnGround(i)) << i;
}

// ---------------------------------------------------------------- repeatable

std::vector<Vec3> drive(int ticks) {
    auto w = std::make_unique<World>();
    SceneObject& r = w->createObject("Road");
    r.transform.setPosition({0, -0.5f, 0});
    r.addComponent<BoxCollider>()->setSize({400, 1, 400});
    // Some kerbs to bump into on the way.
    for (int i = 0; i < 10; ++i) {
        // The kerbs cycle through x = -4, 0 and 4, stand 7 apart along z from 10 to 73 and turn 17
        // degrees more each time, with tops 0.1 above the road. Kerb 4, for example, is at x = 0,
        // z = 38, turned by 68 degrees.
        SceneObject& k = w->createObject("Kerb");
        k.transform.setPosition({float(i % 3) * 4 - 4, 0.05f, 10.0f + float(i) * 7});
        k.transform.setEulerAngles({0, float(i) * 17, 0});
        k.addComponent<BoxCollider>()->setSize({2, 0.1f, 0.5f});
    }
    SceneObject& b = w->createObject("Bus");
    b.setLayer(2);
    b.addComponent<RigidBody>();
    auto* body = b.addComponent<BoxCollider>();
    body->setCenter({0, 1.75f, 0});
    body->setSize({2.5f, 2.5f, 11});
    auto* c = b.addComponent<BusController>();
    std::vector<Vec3> path;
    for (int i = 0; i < ticks; ++i) {
        float s = std::sin(float(i) * 0.01f);
        // The script depends on the tick number alone: full throttle up to tick 399 and 0.3 after
        // it, half brake from tick 501, and a steering sine with a period of about 628 ticks.
        // Nothing random or timed may enter here, or the two runs could no longer be compared.
        c->setInput(i < 400 ? 1.0f : 0.3f, i > 500 ? 0.5f : 0.0f, s);
        w->frame(kStep);
        path.push_back(b.transform.position());
        Quat q = b.transform.rotation();
        // Each tick adds two entries, first the position and then the x, y and z of the rotation,
        // so readers of the path must step in pairs.
        path.push_back({q.x, q.y, q.z});
    }
    return path;
}

// Runs without the fixture, so player input must already be clear, as it would otherwise override
// the scripted commands. The first world is gone before the second is built. Values are compared
// with no tolerance, since a tiny difference on one tick can grow over the rest of a run.
TEST(VehicleDeterminism, TwoIdenticalRunsGiveTheSameBitsEveryTick) {
    std::vector<Vec3> a = drive(600);
    std::vector<Vec3> b = drive(600);
    ASSERT_EQ(a.size(), b.size());
    // With 600 ticks the path has 1200 entries; size - 2 is the last position and 0 the first.
    // Without this check, two buses that never moved would pass as well.
    EXPECT_GT(glm::length(a[a.size() - 2] - a[0]), 10.0f) << "the run went somewhere";
    for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "tick " << i / 2;
}

} // namespace
} // namespace bl
