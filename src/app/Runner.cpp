#include "app/Runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <random>
#include <string_view>
#include <thread>
#include <unistd.h>

#include "app/Commands.h"
#include "app/ScriptRunner.h"
#include "level/HoodScript.h"
#include "menus/GameSettingsManager.h"
#include "platform/window/Window.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Random.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/LaunchPicture.h"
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
#include "platform/ui/BackKey.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiInput.h"
#include "platform/vehicle/VehicleInput.h"
#include "state/Keys.h"
#include "state/Progress.h"
#include "state/Scenes.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/Browser.h"
#endif

namespace fs = std::filesystem;

namespace bl::app {

namespace {

constexpr float kHeadlessFrameSeconds = 1.0f / 60.0f;
constexpr double kMinFrameSeconds = 1.0 / 144.0; // a windowed loop's pace without vsync
constexpr double kMaxFrameSeconds = 0.25;        // one frame's game time after a stall
constexpr double kTimeSlack = 1e-9;              // rounding of summed frame times

std::string exeDir() {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.parent_path().string();
}

bool hasSceneList(const std::string& dir) {
    std::error_code ec;
    return !dir.empty() && fs::is_regular_file(fs::path(dir) / "scenes" / "scenes.json", ec);
}

} // namespace

// Keeps the global services pointed at this run's objects and detaches them at
// the end, whichever way the run ends.
struct Runner::Services {
    std::unique_ptr<PrefsStore> prefs;
    std::unique_ptr<Analytics> analytics;
    ~Services() {
        // A world-clock request still under way must not outlive the run by much.
        WebGet::cancelAll(1.0);
        prefs::install(nullptr);
        analytics::install(nullptr);
        log::closeFile();
    }
};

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

Runner::Runner(Options options) : o_(std::move(options)), services_(std::make_unique<Services>()) {
    // Without --seed every launch plays differently; the log keeps the seed, so
    // "--seed N" repeats the run.
    if (!o_.seed) o_.seed = uint64_t(std::random_device{}()) << 32 ^ std::random_device{}();
}

// The members go in reverse order: the renderer and window, then the scenes, then
// the sound and the services they use.
Runner::~Runner() = default;

int Runner::setUp() {
    if (int st = openDataDir(); st != kExitOk) return st;
    if (o_.headless) {
        if (int st = setUpGame(); st != kExitOk) return st;
    } else {
        std::string err;
        const std::string bake = dataDir_ + "/font-atlas.bin"; // the font, baked once, read after
#ifndef __EMSCRIPTEN__
        // The window is the slow part of a start (the display, the GL driver): the
        // game's own set-up runs beside it on a worker (none of it touches SDL), and
        // the font is read on another. On later starts both begin once the window
        // exists: while SDL and the driver's libraries are being loaded, threads
        // touching memory of their own slow the loader down by more than the set-up
        // takes, and the GL context, made next, still hides them. The very first
        // start (no kept font bake: the font is baked, the stores are made) has more
        // to do than that hides, so it starts both at once. The renderer comes after
        // both, as it reads the stored graphics settings.
        std::error_code ec;
        const bool firstStart = !fs::exists(bake, ec);
        Font::setSharedCacheFile(bake);
        std::future<int> game;
        auto startSetUp = [this, &game] {
            Font::prepareShared();
            game = std::async(std::launch::async, [this] { return setUpGame(); });
        };
        if (firstStart) startSetUp();
        window_ = Window::open("Bayline", o_.windowWidth, o_.windowHeight, err,
                               firstStart ? std::function<void()>() : std::function<void()>(startSetUp));
        if (!game.valid()) startSetUp(); // no window: the set-up's errors come first still
        if (int st = game.get(); st != kExitOk) return st;
#else // the browser build has no threads: the game's set-up, then the window
        if (int st = setUpGame(); st != kExitOk) return st;
        Font::setSharedCacheFile(bake);
        window_ = Window::open("Bayline", o_.windowWidth, o_.windowHeight, err);
#endif
        if (!window_) {
            BL_ERROR(err, " (run with --headless to play without a window)");
            return kExitNoWindow;
        }
    }
    if (int st = openWindow(); st != kExitOk) return st;
    reached_ = o_.untilScene.empty();
    frameStart_ = Window::now();
    return kExitOk;
}

int Runner::setUpGame() {
    if (int st = openServices(); st != kExitOk) return st;
    if (int st = readSettingsAndScript(); st != kExitOk) return st;
    openSound();
    return loadFirstScene();
}

int Runner::openDataDir() {
    dataDir_ = o_.dataDir.empty() ? defaultDataDir() : o_.dataDir;
    std::error_code made, ec;
    fs::create_directories(dataDir_, made);
    std::string why;
    if (fs::exists(dataDir_, ec) && !fs::is_directory(dataDir_, ec)) why = "not a directory";
    else if (!fs::is_directory(dataDir_, ec)) why = "cannot be made (" + made.message() + ")";
    else if (access(dataDir_.c_str(), W_OK) != 0) why = "not writable";
    if (!why.empty()) {
        std::fprintf(stderr, "bayline: cannot use data directory %s: %s\n", dataDir_.c_str(), why.c_str());
        return kExitUnusableData;
    }
    log::openFile(dataDir_ + "/log.txt");
    BL_INFO("bayline starting: data directory ", dataDir_, ", seed ", *o_.seed,
            o_.headless ? ", headless" : ", windowed");
    return kExitOk;
}

int Runner::openServices() {
    Random::seed(*o_.seed);
    Application::setPlatform(o_.platform);
    Application::clearQuit();
    Application::setInternetReachable(o_.offline ? false : Reachability::machineHasNetwork());
    Autopilot::setEnabled(o_.autopilot);
    Input::reset();

    services_->prefs = PrefsStore::open(dataDir_ + "/prefs.sqlite");
    prefs::install(services_->prefs.get());
    progress::atStartUp();
    services_->analytics = std::make_unique<JsonlAnalytics>(dataDir_ + "/analytics.jsonl");
    analytics::install(services_->analytics.get());

    assets_ = findAssetsDir(o_.assetsDir);
    if (assets_.empty()) {
        BL_ERROR("no game data found", o_.assetsDir.empty() ? "" : " in ", o_.assetsDir,
                 " (looked for scenes/scenes.json)");
        return kExitUnusableData;
    }
    ConfigFiles::setDirs(assets_, dataDir_);
    return kExitOk;
}

int Runner::readSettingsAndScript() {
    RemoteSettings::clear();
    RemoteSettings::mergeFile(assets_ + "/config/remote-settings.json", false);
    RemoteSettings::mergeFile(dataDir_ + "/remote-settings.json", false);
    if (!o_.remoteSettings.empty() && !RemoteSettings::mergeFile(o_.remoteSettings, true))
        return kExitBadInput;

    registerAllTypes();
    // The player's saved graphics, steering and music choices hold from the first frame.
    GameSettingsManager::applyStoredSettings();

    if (o_.script.empty()) return kExitOk;
    ScriptParse sp = loadScript(o_.script);
    if (!sp.error.empty()) {
        BL_ERROR(sp.error);
        return kExitBadInput;
    }
    script_ = std::make_unique<ScriptRunner>(std::move(sp.commands), o_.script);
    return kExitOk;
}

// Sound: the windowed game mixes its own; headless runs keep the null device.
// Made before the world, so it outlives it and the first scene's sounds reach it.
// The device and the sounds come after the first frame, off the game thread (see
// settleSound); the music started before then begins once it is made.
void Runner::openSound() {
    if (o_.headless) return;
    mixer_ = Mixer::openLater(assets_ + "/audio");
    installAudioDevice(mixer_.get());
}

// Once the first frame is on the screen: the mixer's worker opens the device and
// makes the sounds; each frame looks whether it is done.
void Runner::settleSound() {
    if (!mixer_ || soundSettled_) return;
    mixer_->startLoading();
    const Mixer::LoadState st = mixer_->update();
    soundSettled_ = st == Mixer::LoadState::Ready || st == Mixer::LoadState::Failed;
    if (st == Mixer::LoadState::Failed) {
        // The mixer is kept to the end: letting go of SDL's audio now would stall a frame.
        BL_WARN(mixer_->loadError(), " (playing without sound)");
        installAudioDevice(nullptr);
    }
}

int Runner::loadFirstScene() {
    world_ = std::make_unique<World>();
    world_->setDrawn(!o_.headless);
    SceneManager& scenes = world_->scenes();
    if (!scenes.setAssetsDir(assets_)) return kExitUnusableData;
    auto known = [&](const std::string& name) { return scenes.buildIndexOf(name) >= 0; };
    if (!o_.untilScene.empty() && !known(o_.untilScene)) {
        BL_ERROR("--until-scene: no scene '", o_.untilScene, "' in the build order");
        return kExitBadInput;
    }
    if (script_) {
        if (std::string err = script_->checkSceneNames(scenes.buildOrder()); !err.empty()) {
            BL_ERROR(err);
            return kExitBadInput;
        }
    }
    std::string first = scenes.buildOrder().front();
    std::string start = o_.startScene;
    if (o_.level) {
        // Straight into the level, as if the player had picked it: the level
        // selection opens the first level before anything is picked.
        if (prefs::getInt(keys::UnlockedLevel) < 1) prefs::setInt(keys::UnlockedLevel, 1);
        prefs::setInt(keys::Level, *o_.level);
        if (start.empty()) start = scenes::GamePlay;
    }
    if (!start.empty()) {
        if (!known(start)) {
            BL_ERROR("--start-scene: no scene '", start, "' in the build order");
            return kExitBadInput;
        }
        first = start;
        // The objects that survive scene loads exist first, as if the player had
        // come the normal way.
        for (const std::string& p : scenes.persistentPrefabs())
            if (SceneObject* obj = scenes.instantiate(p)) world_->dontDestroyOnLoad(*obj);
    }
    return scenes.loadNow(first) ? kExitOk : kExitUnusableData;
}

int Runner::layoutWidth() const { return window_ ? window_->width() : o_.windowWidth; }
int Runner::layoutHeight() const { return window_ ? window_->height() : o_.windowHeight; }

int Runner::openWindow() {
    // Without a window the interface is laid out, pressed and reported for a
    // screen of --window's size (1280 x 720 unless given).
    UiInput::setScreenSize(o_.windowWidth, o_.windowHeight);
    if (o_.headless) return kExitOk;
#ifndef __EMSCRIPTEN__
    // A start after one that kept its first screen shows that picture as its first
    // frame, and the renderer (its shaders) is made for the frame after.
    if (!o_.fps) launch_ = std::make_unique<LaunchPicture>(dataDir_ + "/launch-picture.bin");
    if (!launch_ || !launch_->mayShow(window_->width(), window_->height()))
#endif
        if (!ensureRenderer()) return kExitNoWindow;
    // Links leave the game only for a player at a real screen: an offscreen
    // window (screenshots, checks) records them like a headless run does.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    const bool offscreen =
        driver && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy");
    OpenUrl::setLaunching(!offscreen);
    return kExitOk;
}

bool Runner::ensureRenderer() {
    if (renderer_) return true;
    std::string err;
    renderer_ = Renderer::create(err);
    if (!renderer_) {
        BL_ERROR("renderer: ", err);
        return false;
    }
    renderer_->setFpsOverlay(o_.fps);
    return true;
}

// The frame, in this order:
//   1. the stop conditions (--frames, --seconds);
//   2. the window's events, and the frame's time (1/60 s headless or fixed-step,
//      else the real time since the last frame, at most a quarter second);
//   3. input: this frame's keys, pointer and tilt;
//   4. the pause when the back key is pressed or the window loses focus;
//   5. the script's commands due before this frame;
//   6. the world's frame: physics ticks due, frame ticks, routines, delayed calls,
//      tweens, late ticks, end-of-frame destruction and a pending scene load;
//   7. drawing (when a window shows and the script does not hold it off; the
//      first frame is the kept launch picture when that is exactly this frame);
//   8. the script's screenshots and rects of the frame just drawn;
//   9. presenting it;
//  10. the stop conditions that look at the frame (--until-first-frame,
//      --until-scene, a quit asked for by the game or the script);
//  11. the sound device and sounds, made on a worker from the first frame on.
bool Runner::step() {
    if (o_.frames && frame_ >= *o_.frames) return false;
    if (o_.seconds && world_->clock().unscaledTime + kTimeSlack >= *o_.seconds) return false;
    if (window_ && !window_->pollEvents()) return false;
    const float dt = frameTime();
    Input::beginFrame();
    VehicleInput::feedTilt(UiInput::screenWidth());
    pauseWhenAway();
    if (!runScript()) return false;
    world_->frame(dt);
    if (!draw()) return false;
    ++frame_;
    if (stopAfterFrame()) return false;
    settleSound();
    return true;
}

float Runner::frameTime() {
    if (!window_) return kHeadlessFrameSeconds;
    // The game goes quiet in the background.
    if (mixer_) mixer_->setBackgroundMuted(!window_->focused() || window_->minimized());
    const double now = Window::now();
    const double real = std::clamp(now - frameStart_, 0.0, kMaxFrameSeconds);
    frameStart_ = now;
    return o_.fixedStep ? kHeadlessFrameSeconds : float(real);
}

// The back key presses the top panel's back button (close, resume, the pause
// button, the hub's exit); in a level with none of them showing it pauses. The
// window losing focus or being minimised pauses a level too: a player who looks
// away expects the clock to wait.
void Runner::pauseWhenAway() {
    const bool back = Input::backKeyDown() && !BackKey::press(*world_, layoutWidth(), layoutHeight());
    if (HoodScript* hood = HoodScript::instance.get();
        hood && (back || (window_ && wasFocused_ && !window_->focused())))
        hood->PauseFromPlatform();
    if (window_) {
        wasFocused_ = window_->focused();
        Application::notifyPause(!window_->focused() || window_->minimized());
    }
}

// False when the script ends the run before this frame (a timeout or a failure).
bool Runner::runScript() {
    if (!script_) return true;
    switch (script_->step(*world_)) {
    // The frame still runs, so commands just before the quit (a screenshot) take effect.
    case ScriptRunner::Status::Quit:
        quitAfterFrame_ = true;
        return true;
    case ScriptRunner::Status::Timeout:
        status_ = kExitTimeout;
        return false;
    case ScriptRunner::Status::Failed:
        status_ = kExitBadInput;
        return false;
    default:
        return true;
    }
}

bool Runner::draw() {
    const bool drawn = window_ && (!script_ || script_->wantsDrawing());
    if (drawn) {
        const int w = window_->width(), h = window_->height();
        // The first frame is the kept picture of it when that is exactly this frame;
        // else it is drawn, and kept for the next start.
        const bool pictured = launch_ && frame_ == 0 && launch_->show(*world_, w, h);
        if (pictured) {
            UiInput::setScreenSize(w, h);
        } else {
            if (!ensureRenderer()) {
                status_ = kExitNoWindow;
                return false;
            }
            if (Input::getKeyDown("f3")) renderer_->setFpsOverlay(!renderer_->fpsOverlay());
            renderer_->render(*world_, w, h);
            // A frame a little after the first that shows the same is kept for
            // the next start (the first frames have more to do).
            if (launch_ && frame_ >= 2 && frame_ <= 30 && launch_->wanted() && !renderer_->fpsOverlay())
                launch_->keepIfSame(*world_, w, h);
        }
        if (Input::getKeyDown("f12"))
            window_->saveScreenshot(dataDir_ + "/screenshot-" + std::to_string(world_->clock().frameCount) +
                                    ".png");
    }
    if (script_) {
        for (const std::string& file : script_->takeShots()) {
            if (window_)
                window_->saveScreenshot(file);
            else
                BL_WARN("screenshot ", file, ": a headless run draws nothing; none taken");
        }
        script_->printRects(*world_, layoutWidth(), layoutHeight());
    }
    if (drawn) window_->present();
    return true;
}

bool Runner::stopAfterFrame() {
    SceneManager& scenes = world_->scenes();
    if (o_.untilFirstFrame) {
        // Whoever started us measures up to this line; the exit is not part of it.
        std::cout << "first frame" << std::endl;
        BL_INFO("first frame ", window_ ? "presented" : "run", " in scene '", scenes.activeSceneName(), "'");
        return true;
    }
    if (!reached_ && scenes.activeSceneName() == o_.untilScene && scenes.framesInActiveScene() >= 1) {
        reached_ = true;
        BL_INFO("scene '", o_.untilScene, "' reached after ", world_->clock().frameCount, " frames");
        return true;
    }
    return Application::quitRequested() || quitAfterFrame_;
}

// Without vsync (offscreen, some drivers) the loop would spin thousands of frames
// a second; hold it near the display's pace instead. A fixed step runs as fast as
// it draws: game time no longer follows the clock.
void Runner::pace() {
    if (!window_ || o_.fixedStep) return;
    const double spent = Window::now() - frameStart_;
    if (spent < kMinFrameSeconds)
        std::this_thread::sleep_for(std::chrono::duration<double>(kMinFrameSeconds - spent));
}

int Runner::finish() {
    // A run that ended before a frame could be kept for the launch picture (one
    // that stops after its first frame) draws it once more, unshown, to keep it.
    if (launch_ && launch_->wanted() && renderer_ && !renderer_->fpsOverlay() && window_) {
        renderer_->render(*world_, window_->width(), window_->height());
        launch_->keepIfSame(*world_, window_->width(), window_->height());
    }
    if (status_ == kExitOk && !reached_) {
        BL_ERROR("--until-scene: '", o_.untilScene, "' not reached; active scene is '",
                 world_->scenes().activeSceneName(), "'");
        status_ = kExitTimeout;
    }
    if (o_.dumpPrefs && services_->prefs) std::cout << services_->prefs->dumpJson() << std::endl;
    BL_INFO("bayline stopping after ", world_->clock().frameCount, " frames, status ", status_);
    return status_;
}

int run(const Options& options) {
#ifdef __EMSCRIPTEN__
    // In a page the browser calls the frames, and the run lasts as long as the page.
    auto* page = new Runner(options);
    if (int st = page->setUp(); st != kExitOk) return st;
    web::runFrames(page->world(), [page] { return page->step() || (page->finish(), false); });
#endif
    Runner runner(options);
    if (int st = runner.setUp(); st != kExitOk) return st;
    if (runner.windowed()) {
        while (runner.step())
            runner.pace();
    } else {
        while (runner.step()) {
        }
    }
    return runner.finish();
}

int runMain(const std::vector<std::string>& args) {
    ParseResult p = parseOptions(args);
    if (!p.error.empty()) {
        std::fprintf(stderr, "bayline: %s\n", p.error.c_str());
        return kExitBadInput;
    }
    if (p.options.help) {
        std::fputs(helpText().c_str(), stdout);
        return kExitOk;
    }
    return run(p.options);
}

} // namespace bl::app
