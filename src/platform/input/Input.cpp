/*
 * Holds the current state of keys, controllers, mouse and tilt, fed by the event side and read by
 * the game. Held keys, buttons, axes, mouse position and tilt change at once, while presses, key
 * releases and wheel movement collect in "next" stores until beginFrame publishes them for one
 * frame. Pads are merged when read, so a query sees all of them as one. B and Start also act as
 * the escape key, through the same pressKey and releaseKey the keyboard uses. Everything lives in
 * unguarded globals, so calls must not overlap across threads.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <string>

namespace bl::Input {
namespace {
// The transparent comparator lets a string_view be looked up without building a string.
std::set<std::string, std::less<>> g_held, g_down, g_up, g_nextDown, g_nextUp;

constexpr int kAxes = int(PadAxis::Count);
constexpr int kButtons = int(PadButton::Count);

struct Pad {
    std::array<float, kAxes> axes{};
    std::array<bool, kButtons> buttons{};
};
std::map<int, Pad> g_pads;
// Presses are kept per button, not per pad, so they outlive the removal of the pad that made them.
std::array<bool, kButtons> g_padDown{}, g_padNextDown{};

std::optional<Vec2> g_mouse;
Vec2 g_wheel{0, 0}, g_nextWheel{0, 0};
std::optional<float> g_tilt;

// The position of a name is its enum value, so both name lists must stay in the enums' order.
constexpr std::array<std::string_view, kAxes> kAxisNames = {"leftx", "lefty", "rightx", "righty", "lefttrigger",
                                                            "righttrigger"};
constexpr std::array<std::string_view, kButtons> kButtonNames = {
    "a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder",
    "dpup", "dpdown", "dpleft", "dpright"};

int axisIndex(std::string_view n) {
    for (int i = 0; i < kAxes; ++i)
        if (kAxisNames[size_t(i)] == n) return i;
    return -1;
}
int buttonIndex(std::string_view n) {
    for (int i = 0; i < kButtons; ++i)
        if (kButtonNames[size_t(i)] == n) return i;
    return -1;
}

bool isTrigger(PadAxis a) { return a == PadAxis::LeftTrigger || a == PadAxis::RightTrigger; }

// Raw device units to the game's range, with the rest position's jitter removed.
float scaleAxis(PadAxis a, int raw) {
    // The raw range is lopsided: -32768 / 32767 falls just below -1 and is clamped.
    float v = std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f);
    if (isTrigger(a)) {
        v = std::max(v, 0.0f);
        return v < 0.05f ? 0.0f : v;
    }
    float m = std::abs(v);
    if (m <= kStickDeadZone) return 0.0f;
    // Stretches what lies beyond the dead zone back to 0..1, so the value starts from 0 at the
    // edge instead of jumping. Were the dead zone 0.2, a push of 0.6 would give 0.4 / 0.8 = 0.5.
    return std::copysign((m - kStickDeadZone) / (1.0f - kStickDeadZone), v);
}

bool isBackButton(PadButton b) { return b == PadButton::B || b == PadButton::Start; }

bool anyPadHoldsBack() {
    for (auto& [id, p] : g_pads)
        if (p.buttons[size_t(PadButton::B)] || p.buttons[size_t(PadButton::Start)]) return true;
    return false;
}
} // namespace

// Letters count in lower case only. pressKey doesn't consult this list, so callers that take names
// from outside must check them here.
bool isKeyName(std::string_view n) {
    static const std::set<std::string, std::less<>> named = {
        "up", "down", "left", "right", "space", "escape", "return", "tab", "backspace",
        "lshift", "rshift", "lctrl", "rctrl", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8",
        "f9", "f10", "f11", "f12"};
    if (n.size() == 1 && ((n[0] >= 'a' && n[0] <= 'z') || (n[0] >= '0' && n[0] <= '9'))) return true;
    return named.count(n) > 0;
}

bool getKey(std::string_view n) { return g_held.count(n) > 0; }
bool getKeyDown(std::string_view n) { return g_down.count(n) > 0; }
bool getKeyUp(std::string_view n) { return g_up.count(n) > 0; }
bool backKeyDown() { return getKeyDown(kBackKey); }

void pressKey(std::string_view n) {
    if (g_held.count(n)) return; // key repeat
    g_held.emplace(n);
    g_nextDown.emplace(n);
}

// A key that isn't held is ignored, so no release shows up without a press before it.
void releaseKey(std::string_view n) {
    auto it = g_held.find(n);
    if (it == g_held.end()) return;
    g_held.erase(it);
    g_nextUp.emplace(n);
}

// Call once per frame, before the game reads input. A key tapped between two calls is down and up
// in the same frame though getKey is already false; a second call in that frame would wipe both.
void beginFrame() {
    g_down = std::move(g_nextDown);
    g_up = std::move(g_nextUp);
    // A moved-from set has no guaranteed content, so it is emptied explicitly.
    g_nextDown.clear();
    g_nextUp.clear();
    g_padDown = std::exchange(g_padNextDown, {});
    g_wheel = std::exchange(g_nextWheel, Vec2(0, 0));
}

// Pads are forgotten too; one still connected comes back with its next axis or button event.
void reset() {
    g_held.clear();
    g_down.clear();
    g_up.clear();
    g_nextDown.clear();
    g_nextUp.clear();
    g_pads.clear();
    g_padDown = {};
    g_padNextDown = {};
    g_mouse.reset();
    g_wheel = g_nextWheel = Vec2(0, 0);
    g_tilt.reset();
}

// ------------------------------------------------------------ game controllers

bool isAxisName(std::string_view n) { return axisIndex(n) >= 0; }
bool isButtonName(std::string_view n) { return buttonIndex(n) >= 0; }

// The pad pushed furthest wins, with its sign kept: -0.8 on one and 0.5 on another gives -0.8.
// Values are not added, so the result stays in range.
float getAxis(PadAxis a) {
    int i = int(a);
    if (i < 0 || i >= kAxes) return 0;
    float best = 0;
    for (auto& [id, p] : g_pads)
        if (std::abs(p.axes[size_t(i)]) > std::abs(best)) best = p.axes[size_t(i)];
    return best;
}
bool getButton(PadButton b) {
    int i = int(b);
    if (i < 0 || i >= kButtons) return false;
    for (auto& [id, p] : g_pads)
        if (p.buttons[size_t(i)]) return true;
    return false;
}
// True also when one pad presses a button that another is already holding, since each pad's change
// is noted separately.
bool getButtonDown(PadButton b) {
    int i = int(b);
    return i >= 0 && i < kButtons && g_padDown[size_t(i)];
}

float getAxis(std::string_view n) {
    int i = axisIndex(n);
    return i < 0 ? 0.0f : getAxis(PadAxis(i));
}
bool getButton(std::string_view n) {
    int i = buttonIndex(n);
    return i >= 0 && getButton(PadButton(i));
}
bool getButtonDown(std::string_view n) {
    int i = buttonIndex(n);
    return i >= 0 && getButtonDown(PadButton(i));
}

int controllerCount() { return int(g_pads.size()); }

void controllerAdded(int id) { g_pads.try_emplace(id); }

void controllerRemoved(int id) {
    auto it = g_pads.find(id);
    if (it == g_pads.end()) return;
    bool heldBack = it->second.buttons[size_t(PadButton::B)] || it->second.buttons[size_t(PadButton::Start)];
    g_pads.erase(it);
    // Erasing the pad drops its own buttons, but escape is a shared key and must be let go here,
    // unless another pad still holds B or Start.
    if (heldBack && !anyPadHoldsBack()) releaseKey("escape");
}

void setControllerAxis(int id, PadAxis axis, int raw) {
    int i = int(axis);
    if (i < 0 || i >= kAxes) return;
    // Indexing creates the pad if its id is new, so an event counts even without controllerAdded
    // before it.
    g_pads[id].axes[size_t(i)] = scaleAxis(axis, raw);
}

void setControllerButton(int id, PadButton button, bool pressed) {
    int i = int(button);
    if (i < 0 || i >= kButtons) return;
    Pad& p = g_pads[id];
    bool was = p.buttons[size_t(i)];
    if (was == pressed) return;
    // Must be taken before the button changes, as escape follows the combined state of all pads.
    // Holding B and then pressing Start sends no second press; letting go of B keeps escape held,
    // and letting go of Start releases it.
    bool backBefore = anyPadHoldsBack();
    p.buttons[size_t(i)] = pressed;
    if (pressed) g_padNextDown[size_t(i)] = true;
    if (isBackButton(button)) {
        bool backNow = anyPadHoldsBack();
        if (backNow && !backBefore) pressKey("escape");
        if (!backNow && backBefore) releaseKey("escape");
    }
}

// ------------------------------------------------------------ mouse

std::optional<Vec2> mousePosition() { return g_mouse; }
void setMousePosition(int x, int y) { g_mouse = Vec2(float(x), float(y)); }
void mouseLeft() { g_mouse.reset(); }
Vec2 mouseWheel() { return g_wheel; }
void addMouseWheel(float x, float y) {
    // One NaN or infinity would spoil the whole frame's sum, so such steps are dropped.
    if (std::isfinite(x) && std::isfinite(y)) g_nextWheel += Vec2(x, y);
}

// ------------------------------------------------------------ device tilt

std::optional<float> deviceTilt() { return g_tilt; }
void setDeviceTilt(std::optional<float> t) {
    // Clamping would let NaN through, so a non-finite reading counts as no sensor.
    if (t && !std::isfinite(*t)) t.reset();
    if (t) t = std::clamp(*t, -1.0f, 1.0f);
    g_tilt = t;
}

} // namespace bl::Input
