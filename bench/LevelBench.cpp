// A whole level played by the autopilot, headless: how many seconds of game time
// one second of the machine buys, and what one frame of the level's logic and
// physics costs (median and 99th percentile: a long frame is a visible hitch).
// Then how long each scene takes to load, from the request until its first frame
// has run, which is what the player waits for.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "Percentiles.h"

#include "app/Runner.h"
#include "platform/core/Random.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/World.h"
#include "platform/services/Autopilot.h"
#include "state/Keys.h"

namespace {

using namespace bl;

void BM_AutopilotLevel(benchmark::State& state) {
    log::setStderr(false);
    app::registerAllTypes();
    auto store = PrefsStore::open(":memory:");
    prefs::install(store.get());
    Autopilot::setEnabled(true);
    double simulated = 0;
    std::vector<double> frameMs;
    for (auto _ : state) {
        Random::seed(7);
        prefs::setInt(keys::Level, int(state.range(0)));
        prefs::setInt(keys::Vehicle, 1);
        prefs::setInt(keys::On, 1);
        World world;
        world.scenes().setAssetsDir(BAYLINE_SOURCE_DATA_DIR);
        world.scenes().loadNow("Game Play");
        int frames = 0;
        while (world.scenes().activeSceneName() == "Game Play" && frames < 60 * 900) {
            auto t0 = std::chrono::steady_clock::now();
            world.frame(1.0f / 60);
            frameMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            ++frames;
        }
        simulated += frames / 60.0;
    }
    state.counters["game_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    state.counters["frame_median_ms"] = bench::quantile(frameMs, 0.5);
    state.counters["frame_p99_ms"] = bench::quantile(frameMs, 0.99);
    state.counters["game_s"] = simulated / double(state.iterations());
    Autopilot::setEnabled(false);
    prefs::install(nullptr);
    log::setStderr(true);
}
// The rate is per wall second (real time), not per second of this thread's CPU.
BENCHMARK(BM_AutopilotLevel)->Arg(3)->Arg(13)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Each scene of the build order, loaded into a world that already holds the
// objects that survive scene loads, as after the splash.
void BM_LoadScene(benchmark::State& state, const std::string& scene) {
    log::setStderr(false);
    app::registerAllTypes();
    auto store = PrefsStore::open(":memory:");
    prefs::install(store.get());
    prefs::setInt(keys::Level, 1);
    prefs::setInt(keys::Vehicle, 1);
    prefs::setInt(keys::On, 1);
    Random::seed(7);
    World world;
    world.scenes().setAssetsDir(BAYLINE_SOURCE_DATA_DIR);
    for (const std::string& p : world.scenes().persistentPrefabs())
        if (SceneObject* obj = world.scenes().instantiate(p)) world.dontDestroyOnLoad(*obj);
    bool ok = true;
    for (auto _ : state) {
        ok = world.scenes().loadNow(scene);
        if (!ok) break;
        world.frame(1.0f / 60);
    }
    prefs::install(nullptr);
    log::setStderr(true);
    if (!ok) state.SkipWithError(("cannot load " + scene).c_str());
}
BENCHMARK_CAPTURE(BM_LoadScene, Splash, std::string("Splash"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadScene, VehicleSelection, std::string("Vehicle Selection"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadScene, LevelSelection, std::string("Level Selection"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadScene, GamePlay, std::string("Game Play"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadScene, GameOver, std::string("Game Over"))->Unit(benchmark::kMillisecond);

} // namespace
