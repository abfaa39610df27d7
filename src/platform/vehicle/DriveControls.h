#pragma once
// The on-screen driving controls of a level.
//
// DriveButton: a pedal or steering button that acts while it is held, not on a
// click: pressed when a pointer goes down on it, released when that pointer comes
// up (wherever it is by then), when the window loses the pointer, or when the
// button is hidden or destroyed.
//   { "type": "DriveButton", "button": 1 }   0 accelerate, 1 brake, 2 left, 3 right
//
// SteeringControls: shows the steering the chosen input mode uses and hides the
// rest, every frame, so a change in the settings shows at once: the left/right
// buttons in TouchButtons mode only, the wheel in SteeringWheel mode only; Tilt
// shows neither. The pedals stay in every mode.
//   { "type": "SteeringControls", "steerButtons": "HUD/Controls/Steer Buttons",
//     "wheel": "HUD/Controls/Wheel" }
#include "platform/reflect/Reflection.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/VehicleInput.h"

namespace bl {

class DriveButton : public PointerListener {
public:
    VehicleInput::Button button = VehicleInput::Button::Accelerate;

    bool held() const { return held_; }
    void onPointerDown() override;
    void onPointerUp() override;
    // A finger that went down on the pedal while the controls let touches through
    // (a cut-scene) and is still there presses it once they take touches again.
    void update() override;
    void onDisable() override;
    void onDestroy() override;

    static void reflect(Reflection<DriveButton>& r);

private:
    void set(bool on);
    bool held_ = false;
};

class SteeringControls : public Component {
public:
    Ref<SceneObject> steerButtons;
    Ref<SceneObject> wheel;

    void awake() override { update(); }
    void update() override;

    static void reflect(Reflection<SteeringControls>& r);
};

// Registers "DriveButton" and "SteeringControls" for scene data.
void registerDriveControlTypes();

} // namespace bl
