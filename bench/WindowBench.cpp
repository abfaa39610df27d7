// The game's own window (the offscreen video driver when no display is set), the
// way the player sees it: each scene of the build order loaded until its first
// frame is drawn and presented, and the level played by the autopilot with every
// frame timed from one present to the next (game logic, physics, drawing and the
// present together) at each quality level.
//
// These run last of the drawing benchmarks: the window's GL context is the
// current one from here on.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "Percentiles.h"
#include "app/Runner.h"
#include "platform/core/Random.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/LaunchPicture.h"
#include "platform/render/Quality.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/World.h"
#include "platform/services/Autopilot.h"
#include "platform/ui/Font.h"
#include "platform/window/Window.h"
#include "state/Keys.h"

namespace {

using namespace bl;
using Clock = std::chrono::steady_clock;

struct Screen {
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::string error;
};

Screen& screen() {
    static Screen s = [] {
        Screen x;
        x.window = Window::open("Bayline", 1280, 720, x.error);
        if (x.window) x.renderer = Renderer::create(x.error);
        return x;
    }();
    return s;
}

// CPU time of every thread of the process (the software renderer's too), in ms.
double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](timeval t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Draws the world's frame and presents it; returns once the frame is done.
void drawAndPresent(Screen& s, World& world) {
    s.window->pollEvents();
    s.renderer->render(world, s.window->width(), s.window->height());
    s.window->present();
    s.renderer->finish();
}

const char* qualityName(int level) {
    return level == Quality::LOW ? "LOW" : level == Quality::MEDIUM ? "MEDIUM" : "HIGH";
}

struct PrefsScope {
    std::unique_ptr<PrefsStore> store = PrefsStore::open(":memory:");
    PrefsScope() {
        log::setStderr(false);
        app::registerAllTypes();
        prefs::install(store.get());
        prefs::setInt(keys::Level, 1);
        prefs::setInt(keys::Vehicle, 1);
        prefs::setInt(keys::On, 1);
        Random::seed(7);
    }
    ~PrefsScope() {
        Autopilot::setEnabled(false);
        prefs::install(nullptr);
        Quality::setLevel(Quality::MEDIUM);
        log::setStderr(true);
    }
};

// The game's data, and the objects that survive scene loads made, as after the splash.
void keepPersistentObjects(World& world) {
    world.scenes().setAssetsDir(BAYLINE_SOURCE_DATA_DIR);
    for (const std::string& p : world.scenes().persistentPrefabs())
        if (SceneObject* obj = world.scenes().instantiate(p)) world.dontDestroyOnLoad(*obj);
}

// A scene loaded, from the request to its first frame presented, in a world that
// holds the objects surviving scene loads, as after the splash. first_ms is the
// first load of the scene in this process (meshes uploaded, shaders compiled for
// it); the iteration time is the mean over the loads.
void BM_LoadSceneDrawn(benchmark::State& state, const std::string& scene) {
    Screen& s = screen();
    if (!s.renderer) {
        state.SkipWithError(("no window: " + s.error).c_str());
        return;
    }
    PrefsScope scope;
    World world;
    keepPersistentObjects(world);
    double first = -1;
    for (auto _ : state) {
        auto t0 = Clock::now();
        if (!world.scenes().loadNow(scene)) {
            state.SkipWithError(("cannot load " + scene).c_str());
            return;
        }
        world.frame(1.0f / 60);
        drawAndPresent(s, world);
        if (first < 0) first = msSince(t0);
    }
    state.counters["first_ms"] = first;
}
BENCHMARK_CAPTURE(BM_LoadSceneDrawn, Splash, std::string("Splash"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadSceneDrawn, VehicleSelection, std::string("Vehicle Selection"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadSceneDrawn, LevelSelection, std::string("Level Selection"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadSceneDrawn, GamePlay, std::string("Game Play"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadSceneDrawn, GameOver, std::string("Game Over"))->Unit(benchmark::kMillisecond);

// The launch picture of the splash, 1280x720. /0: the key of the frame (the
// interface's draw list built and hashed with the atlas texels it samples): what a
// start without a good picture adds to its first frame. /1: a later start's first
// frame from the picture: the key, the file mapped, uploaded and copied into the
// window, presented, and finished. Neither has the first-time costs of a new
// process (the driver's first upload, fresh pages), which BM_FirstFrame has.
void BM_LaunchPicture(benchmark::State& state) {
    Screen& s = screen();
    if (!s.renderer) {
        state.SkipWithError(("no window: " + s.error).c_str());
        return;
    }
    PrefsScope scope;
    World world;
    keepPersistentObjects(world);
    if (!world.scenes().loadNow("Splash")) {
        state.SkipWithError("cannot load Splash");
        return;
    }
    world.frame(1.0f / 60);
    const int w = s.window->width(), h = s.window->height();
    const std::string file =
        (std::filesystem::temp_directory_path() / ("bayline-bench-launch-" + std::to_string(::getpid())))
            .string();
    {
        LaunchPicture keep(file);
        keep.show(world, w, h);
        s.renderer->render(world, w, h);
        if (!keep.keepIfSame(world, w, h)) {
            state.SkipWithError("the splash gave no launch picture");
            return;
        }
    }
    for (auto _ : state) {
        if (state.range(0) == 0) {
            benchmark::DoNotOptimize(LaunchPicture::frameKey(world, w, h, Font::shared()));
        } else {
            LaunchPicture shown(file);
            if (!shown.show(world, w, h)) {
                state.SkipWithError("the kept picture was not shown");
                break;
            }
            s.window->present();
            s.renderer->finish();
        }
    }
    std::remove(file.c_str());
    state.SetLabel(state.range(0) == 0 ? "key" : "shown");
}
BENCHMARK(BM_LaunchPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Level 1 with the first bus and the autopilot at the wheel, 1280x720: each frame
// is the game's frame (logic, physics), the drawing and the present, timed from
// one present to the next.
void BM_GameFrameAtPresent(benchmark::State& state) {
    Screen& s = screen();
    if (!s.renderer) {
        state.SkipWithError(("no window: " + s.error).c_str());
        return;
    }
    const int level = int(state.range(0));
    PrefsScope scope;
    prefs::setInt(keys::Graphics, level);
    Quality::setLevel(level);
    Quality::setShadows(true);
    Autopilot::setEnabled(true);
    World world;
    world.scenes().setAssetsDir(BAYLINE_SOURCE_DATA_DIR);
    if (!world.scenes().loadNow("Game Play")) {
        state.SkipWithError("cannot load Game Play");
        return;
    }
    // Past the level's opening, with the bus under way; drawn, so the targets exist.
    for (int i = 0; i < 120; ++i)
        world.frame(1.0f / 60);
    drawAndPresent(s, world);
    std::vector<double> frameMs;
    auto last = Clock::now();
    const double cpu0 = processCpuMs();
    for (auto _ : state) {
        if (world.scenes().activeSceneName() == "Game Play") world.frame(1.0f / 60);
        drawAndPresent(s, world);
        auto now = Clock::now();
        frameMs.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    // The work of a frame on every thread: the game's, the driver's and the
    // software rasteriser's.
    state.counters["frame_cpu_ms"] = frameMs.empty() ? 0 : (processCpuMs() - cpu0) / double(frameMs.size());
    state.counters["frame_median_ms"] = bench::quantile(frameMs, 0.5);
    state.counters["frame_p99_ms"] = bench::quantile(frameMs, 0.99);
    double total = 0;
    for (double ms : frameMs)
        total += ms;
    state.counters["fps"] = total > 0 ? 1000.0 * double(frameMs.size()) / total : 0;
    state.counters["msaa"] = s.renderer->msaaSamples();
    state.counters["shadowMap"] = s.renderer->shadowMapSize();
    state.counters["smoothing_pass"] = s.renderer->smoothingPass() ? 1 : 0;
    state.SetLabel(qualityName(level));
}
BENCHMARK(BM_GameFrameAtPresent)
    ->DenseRange(Quality::LOW, Quality::HIGH)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

} // namespace
