#pragma once
// Keyboard state for game code: held keys, and keys pressed or released this frame.
// The window feeds it from SDL events; headless runs feed it from the script.
// Keys are named as the script writes them: "a".."z", "0".."9", "up", "down",
// "left", "right", "space", "escape", "return", "tab", "backspace", "lshift",
// "rshift", "lctrl", "rctrl", "f1".."f12". The back key is "escape" on desktop and
// the device back key on phones.
#include <string>
#include <string_view>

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
void reset();

} // namespace bl::Input
