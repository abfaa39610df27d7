#pragma once
// The on-screen steering wheel: the player grabs it and turns it round like a real
// one. The angle follows the pointer's angle around the wheel's centre, adding up
// over whole turns (right, clockwise on screen, positive) and held to ±maxAngle;
// let go, it springs back to the centre at returnSpeed. The art on `wheel` (this
// object when unset) turns with it, and the angle steers the bus.
//   { "type": "SteeringWheel", "wheel": "HUD/Controls/Wheel/Rim", "maxAngle": 450,
//     "returnSpeed": 720, "driveVehicle": true }
// The object needs a graphic to catch the press (UiInput.h). A press very near the
// centre waits until the pointer moves out a little, where its angle means
// something.
#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/ui/Button.h"

namespace bl {

class SteeringWheel : public PointerListener {
public:
    Ref<SceneObject> wheel;
    float maxAngle = 450.0f;     // degrees either way
    float returnSpeed = 720.0f;  // degrees per second, real time
    bool driveVehicle = true;    // feeds VehicleInput::setWheelAngle

    // Degrees, right positive.
    float angle() const { return angle_; }
    bool held() const { return held_; }

    // The turn from `from` to `to` around `centre`, in degrees clockwise as seen on
    // screen (window pixels, y down), the short way round: -180..180.
    static float turnBetween(Vec2 centre, Vec2 from, Vec2 to);

    void onPointerDownAt(Vec2 window) override;
    void onPointerDrag(Vec2 window) override;
    void onPointerUp() override;
    void update() override;
    void onDisable() override;

    static void reflect(Reflection<SteeringWheel>& r);

private:
    // The wheel's centre in window pixels (y down), if it is shown.
    bool centre(Vec2& out) const;
    void setAngle(float a);
    float angle_ = 0;
    bool held_ = false;
    bool hasLast_ = false;
    Vec2 last_{0, 0};
};

} // namespace bl
