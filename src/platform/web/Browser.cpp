#include "platform/web/Browser.h"

#include <string_view>

namespace bl::web {

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX and '+' decoded; a broken escape is kept as it is.
std::string decode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += char(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}
} // namespace

std::vector<std::string> argumentsFromQuery(const std::string& query) {
    // Switches: "1", "true", "on" or nothing turn them on; anything else leaves them off.
    static constexpr std::string_view kSwitches[] = {"autopilot", "offline", "fps", "fixed-step"};
    // Options with a value.
    static constexpr std::string_view kValues[] = {"level", "seed", "platform", "start-scene", "remote-settings"};
    std::vector<std::string> args;
    std::string_view q = query;
    if (!q.empty() && q.front() == '?') q.remove_prefix(1);
    while (!q.empty()) {
        size_t amp = q.find('&');
        std::string_view pair = q.substr(0, amp);
        q = amp == std::string_view::npos ? std::string_view() : q.substr(amp + 1);
        if (pair.empty()) continue;
        size_t eq = pair.find('=');
        std::string name = decode(pair.substr(0, eq));
        std::string value = eq == std::string_view::npos ? std::string() : decode(pair.substr(eq + 1));
        bool known = false;
        for (std::string_view s : kSwitches)
            if (name == s) {
                known = true;
                if (value.empty() || value == "1" || value == "true" || value == "on") args.push_back("--" + name);
            }
        for (std::string_view v : kValues)
            if (name == v) {
                known = true;
                args.push_back("--" + name);
                args.push_back(value);
            }
        // Anything else goes on as an option, so the game says it does not know it.
        if (!known) args.push_back("--" + name);
    }
    return args;
}

} // namespace bl::web

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/input/Controllers.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiInput.h"
#include "platform/vehicle/VehicleInput.h"

namespace bl::web {

namespace {
World* g_world = nullptr;
std::function<bool()> g_frame;
std::string g_reply; // what the page's last question was answered with

EM_BOOL onOrientation(int, const EmscriptenDeviceOrientationEvent* e, void*) {
    const int angle = EM_ASM_INT({
        if (screen.orientation && typeof screen.orientation.angle === "number") return screen.orientation.angle;
        return typeof window.orientation === "number" ? window.orientation : 0;
    });
    if (std::isfinite(e->beta) && std::isfinite(e->gamma))
        Input::setDeviceTilt(Controllers::tiltFromOrientation(float(e->beta), float(e->gamma), angle));
    return EM_FALSE;
}

void frameOfPage() {
    if (!g_frame()) {
        emscripten_cancel_main_loop();
        BL_INFO("the game has stopped; reload the page to play again");
        return;
    }
    // The first frame is drawn: the page's clock marks it (the start-up benchmark reads it).
    static bool first = true;
    if (first) {
        first = false;
        EM_ASM({ performance.mark("bayline-first-frame"); });
    }
    // Saves reach the browser's storage once the frame that made them is over.
    EM_ASM({ if (Module.baylinePersist) Module.baylinePersist(); });
    // Tilt steering chosen: the page asks for the motion sensor where the browser
    // wants the player's leave first.
    static bool tiltAsked = false;
    if (!tiltAsked && VehicleInput::globalMode() == InputMode::Tilt) {
        tiltAsked = true;
        EM_ASM({ if (Module.baylineTiltChosen) Module.baylineTiltChosen(); });
    }
}
} // namespace

std::vector<std::string> pageArguments() {
    char* q = reinterpret_cast<char*>(EM_ASM_INT({
        const s = location.search || "";
        const n = lengthBytesUTF8(s) + 1;
        const p = _malloc(n);
        stringToUTF8(s, p, n);
        return p;
    }));
    std::string query = q ? q : "";
    free(q);
    return argumentsFromQuery(query);
}

void runFrames(World& world, std::function<bool()> frame) {
    g_world = &world;
    g_frame = std::move(frame);
    emscripten_set_deviceorientation_callback(nullptr, EM_FALSE, &onOrientation);
    emscripten_set_main_loop(&frameOfPage, 0, 1);
}

} // namespace bl::web

// Questions the page (and its tests) ask the running game; each answer is JSON.
extern "C" {

// The scene, the frame, the stored keys, the bus and the drive input.
EMSCRIPTEN_KEEPALIVE const char* bayline_web_state() {
    using namespace bl;
    nlohmann::json j;
    if (World* w = web::g_world) {
        j["scene"] = w->scenes().activeSceneName();
        j["frame"] = w->clock().frameCount;
        j["loading"] = w->scenes().loadPending();
        j["timeScale"] = w->clock().timeScale;
        for (SceneObject* o : w->findWithTag("Player")) {
            if (!o->activeInHierarchy()) continue;
            Vec3 p = o->transform.position(), e = o->transform.eulerAngles();
            j["player"] = {{"name", o->name}, {"position", {p.x, p.y, p.z}}, {"euler", {e.x, e.y, e.z}}};
            break;
        }
    }
    if (PrefsStore* s = prefs::store()) j["prefs"] = nlohmann::json::parse(s->dumpJson(), nullptr, false);
    j["drive"] = {{"mode", int(VehicleInput::globalMode())},
                  {"tilt", VehicleInput::tilt()},
                  {"deviceTilt", Input::deviceTilt() ? nlohmann::json(*Input::deviceTilt()) : nlohmann::json()},
                  {"accelerate", VehicleInput::button(VehicleInput::Button::Accelerate)},
                  {"brake", VehicleInput::button(VehicleInput::Button::Brake)}};
    web::g_reply = j.dump();
    return web::g_reply.c_str();
}

// Every control the player can press in the last laid-out frame: its path, its
// rectangle in CSS pixels from the top-left of the page, whether it takes presses.
EMSCRIPTEN_KEEPALIVE const char* bayline_web_controls() {
    using namespace bl;
    nlohmann::json list = nlohmann::json::array();
    const int width = UiInput::screenWidth(), height = UiInput::screenHeight();
    const double ratio = emscripten_get_device_pixel_ratio();
    if (World* w = web::g_world; w && width > 0 && height > 0) {
        for (const ui::UiNode& n : ui::collect(*w, width, height)) {
            // Buttons, the pedals and the steering controls, the sliders: whatever takes a press.
            std::string kind;
            for (Component* c : n.object->getComponents<Component>()) {
                const std::string& t = c->type().name;
                if (t == "Button" || t == "DriveButton" || t == "SteeringWheel" || t == "Slider" || t == "Scrollbar")
                    kind = t;
            }
            if (kind.empty()) continue;
            std::string path = n.object->name;
            for (Transform* t = n.object->transform.parent(); t; t = t->parent()) path = t->object().name + "/" + path;
            list.push_back({{"path", path},
                            {"kind", kind},
                            {"left", n.rect.min.x / ratio},
                            {"top", (float(height) - n.rect.max.y) / ratio},
                            {"right", n.rect.max.x / ratio},
                            {"bottom", (float(height) - n.rect.min.y) / ratio},
                            {"alpha", n.groupAlpha},
                            {"interactable", n.interactable}});
        }
    }
    web::g_reply = list.dump();
    return web::g_reply.c_str();
}
}
#endif
