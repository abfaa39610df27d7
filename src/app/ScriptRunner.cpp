/*
 * Steps through a list of script commands against the running world and prints answers as lines on
 * standard output. step runs commands from pc_ until one has to wait, fails or quits, or the list
 * ends; a waiting command keeps pc_ where it is and is tried again at the next call. Screenshots
 * and interface questions are just queued there, and after the frame is drawn the caller has to
 * empty the queues with takeShots and printRects. Until both are empty, step holds back other
 * kinds of command.
 */
#include "app/ScriptRunner.h"

#include <iostream>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/World.h"
#include "platform/services/Autopilot.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiInput.h"
#include "platform/ui/UiQuery.h"

namespace bl::app {

namespace {

// Time comparisons allow for the rounding of summed frame times.
constexpr double kTimeSlack = 1e-9;

// The object at "Root/Child/...", the root found among the active objects; null
// unless the whole path is active.
SceneObject* findActivePath(World& world, const std::string& path) {
    // Without a slash this is npos, so the root lookup takes the whole string and the root itself
    // is the answer.
    size_t slash = path.find('/');
    SceneObject* root = world.find(std::string_view(path).substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    Transform* t = root->transform.find(std::string_view(path).substr(slash + 1));
    return t && t->object().activeInHierarchy() ? &t->object() : nullptr;
}

// Prints the first tagged object that is active in the hierarchy; if there is none, the line holds
// the tag alone.
void dumpTagged(World& world, const std::string& tag) {
    nlohmann::json j = {{"tag", tag}};
    for (SceneObject* o : world.findWithTag(tag)) {
        if (!o->activeInHierarchy()) continue;
        Vec3 p = o->transform.position(), e = o->transform.eulerAngles();
        j["name"] = o->name;
        j["position"] = {p.x, p.y, p.z};
        j["euler"] = {e.x, e.y, e.z};
        break;
    }
    std::cout << j.dump() << std::endl;
}

// A pending load means not ready even if the name matches, as when the active scene is being
// loaded again. One frame must also have run in it.
bool sceneReady(World& world, const std::string& name) {
    SceneManager& scenes = world.scenes();
    return scenes.activeSceneName() == name && scenes.framesInActiveScene() >= 1 && !scenes.loadPending();
}

} // namespace

// The first call sets the deadline and later calls compare with it. Reaching the deadline exactly
// is not yet over: 5 s begun at 10 run out just after 15, so the awaited condition is still tested
// at 15. Callers clear waiting_ on success, or the next wait would inherit this deadline.
bool ScriptRunner::waitFor(double now, double seconds) {
    if (!waiting_) {
        waiting_ = true;
        until_ = now + seconds;
    }
    return now > until_ + kTimeSlack;
}

ScriptRunner::Status ScriptRunner::step(World& world) {
    // Unscaled time keeps waits in real seconds while the world runs in slow motion. It is read
    // once, so all commands of one call share the same moment.
    const double now = world.clock().unscaledTime;
    using K = ScriptCommand::Kind;
    while (pc_ < cmds_.size()) {
        const ScriptCommand& c = cmds_[pc_];
        // A screenshot or rect shows the frame the commands before it lead to;
        // whatever follows waits for the next frame, so it cannot change the
        // scene under the picture.
        const bool query = c.kind == K::Rect || c.kind == K::Text || c.kind == K::Buttons || c.kind == K::Texts;
        // Shots and questions in a row share one frame. In "screenshot, rect, quit" the first two
        // are queued together, and quit runs in a later call, once the queues have been emptied.
        if ((!shots_.empty() || !rects_.empty()) && c.kind != K::Screenshot && !query) return Status::Running;
        switch (c.kind) {
        case K::Wait:
            if (!waiting_) {
                waiting_ = true;
                until_ = now + c.seconds;
            }
            // Ends as soon as the deadline is reached, unlike waitFor, so a wait of 0 s falls
            // through to the next command in the same call.
            if (now + kTimeSlack < until_) return Status::Running;
            waiting_ = false;
            break;
        case K::UntilScene:
            // The condition is tested before the deadline, so a scene that becomes ready in the
            // very frame the time runs out still counts.
            if (sceneReady(world, c.name)) {
                waiting_ = false;
                break;
            }
            if (waitFor(now, c.seconds)) {
                BL_ERROR("script ", file_, " line ", c.line, ": scene '", c.name, "' not reached within ",
                         c.seconds, " s (active: '", world.scenes().activeSceneName(), "')");
                return Status::Timeout;
            }
            return Status::Running;
        case K::UntilActive:
            if (findActivePath(world, c.name)) {
                waiting_ = false;
                break;
            }
            if (waitFor(now, c.seconds)) {
                BL_ERROR("script ", file_, " line ", c.line, ": '", c.name, "' not active within ", c.seconds,
                         " s");
                return Status::Timeout;
            }
            return Status::Running;
        case K::Call: {
            Component* comp = world.findComponentByTypeName(c.name);
            if (!comp) {
                // The optional form forgives a missing component and nothing else: an unknown
                // method or a refused argument below still fails the script.
                if (c.optional) {
                    BL_INFO("script ", file_, " line ", c.line, ": no live ", c.name, "; call? skipped");
                    break;
                }
                BL_ERROR("script ", file_, " line ", c.line, ": no live ", c.name,
                         " in the loaded scenes (write call? for a call that may find none)");
                return Status::Failed;
            }
            const MethodInfo* m = comp->type().findMethod(c.method);
            // A call written without an argument passes an empty string.
            if (!m || !m->call(*comp, c.arg.value_or(""))) {
                BL_ERROR("script ", file_, " line ", c.line, ": ", c.name, ".", c.method, " refused '",
                         c.arg.value_or(""), "'");
                return Status::Failed;
            }
            break;
        }
        case K::KeyDown:
            Input::pressKey(c.name);
            break;
        case K::KeyUp:
            Input::releaseKey(c.name);
            break;
        case K::SetInt:
            prefs::setInt(c.name, c.intValue);
            break;
        case K::SetFloat:
            prefs::setFloat(c.name, c.floatValue);
            break;
        case K::SetString:
            prefs::setString(c.name, c.text);
            break;
        case K::Autopilot:
            Autopilot::setEnabled(c.on);
            break;
        case K::Screenshot:
            shots_.push_back(c.name);
            break;
        case K::Rect:
        case K::Text:
        case K::Buttons:
        case K::Texts:
            // The whole command is kept, since printRects needs its kind as well as its path.
            rects_.push_back(c);
            break;
        case K::Draw:
            drawing_ = c.on;
            break;
        case K::DumpPrefs:
            if (auto* s = prefs::store()) std::cout << s->dumpJson() << std::endl;
            break;
        case K::PointerDown:
        case K::PointerMove:
        case K::PointerUp:
            // Pointer 0 also moves the mouse, before the interface gets the event; other pointers
            // reach the interface alone.
            if (c.intValue == 0) Input::setMousePosition(c.x, c.y);
            if (c.kind == K::PointerDown)
                UiInput::pointerDown(c.x, c.y, c.intValue);
            else if (c.kind == K::PointerMove)
                UiInput::pointerMove(c.x, c.y, c.intValue);
            else
                UiInput::pointerUp(c.x, c.y, c.intValue);
            break;
        case K::Wheel:
            Input::addMouseWheel(0, c.floatValue);
            break;
        case K::DumpTagged:
            dumpTagged(world, c.name);
            break;
        case K::Quit:
            // The return skips the increment at the end of the loop, so pc_ moves on here.
            ++pc_;
            return Status::Quit;
        }
        // Reached by finished commands; those that wait, time out or fail have returned with pc_
        // still on them.
        ++pc_;
    }
    // Shots or questions at the very end of the script may still be queued when this is returned,
    // so the caller has to serve that frame before it stops.
    return Status::Done;
}

namespace {

// Left, low y, right, high y as the layout gives them; unlike the plain rect answer, rows are not
// flipped to count from the top.
nlohmann::ordered_json rectJson(const UiRect& r) { return {r.min.x, r.min.y, r.max.x, r.max.y}; }

void printJson(const nlohmann::ordered_json& j) {
    // Prints on one line. Bytes that are not valid UTF-8 are replaced, where the default handler
    // would throw.
    std::cout << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << std::endl;
}

// "text PATH VALUE" on one line: line breaks show as \n, the blanks around the
// text are left out.
void printText(World& world, const std::string& path, int width, int height) {
    SceneObject* target = findActivePath(world, path);
    std::optional<std::string> t = target ? ui::shownText(world, *target, width, height) : std::nullopt;
    if (!t) {
        std::cout << "text " << path << " none" << std::endl;
        return;
    }
    std::string v = *t;
    // The replacement is a backslash and the letter n, with no line break in it, so each pass
    // leaves one fewer and the loop ends.
    for (size_t at; (at = v.find('\n')) != std::string::npos;) v.replace(at, 1, "\\n");
    // For "  Hi " the first non-blank is at 2 and the last at 3, which keeps two characters. A
    // text of blanks alone has no such position and becomes empty.
    size_t a = v.find_first_not_of(' '), b = v.find_last_not_of(' ');
    v = a == std::string::npos ? std::string() : v.substr(a, b - a + 1);
    std::cout << "text " << path << ' ' << v << std::endl;
}

} // namespace

// One answer a question: for a rect, "rect PATH ..." with where the element was
// laid out in the frame just drawn, rows counted from the top as in a screenshot.
void ScriptRunner::printRects(World& world, int width, int height) {
    using K = ScriptCommand::Kind;
    // The queue is emptied before answering; left full, it would keep step at Running on the next
    // command that is not a shot or a question.
    for (const ScriptCommand& q : std::exchange(rects_, {})) {
        if (q.kind == K::Text) {
            printText(world, q.name, width, height);
            continue;
        }
        if (q.kind == K::Buttons) {
            for (const ui::ShownElement& e : ui::shownButtons(world, width, height))
                printJson({{"button", e.path}, {"rect", rectJson(e.rect)}, {"label", e.text}});
            continue;
        }
        if (q.kind == K::Texts) {
            for (const ui::ShownElement& e : ui::shownTexts(world, width, height))
                printJson({{"text", e.path}, {"rect", rectJson(e.rect)}, {"value", e.text}});
            continue;
        }
        const std::string& path = q.name;
        SceneObject* target = findActivePath(world, path);
        bool shown = false;
        if (target)
            for (const ui::UiNode& n : ui::collect(world, width, height)) {
                // The first node belonging to the object gives the answer. An active object
                // without a node in the layout is reported as "none", like an inactive path.
                if (n.object != target) continue;
                // Layout y grows upwards, so the top row comes from max.y: with a height of 720, y
                // from 100 to 150 prints as rows 570 to 620.
                std::cout << "rect " << path << ' ' << n.rect.min.x << ' ' << float(height) - n.rect.max.y
                          << ' ' << n.rect.max.x << ' ' << float(height) - n.rect.min.y << std::endl;
                shown = true;
                break;
            }
        if (!shown) std::cout << "rect " << path << " none" << std::endl;
    }
}

} // namespace bl::app
