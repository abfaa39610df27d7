// A whole level played by the autopilot, headless: how many seconds of game time
// one second of the machine buys.
#include <benchmark/benchmark.h>

#include "app/Game.h"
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
            world.frame(1.0f / 60);
            ++frames;
        }
        simulated += frames / 60.0;
    }
    state.counters["game_s_per_wall_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    Autopilot::setEnabled(false);
    prefs::install(nullptr);
    log::setStderr(true);
}
BENCHMARK(BM_AutopilotLevel)->Arg(3)->Arg(13)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
