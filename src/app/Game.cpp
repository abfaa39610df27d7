#include "app/Game.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <thread>
#include <utility>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/Script.h"
#include "level/HoodScript.h"
#include "menus/GameSettingsManager.h"
#include "platform/app/Window.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/World.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/services/Autopilot.h"
#include "platform/services/ConfigFiles.h"
#include "platform/services/OpenUrl.h"
#include "platform/services/Reachability.h"
#include "platform/services/RemoteSettings.h"
#include "platform/services/WebGet.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiInput.h"
#include "platform/vehicle/VehicleInput.h"
#include "state/Progress.h"

namespace fs = std::filesystem;

namespace bl::app {

namespace {

constexpr float kHeadlessFrame = 1.0f / 60.0f;
constexpr double kMinFrameSeconds = 1.0 / 144.0;

std::string exeDir() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.parent_path().string();
}

bool hasSceneList(const std::string& dir) {
    std::error_code ec;
    return !dir.empty() && fs::is_regular_file(fs::path(dir) / "scenes" / "scenes.json", ec);
}

// The object at "Root/Child/...", the root found among the active objects; null
// unless the whole path is active.
SceneObject* findActivePath(World& world, const std::string& path) {
    size_t slash = path.find('/');
    SceneObject* root = world.find(std::string_view(path).substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    Transform* t = root->transform.find(std::string_view(path).substr(slash + 1));
    return t && t->object().activeInHierarchy() ? &t->object() : nullptr;
}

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

// Executes the QA script, a few commands a frame, before the frame runs.
class ScriptRunner {
public:
    ScriptRunner(std::vector<ScriptCommand> cmds, std::string file) : cmds_(std::move(cmds)), file_(std::move(file)) {}

    enum class Status { Running, Done, Quit, Timeout, Failed };

    // Screenshots asked for this frame, taken once the frame is drawn.
    std::vector<std::string> takeShots() { return std::exchange(shots_, {}); }
    // Interface elements whose rectangles were asked for this frame.
    std::vector<std::string> takeRects() { return std::exchange(rects_, {}); }
    // Whether this frame is to be drawn: drawing is on, or a shot or rect wants it.
    bool wantsDrawing() const { return drawing_ || !shots_.empty() || !rects_.empty(); }

    Status step(World& world) {
        double now = world.clock().unscaledTime;
        while (pc_ < cmds_.size()) {
            const ScriptCommand& c = cmds_[pc_];
            using K = ScriptCommand::Kind;
            // A screenshot or rect shows the frame the commands before it lead to;
            // whatever follows waits for the next frame, so it cannot change the
            // scene under the picture.
            if ((!shots_.empty() || !rects_.empty()) && c.kind != K::Screenshot && c.kind != K::Rect)
                return Status::Running;
            switch (c.kind) {
            case K::Wait:
                if (!waiting_) {
                    waiting_ = true;
                    until_ = now + c.seconds;
                }
                if (now + 1e-9 < until_) return Status::Running;
                waiting_ = false;
                break;
            case K::UntilScene:
                if (!waiting_) {
                    waiting_ = true;
                    until_ = now + c.seconds;
                }
                if (world.scenes().activeSceneName() == c.name && world.scenes().framesInActiveScene() >= 1 &&
                    !world.scenes().loadPending()) {
                    waiting_ = false;
                    break;
                }
                if (now > until_ + 1e-9) {
                    BL_ERROR("script ", file_, " line ", c.line, ": scene '", c.name, "' not reached within ",
                             c.seconds, " s (active: '", world.scenes().activeSceneName(), "')");
                    return Status::Timeout;
                }
                return Status::Running;
            case K::UntilActive:
                if (!waiting_) {
                    waiting_ = true;
                    until_ = now + c.seconds;
                }
                if (findActivePath(world, c.name)) {
                    waiting_ = false;
                    break;
                }
                if (now > until_ + 1e-9) {
                    BL_ERROR("script ", file_, " line ", c.line, ": '", c.name, "' not active within ", c.seconds,
                             " s");
                    return Status::Timeout;
                }
                return Status::Running;
            case K::Call: {
                Component* comp = world.findComponentByTypeName(c.name);
                if (!comp) {
                    BL_ERROR("script ", file_, " line ", c.line, ": no live ", c.name, " in the loaded scenes");
                    break;
                }
                const MethodInfo* m = comp->type().findMethod(c.method);
                if (!m || !m->call(*comp, c.arg.value_or(""))) {
                    BL_ERROR("script ", file_, " line ", c.line, ": ", c.name, ".", c.method, " refused '",
                             c.arg.value_or(""), "'");
                    return Status::Failed;
                }
                break;
            }
            case K::KeyDown: Input::pressKey(c.name); break;
            case K::KeyUp: Input::releaseKey(c.name); break;
            case K::SetInt: prefs::setInt(c.name, c.intValue); break;
            case K::SetFloat: prefs::setFloat(c.name, c.floatValue); break;
            case K::SetString: prefs::setString(c.name, c.text); break;
            case K::Autopilot: Autopilot::setEnabled(c.on); break;
            case K::Screenshot: shots_.push_back(c.name); break;
            case K::Rect: rects_.push_back(c.name); break;
            case K::Draw: drawing_ = c.on; break;
            case K::DumpPrefs:
                if (auto* s = prefs::store()) std::cout << s->dumpJson() << std::endl;
                break;
            case K::PointerDown:
                if (c.intValue == 0) Input::setMousePosition(c.x, c.y);
                UiInput::pointerDown(c.x, c.y, c.intValue);
                break;
            case K::PointerMove:
                if (c.intValue == 0) Input::setMousePosition(c.x, c.y);
                UiInput::pointerMove(c.x, c.y, c.intValue);
                break;
            case K::PointerUp:
                if (c.intValue == 0) Input::setMousePosition(c.x, c.y);
                UiInput::pointerUp(c.x, c.y, c.intValue);
                break;
            case K::Wheel: Input::addMouseWheel(0, c.floatValue); break;
            case K::DumpTagged: dumpTagged(world, c.name); break;
            case K::Quit: ++pc_; return Status::Quit;
            }
            ++pc_;
        }
        return Status::Done;
    }

private:
    std::vector<ScriptCommand> cmds_;
    std::string file_;
    std::vector<std::string> shots_;
    std::vector<std::string> rects_;
    bool drawing_ = true;
    size_t pc_ = 0;
    bool waiting_ = false;
    double until_ = 0;
};

// Keeps the global services pointed at this run's objects and detaches them at
// the end, whichever way the run ends.
struct ServiceScope {
    std::unique_ptr<PrefsStore> prefs;
    std::unique_ptr<Analytics> analytics;
    ~ServiceScope() {
        // A world-clock request still under way must not outlive the run by much.
        WebGet::cancelAll(1.0);
        prefs::install(nullptr);
        analytics::install(nullptr);
        log::closeFile();
    }
};

// One "rect PATH ..." line: where the element was laid out in the frame just drawn,
// rows counted from the top as in a screenshot.
void printRect(World& world, const std::string& path, int width, int height) {
    SceneObject* target = findActivePath(world, path);
    if (target)
        for (const ui::UiNode& n : ui::collect(world, width, height)) {
            if (n.object != target) continue;
            std::cout << "rect " << path << ' ' << n.rect.min.x << ' ' << float(height) - n.rect.max.y << ' '
                      << n.rect.max.x << ' ' << float(height) - n.rect.min.y << std::endl;
            return;
        }
    std::cout << "rect " << path << " none" << std::endl;
}

} // namespace

std::string defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/bayline";
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] ? home : ".") + "/.local/share/bayline";
}

