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

float steeringRate() {
    // Two straight pieces through (0.4, 1), so the default setting is exactly
    // the steering the buses were tuned with.
    if (g_sensitivity <= kDefaultSensitivity) return 0.5f + 0.5f * (g_sensitivity / kDefaultSensitivity);
    return 1.0f + (g_sensitivity - kDefaultSensitivity) / (1.0f - kDefaultSensitivity);
}
float steeringGain() { return std::max(steeringRate(), 1.0f); }

void reset() {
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
    c.steer = keys != 0 ? keys : source;

    bool forward = button(Button::Accelerate) || key("up", "w");
    bool back = button(Button::Brake) || key("down", "s");
    if (forward && back) {
        c.brake = 1;
    } else if (forward) {
        if (forwardSpeed < -kReverseBelowSpeed) c.brake = 1; // still rolling backwards
        else c.throttle = 1;
    } else if (back) {
        if (forwardSpeed > kReverseBelowSpeed) c.brake = 1;
        else c.throttle = -1;
    }
    if (key("space", nullptr)) {
        c.throttle = 0;
        c.brake = 1;
    }
    return c;
}

} // namespace bl::VehicleInput
