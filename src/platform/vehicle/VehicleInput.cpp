/*
 * Keeps the player's driving controls as shared state and turns them into one DriveCommand.
 * Setters store the mode, buttons, wheel angle, tilt and sensitivity, and read combines the
 * current mode's steering with keyboard and gamepad. In Tilt mode feedTilt must run before read
 * for the steering to be current. Sensitivity is not applied in read; the caller does that with
 * steeringRate and steeringGain.
 */
#include "platform/vehicle/VehicleInput.h"

#include <algorithm>
#include <cmath>

#include "platform/input/Input.h"

namespace bl::VehicleInput {

namespace {
InputMode g_mode = InputMode::TouchButtons;
bool g_buttons[4] = {false, false, false, false};
float g_wheel = 0;
float g_tilt = 0;
float g_sensitivity = kDefaultSensitivity;
bool g_tiltFromMouse = false;

bool key(const char* a, const char* b) { return Input::getKey(a) || (b && Input::getKey(b)); }
float finite(float v) { return std::isfinite(v) ? v : 0.0f; }
} // namespace

void setGlobalMode(InputMode mode) {
    switch (mode) {
    case InputMode::TouchButtons:
    case InputMode::SteeringWheel:
    case InputMode::Tilt: g_mode = mode; break;
    default: g_mode = InputMode::TouchButtons; break; // an unknown stored value
    }
}
InputMode globalMode() { return g_mode; }

void setButton(Button b, bool pressed) {
    // The button number can come from scene data, so it is checked before it indexes the array.
    int i = int(b);
    if (i >= 0 && i < 4) g_buttons[i] = pressed;
}
bool button(Button b) {
    int i = int(b);
    return i >= 0 && i < 4 && g_buttons[i];
}

void setWheelAngle(float degrees) { g_wheel = finite(degrees); }
float wheelAngle() { return g_wheel; }
void setTilt(float t) { g_tilt = std::clamp(finite(t), -1.0f, 1.0f); }
float tilt() { return g_tilt; }

void setSensitivity(float s) { g_sensitivity = std::isfinite(s) ? std::clamp(s, 0.0f, 1.0f) : kDefaultSensitivity; }
float sensitivity() { return g_sensitivity; }

// Sensitivity 0 gives 0.5, 0.2 gives 0.75, 0.4 gives 1, 0.7 gives 1.5 and 1 gives 2.
float steeringRate() {
    // Two straight pieces through (0.4, 1), so the default setting is exactly
    // the steering the buses were tuned with.
    if (g_sensitivity <= kDefaultSensitivity) return 0.5f + 0.5f * (g_sensitivity / kDefaultSensitivity);
    return 1.0f + (g_sensitivity - kDefaultSensitivity) / (1.0f - kDefaultSensitivity);
}
// Never below 1, so a low sensitivity slows the steering but still lets the wheels reach their
// full angle.
float steeringGain() { return std::max(steeringRate(), 1.0f); }
void feedTilt(int screenWidth) {
    if (g_mode != InputMode::Tilt) return;
    bool fromMouse = false;
    if (float stick = Input::getAxis(Input::PadAxis::RightX); stick != 0) {
        setTilt(stick);
    } else if (auto sensor = Input::deviceTilt()) {
        setTilt(*sensor);
    } else if (auto mouse = Input::mousePosition(); mouse && screenWidth > 0) {
        float half = 0.5f * float(screenWidth);
        // The added half pixel measures from the pixel's centre, which makes both window edges
        // symmetric: in a window 800 wide, x = 599.5 gives (600 - 400) / 400 = 0.5.
        setTilt((mouse->x + 0.5f - half) / half);
        fromMouse = true;
    } else if (g_tiltFromMouse) {
        // Only a tilt that came from the mouse is reset; one stored through setTilt by other code
        // stays.
        setTilt(0); // the mouse left the window
    }
    g_tiltFromMouse = fromMouse;
}

void reset() {
    g_tiltFromMouse = false;
    g_mode = InputMode::TouchButtons;
    g_sensitivity = kDefaultSensitivity;
    std::fill(std::begin(g_buttons), std::end(g_buttons), false);
    g_wheel = 0;
    g_tilt = 0;
}

DriveCommand read(float forwardSpeed) {
    DriveCommand c;

    float source = 0;
    switch (g_mode) {
    case InputMode::TouchButtons:
        source = (button(Button::Right) ? 1.0f : 0.0f) - (button(Button::Left) ? 1.0f : 0.0f);
        break;
    case InputMode::SteeringWheel: source = std::clamp(g_wheel / kWheelFullLockDegrees, -1.0f, 1.0f); break;
    case InputMode::Tilt: source = g_tilt; break;
    }
    float keys = (key("right", "d") ? 1.0f : 0.0f) - (key("left", "a") ? 1.0f : 0.0f);
    float stick = Input::getAxis(Input::PadAxis::LeftX);
    // Keys win over the stick and the stick over the mode's own source. Left and right pressed
    // together cancel to 0, which hands steering to the next in line.
    c.steer = keys != 0 ? keys : stick != 0 ? stick : source;

    float forward = button(Button::Accelerate) || key("up", "w") || Input::getButton(Input::PadButton::A)
                        ? 1.0f
                        : Input::getAxis(Input::PadAxis::RightTrigger);
    float back = button(Button::Brake) || key("down", "s") ? 1.0f : Input::getAxis(Input::PadAxis::LeftTrigger);
    if (forward > 0 && back > 0) {
        c.brake = std::max(forward, back);
    } else if (forward > 0) {
        if (forwardSpeed < -kReverseBelowSpeed) c.brake = forward; // still rolling backwards
        else c.throttle = forward;
    } else if (back > 0) {
        // Holding the back pedal first brakes a bus that moves forward, then becomes reverse
        // throttle once the speed is down to kReverseBelowSpeed, without being let go.
        if (forwardSpeed > kReverseBelowSpeed) c.brake = back;
        else c.throttle = -back;
    }
    // Comes last so that it overrides whatever the pedals chose; the steering is kept.
    if (key("space", nullptr)) {
        c.throttle = 0;
        c.brake = 1;
    }
    return c;
}

} // namespace bl::VehicleInput
