#pragma once
// An on-screen pedal or steering button: holds its VehicleInput button down for as
// long as a pointer presses it, and lets go when the pointer comes up or the
// widget is hidden, so a bus is never left accelerating by a control that vanished.
//   { "type": "DriveButton", "button": 1 }   // 0 accelerate, 1 brake, 2 left, 3 right
#include "platform/reflect/Reflection.h"
#include "platform/ui/Button.h"
#include "platform/vehicle/VehicleInput.h"

namespace bl {

class DriveButton : public PointerListener {
public:
    VehicleInput::Button button = VehicleInput::Button::Accelerate;

    void onPointerDown() override;
    void onPointerUp() override;
    void onDisable() override;
    bool held() const { return held_; }

    static void reflect(Reflection<DriveButton>& r);

private:
    bool held_ = false;
};

} // namespace bl