std::string findAssetsDir(const std::string& option) {
    if (!option.empty()) return hasSceneList(option) ? option : std::string();
    std::string exe = exeDir();
    const std::string candidates[] = {exe + "/data", exe + "/../share/bayline", BAYLINE_INSTALL_DATA_DIR,
                                      BAYLINE_SOURCE_DATA_DIR};
    for (const auto& c : candidates)
        if (hasSceneList(c)) return fs::weakly_canonical(c).string();
    return {};
}

int run(const Options& o) {
    ServiceScope services;
    std::string dataDir = o.dataDir.empty() ? defaultDataDir() : o.dataDir;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (!fs::is_directory(dataDir, ec)) {
        std::fprintf(stderr, "bayline: cannot use data directory %s\n", dataDir.c_str());
        return 1;
    }
    log::openFile(dataDir + "/log.txt");
    BL_INFO("bayline starting: data directory ", dataDir, ", seed ", o.seed,
            o.headless ? ", headless" : ", windowed");

    Random::seed(o.seed);
    Application::setPlatform(o.platform);
    Application::clearQuit();
    Application::setInternetReachable(o.offline ? false : Reachability::machineHasNetwork());
    Autopilot::setEnabled(o.autopilot);
    Input::reset();

    services.prefs = PrefsStore::open(dataDir + "/prefs.sqlite");
    prefs::install(services.prefs.get());
    progress::atStartUp();
    services.analytics = std::make_unique<JsonlAnalytics>(dataDir + "/analytics.jsonl");
    analytics::install(services.analytics.get());

    std::string assets = findAssetsDir(o.assetsDir);
    if (assets.empty()) {
        BL_ERROR("no game data found", o.assetsDir.empty() ? "" : " in ", o.assetsDir,
                 " (looked for scenes/scenes.json)");
        return o.assetsDir.empty() ? 1 : 2;
    }
    ConfigFiles::setDirs(assets, dataDir);

    RemoteSettings::clear();
    RemoteSettings::mergeFile(assets + "/config/remote-settings.json", false);
    RemoteSettings::mergeFile(dataDir + "/remote-settings.json", false);
    if (!o.remoteSettings.empty() && !RemoteSettings::mergeFile(o.remoteSettings, true)) return 2;

    registerAllTypes();
    // The player's saved graphics, steering and music choices hold from the first frame.
    GameSettingsManager::applyStoredSettings();

    std::unique_ptr<ScriptRunner> script;
    if (!o.script.empty()) {
        ScriptParse sp = loadScript(o.script);
        if (!sp.error.empty()) {
            BL_ERROR(sp.error);
            return 2;
        }
        script = std::make_unique<ScriptRunner>(std::move(sp.commands), o.script);
    }

    // Sound: the windowed game mixes its own; headless runs keep the null device.
    // Opened before the world, so it outlives it and the first scene's sounds reach it.
    std::unique_ptr<Mixer> mixer;
    if (!o.headless) {
        std::string audioError;
        mixer = Mixer::open(audioError);
        if (mixer) {
            mixer->addSynthClips();
            mixer->loadClips(assets + "/audio");
            installAudioDevice(mixer.get());
        } else {
            BL_WARN(audioError, " (playing without sound)");
        }
    }

    World world;
    SceneManager& scenes = world.scenes();
    if (!scenes.setAssetsDir(assets)) return 1;

    std::string first = scenes.buildOrder().front();
    if (!o.startScene.empty()) {
        if (scenes.buildIndexOf(o.startScene) < 0) {
            BL_ERROR("--start-scene: no scene '", o.startScene, "' in the build order");
            return 2;
        }
        first = o.startScene;
        // The objects that survive scene loads exist first, as if the player had
        // come the normal way.
        for (const std::string& p : scenes.persistentPrefabs())
            if (SceneObject* obj = scenes.instantiate(p)) world.dontDestroyOnLoad(*obj);
    }
    if (!scenes.loadNow(first)) return 1;

    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    if (!o.headless) {
        std::string err;
        window = Window::open("Bayline", o.windowWidth, o.windowHeight, err);
        if (!window) {
            BL_ERROR(err, " (run with --headless to play without a window)");
            return 1;
        }
        renderer = Renderer::create(err);
        if (!renderer) {
            BL_ERROR("renderer: ", err);
            return 1;
        }
        renderer->setFpsOverlay(o.fps);
        // Links leave the game only for a player at a real screen: an offscreen
        // window (screenshots, checks) records them like a headless run does.
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        const bool offscreen = driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy");
        OpenUrl::setLaunching(!offscreen);
    }

    uint64_t maxFrames = UINT64_MAX;
    if (o.frames) maxFrames = *o.frames;
    double maxSeconds = o.seconds ? *o.seconds : -1;
    int status = 0;
    bool reached = o.untilScene.empty();
    double last = Window::now();

    bool wasFocused = true;
    for (uint64_t frame = 0;; ++frame) {
        if (frame >= maxFrames) break;
        if (maxSeconds >= 0 && world.clock().unscaledTime + 1e-9 >= maxSeconds) break;
        float dt = kHeadlessFrame;
        if (window) {
            if (!window->pollEvents()) break;
            // The game goes quiet in the background.
            if (mixer) mixer->setBackgroundMuted(!window->focused() || window->minimized());
            double now = Window::now();
            if (!o.fixedStep) dt = float(std::min(0.25, std::max(0.0, now - last)));
            last = now;
        }
        Input::beginFrame();
        VehicleInput::feedTilt(UiInput::screenWidth());
        // The back key pauses a level, and so does the window losing focus or
        // being minimised: a player who looks away expects the clock to wait.
        if (HoodScript* hood = HoodScript::instance.get();
            hood && (Input::getKeyDown("escape") || (window && wasFocused && !window->focused())))
            hood->PauseFromPlatform();
        if (window) {
            wasFocused = window->focused();
            Application::notifyPause(!window->focused() || window->minimized());
        }
        bool quitAfterFrame = false;
        if (script) {
            auto st = script->step(world);
            // The frame still runs, so commands just before the quit (a screenshot) take effect.
            if (st == ScriptRunner::Status::Quit) quitAfterFrame = true;
            if (st == ScriptRunner::Status::Timeout) {
                status = 3;
                break;
            }
            if (st == ScriptRunner::Status::Failed) {
                status = 2;
                break;
            }
        }
        world.frame(dt);
        bool draw = window && (!script || script->wantsDrawing());
        if (draw) {
            if (Input::getKeyDown("f3")) renderer->setFpsOverlay(!renderer->fpsOverlay());
            renderer->render(world, window->width(), window->height());
            if (Input::getKeyDown("f12"))
                window->saveScreenshot(dataDir + "/screenshot-" + std::to_string(world.clock().frameCount) + ".png");
        }
        if (script) {
            for (const std::string& file : script->takeShots()) {
                if (window) window->saveScreenshot(file);
                else BL_WARN("screenshot ", file, ": a headless run draws nothing; none taken");
            }
            for (const std::string& path : script->takeRects())
                printRect(world, path, window ? window->width() : 1280, window ? window->height() : 720);
        }
        if (draw) window->present();
        if (window) {
            // Without vsync (offscreen, some drivers) the loop would spin thousands
            // of frames a second; hold it near the display's pace instead. A fixed
            // step runs as fast as it draws: game time no longer follows the clock.
            double spent = Window::now() - last;
            if (!o.fixedStep && spent < kMinFrameSeconds)
                std::this_thread::sleep_for(std::chrono::duration<double>(kMinFrameSeconds - spent));
        }
        if (o.untilFirstFrame) {
            // Whoever started us measures up to this line; the exit is not part of it.
            std::cout << "first frame" << std::endl;
            BL_INFO("first frame ", window ? "presented" : "run", " in scene '", scenes.activeSceneName(), "'");
            break;
        }
        if (!reached && scenes.activeSceneName() == o.untilScene && scenes.framesInActiveScene() >= 1) {
            reached = true;
            BL_INFO("scene '", o.untilScene, "' reached after ", world.clock().frameCount, " frames");
            break;
        }
        if (Application::quitRequested() || quitAfterFrame) break;
    }
    if (status == 0 && !reached) {
        BL_ERROR("--until-scene: '", o.untilScene, "' not reached; active scene is '", scenes.activeSceneName(),
                 "'");
        status = 3;
    }
    if (o.dumpPrefs && services.prefs) std::cout << services.prefs->dumpJson() << std::endl;
    BL_INFO("bayline stopping after ", world.clock().frameCount, " frames, status ", status);
    return status;
}

int runMain(const std::vector<std::string>& args) {
    ParseResult p = parseOptions(args);
    if (!p.error.empty()) {
        std::fprintf(stderr, "bayline: %s\n", p.error.c_str());
        return 2;
    }
    if (p.options.help) {
        std::fputs(helpText(), stdout);
        return 0;
    }
    return run(p.options);
}

} // namespace bl::app
