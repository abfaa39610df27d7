#pragma once
// A fresh World per test, and a component that writes "<name>:<hook>" to a shared
// log for every engine hook it receives, so tests can assert exact orders. Tests
// give a Recorder actions to run on a hook ("on") before its object goes live.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/Log.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/World.h"
#include "platform/time/Routine.h"
#include "platform/time/Time.h"

namespace bl::testing {

// A 60 Hz frame, and a frame exactly one physics step long.
inline constexpr float kFrame = 1.0f / 60;
inline constexpr float kStepFrame = Clock::kFixedStep;

using HookLog = std::vector<std::string>;

class Recorder : public Component {
public:
    static inline HookLog* log = nullptr;

    std::string label; // written to the log; the object's name when empty
    int value = 0;
    Ref<SceneObject> target;
    std::map<std::string, std::function<void(Recorder&)>, std::less<>> on;

    void awake() override { hook("awake"); }
    void onEnable() override { hook("onEnable"); }
    void start() override { hook("start"); }
    void fixedUpdate() override { hook("fixedUpdate"); }
    void update() override { hook("update"); }
    void lateUpdate() override { hook("lateUpdate"); }
    void onDisable() override { hook("onDisable"); }
    void onDestroy() override { hook("onDestroy"); }

    // Targets of delayed calls.
    void Ping() { hook("Ping"); }
    void Pong() { hook("Pong"); }

    std::string who() const { return label.empty() ? object().name : label; }
    void note(std::string_view what) const {
        if (log) log->push_back(who() + ":" + std::string(what));
    }
    void hook(std::string_view h) {
        note(h);
        if (auto it = on.find(h); it != on.end()) {
            auto fn = it->second; // the action may replace itself
            fn(*this);
        }
    }

    static void reflect(Reflection<Recorder>& r) {
        r.field("label", &Recorder::label);
        r.field("value", &Recorder::value);
        r.field("target", &Recorder::target);
        r.method("Ping", &Recorder::Ping);
        r.method("Pong", &Recorder::Pong);
    }
};

// Records the systems' frame slots into the same log.
class RecordingSystem : public System {
public:
    void fixedStep(float) override { put("fixedStep"); }
    void frameStep() override { put("frameStep"); }
    void lateStep() override { put("lateStep"); }

private:
    static void put(const char* what) {
        if (Recorder::log) Recorder::log->push_back(std::string("system:") + what);
    }
};

// Sets its flag when destroyed: tells whether a routine's locals were torn down.
struct Guard {
    bool* gone;
    explicit Guard(bool* g) : gone(g) { *gone = false; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { *gone = true; }
};

class WorldFixture : public ::testing::Test {
protected:
    WorldFixture() {
        Registry::get().add<Recorder>("Recorder");
        Recorder::log = &log;
        log::setStderr(false);
        log::setSink(&WorldFixture::sink, this);
    }
    ~WorldFixture() override {
        log::setSink(nullptr, nullptr);
        log::setStderr(true);
        Recorder::log = nullptr;
    }

    // An object with a Recorder in the active scene (or under `parent`); `setup`
    // runs before the object goes live, so it can give actions to awake/onEnable.
    SceneObject& spawn(std::string name, const std::function<void(Recorder&)>& setup = {},
                       Transform* parent = nullptr) {
        SceneObject& o = world.createStaged(std::move(name), world.scenes().activeSceneId());
        if (parent) {
            o.transform.setParent(parent, false);
            world.moveToScene(o, parent->object().sceneId());
        }
        Recorder* r = o.addComponent<Recorder>();
        if (setup) setup(*r);
        world.activateStaged(o);
        return o;
    }
    static Recorder& rec(SceneObject& o) { return *o.getComponent<Recorder>(); }

    void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) world.frame(dt);
    }
    // The log so far, emptied.
    HookLog take() { return std::exchange(log, {}); }
    // Entries of one recorder, without its name.
    static HookLog entriesOf(const HookLog& l, const std::string& who) {
        HookLog out;
        for (auto& e : l)
            if (e.rfind(who + ":", 0) == 0) out.push_back(e.substr(who.size() + 1));
        return out;
    }
    static long countOf(const HookLog& l, const std::string& entry) { return std::count(l.begin(), l.end(), entry); }

    bool logged(std::string_view part) const {
        for (auto& m : messages)
            if (m.find(part) != std::string::npos) return true;
        return false;
    }

    HookLog log;
    std::vector<std::string> messages; // warnings and errors the engine logged
    World world;

private:
    static void sink(log::Level level, std::string_view line, void* user) {
        if (level >= log::Level::Warn) static_cast<WorldFixture*>(user)->messages.emplace_back(line);
    }
};

} // namespace bl::testing
