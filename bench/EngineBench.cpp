// Engine costs: one frame of a busy scene, and reading a large scene file: a made-up
// town, and the game's own level scene.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "app/Runner.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/World.h"

namespace {

using namespace bl;

// A typical small game component: a little arithmetic every frame and physics tick.
class Spinner : public Component {
public:
    float speed = 90;
    float angle = 0;
    int ticks = 0;
    void update() override { angle += speed * Time::deltaTime(); }
    void fixedUpdate() override { ++ticks; }
    static void reflect(Reflection<Spinner>& r) {
        r.field("speed", &Spinner::speed);
        r.field("angle", &Spinner::angle);
    }
};

// Holds data only: costs nothing per frame, as most scene components do.
class Marker : public Component {
public:
    int value = 0;
    Ref<SceneObject> target;
    static void reflect(Reflection<Marker>& r) {
        r.field("value", &Marker::value);
        r.field("target", &Marker::target);
    }
};

void registerTypes() {
    Registry::get().add<Spinner>("Spinner");
    Registry::get().add<Marker>("Marker");
}

void BM_FrameWith10kComponents(benchmark::State& state) {
    registerTypes();
    log::setStderr(false);
    World world;
    world.scenes().setBuildOrder({"Bench"});
    world.scenes().addSceneSource("Bench", {{"objects", nlohmann::json::array()}});
    world.scenes().loadNow("Bench");
    // 5,000 objects with a ticking and a data-only component each.
    for (int i = 0; i < 5000; ++i) {
        SceneObject& o = world.createObject("o" + std::to_string(i));
        o.addComponent<Spinner>();
        o.addComponent<Marker>();
    }
    world.frame(1.0f / 60);
    for (auto _ : state) world.frame(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * 10000);
    log::setStderr(true);
}
BENCHMARK(BM_FrameWith10kComponents)->Unit(benchmark::kMicrosecond);

void BM_LoadSceneOf5000Objects(benchmark::State& state) {
    registerTypes();
    log::setStderr(false);
    namespace fs = std::filesystem;
    std::string dir = fs::temp_directory_path() / ("bayline-bench-" + std::to_string(getpid()));
    fs::create_directories(dir + "/scenes");
    nlohmann::json objs = nlohmann::json::array();
    // 500 roots of 9 children each: a town of streets with props.
    for (int r = 0; r < 500; ++r) {
        nlohmann::json kids = nlohmann::json::array();
        for (int k = 0; k < 9; ++k)
            kids.push_back({{"name", "prop" + std::to_string(k)},
                            {"position", {k, 0, r}},
                            {"rotation", {0, k * 10, 0}},
                            {"components", {{{"type", "Marker"}, {"value", k}, {"target", "street" + std::to_string(r)}}}}});
        objs.push_back({{"name", "street" + std::to_string(r)},
                        {"tag", "Street"},
                        {"components", {{{"type", "Spinner"}, {"speed", r}}}},
                        {"children", kids}});
    }
    {
        std::ofstream(dir + "/scenes/scenes.json") << R"({"scenes": ["Town", "Empty"]})";
        std::ofstream(dir + "/scenes/Town.json") << nlohmann::json{{"objects", objs}}.dump();
        std::ofstream(dir + "/scenes/Empty.json") << R"({"objects": []})";
    }
    World world;
    world.scenes().setAssetsDir(dir);
    for (auto _ : state) {
        world.scenes().loadNow("Town");
        state.PauseTiming();
        world.scenes().loadNow("Empty");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 5000);
    fs::remove_all(dir);
    log::setStderr(true);
}
BENCHMARK(BM_LoadSceneOf5000Objects)->Unit(benchmark::kMillisecond);

// The shipped "Game Play" scene (1,700 town boxes, the level's scripts) read from
// data/ and built, with every game type registered: the scene-load part of a
// headless level's start-up, without the process around it. The templates it names
// are read at the first load only, as in a run of the game.
void BM_LoadGamePlayScene(benchmark::State& state) {
    app::registerAllTypes();
    log::setStderr(false);
    auto store = PrefsStore::open(":memory:");
    prefs::install(store.get());
    {
        World world;
        if (!world.scenes().setAssetsDir(BAYLINE_SOURCE_DATA_DIR)) {
            state.SkipWithError(world.scenes().lastError().c_str());
        } else {
            world.scenes().addSceneSource("Empty", {{"objects", nlohmann::json::array()}});
            for (auto _ : state) {
                if (!world.scenes().loadNow("Game Play")) {
                    state.SkipWithError(world.scenes().lastError().c_str());
                    break;
                }
                state.PauseTiming();
                world.scenes().loadNow("Empty");
                state.ResumeTiming();
            }
        }
    }
    prefs::install(nullptr);
    log::setStderr(true);
}
BENCHMARK(BM_LoadGamePlayScene)->Unit(benchmark::kMillisecond);

} // namespace
