#include "platform/input/Input.h"

#include <set>
#include <string>

namespace bl::Input {
namespace {
std::set<std::string, std::less<>> g_held, g_down, g_up, g_nextDown, g_nextUp;
} // namespace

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

void releaseKey(std::string_view n) {
    auto it = g_held.find(n);
    if (it == g_held.end()) return;
    g_held.erase(it);
    g_nextUp.emplace(n);
}

void beginFrame() {
    g_down = std::move(g_nextDown);
    g_up = std::move(g_nextUp);
    g_nextDown.clear();
    g_nextUp.clear();
}

void reset() {
    g_held.clear();
    g_down.clear();
    g_up.clear();
    g_nextDown.clear();
    g_nextUp.clear();
}
} // namespace bl::Input
