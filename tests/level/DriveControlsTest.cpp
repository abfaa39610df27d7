// The level's on-screen driving controls in the real HUD: the steering the chosen
// mode uses is the one shown, the pedals and arrows act while a pointer holds them,
// and the wheel, dragged round, steers the bus.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "LevelFixture.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/SteeringWheel.h"
#include "platform/ui/UiInput.h"
#include "platform/vehicle/BusController.h"
#include "platform/vehicle/VehicleInput.h"

namespace bl::test {
namespace {

class DriveControls : public LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        UiInput::setScreenSize(1280, 720);
        VehicleInput::reset();
    }
    void TearDown() override {
        UiInput::cancelAll();
        Input::reset();
        VehicleInput::reset();
        LevelFixture::TearDown();
    }
    SceneObject* hud(const std::string& path) {
        SceneObject* root = world->find("HUD");
        Transform* t = root ? root->transform.find(path) : nullptr;
        return t ? &t->object() : nullptr;
    }
    bool shown(const std::string& path) {
        SceneObject* o = hud(path);
        return o && o->activeInHierarchy();
    }
    // The window pixel at the middle of a HUD element.
    glm::ivec2 middle(const std::string& path) {
        SceneObject* o = hud(path);
        EXPECT_NE(o, nullptr) << path;
        auto n = o ? ui::nodeOf(*world, *o, 1280, 720) : std::nullopt;
        EXPECT_TRUE(n.has_value()) << path << " is not laid out";
        if (!n) return {0, 0};
        Vec2 c = n->rect.center();
        return {int(c.x), 720 - int(c.y)};
    }
    void press(const std::string& path) {
        glm::ivec2 p = middle(path);
        UiInput::pointerDown(p.x, p.y);
    }
    void release(const std::string& path) {
        glm::ivec2 p = middle(path);
        UiInput::pointerUp(p.x, p.y);
    }
    BusController& bus() { return *manager().Vehicle->getComponent<BusController>(); }
};

TEST_F(DriveControls, TheModeChoosesWhichSteeringShows) {
    struct Case {
        InputMode mode;
        bool buttons, wheel;
    };
    const Case cases[] = {{InputMode::TouchButtons, true, false},
                          {InputMode::SteeringWheel, false, true},
                          {InputMode::Tilt, false, false}};
    startLevel(1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        VehicleInput::setGlobalMode(c.mode);
        frame();
        EXPECT_EQ(shown("Controls/Steer Buttons/Left"), c.buttons);
        EXPECT_EQ(shown("Controls/Steer Buttons/Right"), c.buttons);
        EXPECT_EQ(shown("Controls/Wheel"), c.wheel);
        EXPECT_TRUE(shown("Controls/Accelerator")) << "the pedals stay";
        EXPECT_TRUE(shown("Controls/Brake"));
    }
}

TEST_F(DriveControls, PedalsAndArrowsActWhileHeld) {
    startLevel(1, 1);
    frame(60); // settle on the wheels
    press("Controls/Accelerator");
    EXPECT_TRUE(VehicleInput::button(VehicleInput::Button::Accelerate));
    frame(180);
    EXPECT_GT(bus().forwardSpeed(), 2.0f) << "held, the gas keeps pushing";
    press("Controls/Steer Buttons/Right"); // the same pointer moves on to the arrow
    EXPECT_FALSE(VehicleInput::button(VehicleInput::Button::Accelerate)) << "the pointer left the pedal";
    frame(20);
    EXPECT_GT(bus().currentSteerAngle(), 5.0f);
    release("Controls/Steer Buttons/Right");
    EXPECT_FALSE(VehicleInput::button(VehicleInput::Button::Right));
    const float speed = bus().forwardSpeed();
    UiInput::pointerDown(middle("Controls/Brake").x, middle("Controls/Brake").y, 7); // a second finger
    frame(60);
    EXPECT_LT(bus().forwardSpeed(), speed - 1.0f) << "the brake slows the bus";
    // Hiding the controls (the tutorial does) lets go of a held pedal.
    hud("Controls")->setActive(false);
    EXPECT_FALSE(VehicleInput::button(VehicleInput::Button::Brake));
}

// The controls let touches through while a cut-scene plays. A finger put on a pedal
// then and kept there works that pedal once the cut-scene gives the controls back;
// one lifted in time works nothing.
TEST_F(DriveControls, AFingerPutOnAPedalDuringACutSceneWorksItWhenItEnds) {
    using B = VehicleInput::Button;
    struct Case {
        const char* downOn; // where the finger goes down during the cut-scene
        B pedal, other;
        bool liftedBefore; // lifted before the cut-scene ends
    } cases[] = {
        {"Controls/Accelerator", B::Accelerate, B::Brake, false},
        {"Controls/Accelerator", B::Accelerate, B::Brake, true},
        {"Controls/Brake", B::Brake, B::Accelerate, false},
    };
    startLevel(1, 1);
    frame(30);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.downOn) + (c.liftedBefore ? ", lifted in time" : ", kept down"));
        hood().hideControls();
        const glm::ivec2 at = middle(c.downOn);
        UiInput::pointerDown(at.x, at.y, 3);
        frame(5);
        EXPECT_FALSE(VehicleInput::button(c.pedal)) << "nothing works during the cut-scene";
        if (c.liftedBefore) UiInput::pointerUp(at.x, at.y, 3);
        hood().controls->alpha = 1; // the cut-scene ends
        hood().controls->blocksRaycasts = true;
        frame(2);
        EXPECT_EQ(VehicleInput::button(c.pedal), !c.liftedBefore);
        EXPECT_FALSE(VehicleInput::button(c.other));
        UiInput::pointerUp(at.x, at.y, 3);
        frame();
        EXPECT_FALSE(VehicleInput::button(c.pedal)) << "lifted, it lets go";
    }
}

TEST_F(DriveControls, TheWheelDraggedRoundSteersTheBus) {
    VehicleInput::setGlobalMode(InputMode::SteeringWheel);
    startLevel(1, 1);
    frame(60);
    auto* wheel = hud("Controls/Wheel")->getComponent<SteeringWheel>();
    ASSERT_NE(wheel, nullptr);
    glm::ivec2 c = middle("Controls/Wheel");
    const float r = 90;
    UiInput::pointerDown(c.x, c.y - int(r)); // the top of the rim
    for (int deg = 15; deg <= 270; deg += 15) {
        float a = float(deg) * 3.14159265f / 180;
        UiInput::pointerMove(c.x + int(std::lround(r * std::sin(a))), c.y - int(std::lround(r * std::cos(a))));
    }
    EXPECT_NEAR(wheel->angle(), 270, 2.0f);
    frame(30);
    EXPECT_GT(bus().currentSteerAngle(), 5.0f) << "turned clockwise, the bus steers right";
    UiInput::pointerUp(c.x, c.y);
    frame(60);
    EXPECT_EQ(wheel->angle(), 0.0f) << "let go, it has sprung back";
    EXPECT_LT(std::fabs(bus().currentSteerAngle()), 1.0f);
}

} // namespace
} // namespace bl::test
