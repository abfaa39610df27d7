#pragma once
// Keyboard, game-controller and mouse state for game code: held keys and buttons,
// and keys pressed or released this frame. The window feeds it from SDL events;
// headless runs feed it from the script.
// Keys are named as the script writes them: "a".."z", "0".."9", "up", "down",
// "left", "right", "space", "escape", "return", "tab", "backspace", "lshift",
// "rshift", "lctrl", "rctrl", "f1".."f12". The back key is "escape" on desktop and
// the device back key on phones; a controller's B and Start press it too.
//
// Game controllers (any number, plugged in and out while the game runs) are read
// as one: an axis is the strongest deflection over every controller, a button is
// held when any controller holds it. Axes: "leftx", "lefty", "rightx", "righty"
// (-1..1, right and down positive, with a small dead zone at rest) and
// "lefttrigger", "righttrigger" (0..1). Buttons: "a", "b", "x", "y", "back",
// "guide", "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder",
// "dpup", "dpdown", "dpleft", "dpright".
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Math.h"

namespace bl::Input {

bool getKey(std::string_view name);
bool getKeyDown(std::string_view name); // pressed during the last frame
bool getKeyUp(std::string_view name);   // released during the last frame

// The back key went down during the last frame: Escape on desktop, the device's
// back key on phones (which the window delivers as "escape" too).
inline constexpr const char* kBackKey = "escape";
bool backKeyDown();

// Whether the name is one the game knows.
bool isKeyName(std::string_view name);

// Feeding. Presses and releases between two frames count for the next frame.
void pressKey(std::string_view name);
void releaseKey(std::string_view name);
// Called by the runner at the start of every frame.
void beginFrame();
// Everything released: keys, controllers, mouse.
void reset();

// ------------------------------------------------------------ game controllers

enum class PadAxis { LeftX = 0, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
enum class PadButton {
    A = 0, B, X, Y, Back, Guide, Start, LeftStick, RightStick, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight, Count
};

// Stick travel treated as rest; the rest of the travel is spread over 0..1.
inline constexpr float kStickDeadZone = 0.15f;

float getAxis(std::string_view name);   // 0 for an unknown name
bool getButton(std::string_view name);  // false for an unknown name
bool getButtonDown(std::string_view name);
float getAxis(PadAxis axis);
bool getButton(PadButton button);
bool getButtonDown(PadButton button);
bool isAxisName(std::string_view name);
bool isButtonName(std::string_view name);
int controllerCount();

// Feeding, by the controller's id (any number the source keeps stable while the
// controller stays plugged in). raw is the axis as the device reports it,
// -32768..32767 for sticks and 0..32767 for triggers.
void controllerAdded(int id);
// Lets go of everything the controller held; a back key it held is released.
void controllerRemoved(int id);
void setControllerAxis(int id, PadAxis axis, int raw);
void setControllerButton(int id, PadButton button, bool pressed);

// ------------------------------------------------------------ mouse

// Where the mouse is, in window pixels (origin top-left), while it is over the
// window; nothing once it has left.
std::optional<Vec2> mousePosition();
void setMousePosition(int x, int y);
void mouseLeft();
// Wheel clicks during the last frame: y up (away from the player) positive,
// x right positive.
Vec2 mouseWheel();
void addMouseWheel(float x, float y);

// ------------------------------------------------------------ device tilt

// A phone's sideways tilt from its motion sensor, -1..1 (right positive); nothing
// where there is no sensor.
std::optional<float> deviceTilt();
void setDeviceTilt(std::optional<float> tilt);

} // namespace bl::Input
