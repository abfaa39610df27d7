// Drawing costs: one frame of a town-sized scene (500 boxes on a ground plane, the
// sun with shadows, a HUD) at 1280 x 720, at each quality level, and the same for
// the real level with the autopilot driving through it. Runs offscreen; the frame
// is waited for, so the time is the whole frame, not only the submission.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "Percentiles.h"
#include "app/Runner.h"
#include "platform/core/Random.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/services/Autopilot.h"
#include "state/Keys.h"

#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/GlContext.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Quality.h"
#include "platform/render/Renderer.h"
#include "platform/scene/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace {

using namespace bl;

// The context and renderer shared by the benchmarks here. Either pointer may be null, and error
// then holds the reason. The renderer is declared after the context, so it is destroyed first,
// while the context still exists.
struct Gl {
    std::unique_ptr<GlContext> context;
    std::unique_ptr<Renderer> renderer;
    std::string error;
};

// Built on the first call and kept until the process ends, so later benchmarks skip the set-up. A
// failure is kept as well and not tried again. The renderer is made only once there is a context,
// so callers need to test the renderer alone.
Gl& gl() {
    static Gl g = [] {
        Gl x;
        // This is not the size that is drawn: each render() call passes its own 1280 x 720.
        x.context = GlContext::create(64, 64, x.error);
        if (x.context) x.renderer = Renderer::create(x.error);
        return x;
    }();
    return g;
}

// Fills the world with the same objects in the same places on each call, with nothing random, so
// rows at different quality levels draw the same town.
void buildTown(World& world) {
    SceneObject& cam = world.createObject("Main Camera");
    cam.transform.setLocalPosition({0, 6, -30});
    cam.transform.setLocalEulerAngles({12, 10, 0});
    cam.addComponent<Camera>()->farClip = 800;
    SceneObject& sun = world.createObject("Sun");
    sun.transform.setLocalEulerAngles({50, -30, 0});
    sun.addComponent<Light>();
    SceneObject& ground = world.createObject("Ground");
    MeshRenderer* g = ground.addComponent<MeshRenderer>();
    g->mesh = "plane";
    g->size = {600, 1, 600};
    g->color = {0.35f, 0.55f, 0.3f, 1};
    // 25 x 20 blocks, 12 m apart, of varied heights.
    for (int i = 0; i < 25; ++i)
        for (int j = 0; j < 20; ++j) {
            SceneObject& o = world.createObject("Block");
            // Heights run from 4 to 20 in steps of 2: i = 1, j = 1 gives 20 % 9 = 2, so 8. Placing
            // the block at h / 2 rests its base on the ground at y = 0.
            float h = 4.0f + float((i * 7 + j * 13) % 9) * 2.0f;
            o.transform.setLocalPosition({float(i - 12) * 12.0f, h / 2, float(j) * 12.0f});
            MeshRenderer* m = o.addComponent<MeshRenderer>();
            m->size = {8, h, 8};
            m->color = {0.5f + 0.02f * float(i % 10), 0.55f, 0.6f - 0.02f * float(j % 10), 1};
        }
    SceneObject& hud = world.createObject("HUD");
    hud.addComponent<Canvas>();
    for (int k = 0; k < 6; ++k) {
        SceneObject& e = world.createObject("Label", &hud.transform);
        RectTransform* rt = e.addComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0.5f, 1};
        // Offsets run from -600 to 400 in steps of 200; with labels 180 wide, neighbours stay 20
        // apart.
        rt->anchoredPosition = {float(k - 3) * 200.0f, -40, 0};
        rt->sizeDelta = {180, 60};
        e.addComponent<Image>()->color = {0, 0, 0, 0.4f};
        Text* t = e.addComponent<Text>();
        t->text = "12:34";
        t->fontSize = 36;
        t->alignment = Text::TextAlign::Center;
    }
}

// CPU time of every thread of the process (the software renderer's too), in ms:
// the work a frame costs, much less swayed by a busy machine than the wall clock.
double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](timeval t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    // User plus system time since the process started, so a caller has to subtract two readings.
    // Threads add up: two threads busy for 5 ms each count as 10 ms, which can exceed the wall
    // time.
    return ms(u.ru_utime) + ms(u.ru_stime);
}

const char* qualityName(int level) {
    return level == Quality::LOW ? "LOW" : level == Quality::MEDIUM ? "MEDIUM" : "HIGH";
}

void BM_TownFrame(benchmark::State& state) {
    Gl& g = gl();
    // Tested before any global setting is changed, so the early return has nothing to restore.
    if (!g.renderer) {
        state.SkipWithError(("no OpenGL context: " + g.error).c_str());
        return;
    }
    log::setStderr(false);
    int level = int(state.range(0));
    Quality::setLevel(level);
    Quality::setShadows(true);
    World world;
    buildTown(world);
    g.renderer->render(world, 1280, 720); // targets and shadow map made outside the timing
    g.renderer->finish();
    double gpu = 0;
    int gpuFrames = 0;
    double workMs = 0;
    for (auto _ : state) {
        double c0 = processCpuMs();
        g.renderer->render(world, 1280, 720);
        g.renderer->finish();
        workMs += processCpuMs() - c0;
        // A negative gpuMs counts as no reading: that frame is left out of both the sum and the
        // count, so it can't pull the mean down.
        if (g.renderer->stats().gpuMs >= 0) {
            gpu += g.renderer->stats().gpuMs;
            ++gpuFrames;
        }
    }
    // These figures come from the last frame drawn. The world is never stepped in this benchmark,
    // so they describe the same scene as the frames before it.
    const auto& s = g.renderer->stats();
    state.counters["draws"] = s.drawCalls;
    state.counters["triangles"] = s.triangles;
    state.counters["drawn"] = s.meshesDrawn;
    state.counters["culled"] = s.meshesCulled;
    state.counters["casters"] = s.shadowCasters;
    state.counters["shadowMap"] = g.renderer->shadowMapSize();
    state.counters["msaa"] = g.renderer->msaaSamples();
    state.counters["frame_cpu_ms"] = workMs / double(std::max<int64_t>(state.iterations(), 1));
    // Without a single GPU reading the counter is left out, rather than shown as 0.
    if (gpuFrames) state.counters["gpu_ms"] = gpu / gpuFrames;
    state.SetLabel(qualityName(level));
    // The level is process-wide, so it is put back for whichever benchmark runs next.
    Quality::setLevel(Quality::MEDIUM);
    log::setStderr(true);
}
BENCHMARK(BM_TownFrame)
    ->DenseRange(Quality::LOW, Quality::HIGH)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same town at LOW with shadows off; set against the LOW row of BM_TownFrame, the difference
// is what shadows cost.
void BM_TownFrameWithoutShadows(benchmark::State& state) {
    Gl& g = gl();
    if (!g.renderer) {
        state.SkipWithError(("no OpenGL context: " + g.error).c_str());
        return;
    }
    log::setStderr(false);
    Quality::setLevel(Quality::LOW);
    Quality::setShadows(false);
    World world;
    buildTown(world);
    g.renderer->render(world, 1280, 720);
    g.renderer->finish();
    for (auto _ : state) {
        g.renderer->render(world, 1280, 720);
        g.renderer->finish();
    }
    state.counters["draws"] = g.renderer->stats().drawCalls;
    Quality::setShadows(true);
    Quality::setLevel(Quality::MEDIUM);
    log::setStderr(true);
}
BENCHMARK(BM_TownFrameWithoutShadows)->Unit(benchmark::kMillisecond)->UseRealTime();

// Level 1 with the first bus, the autopilot at the wheel so the view moves along
// the road as in play. Only drawing is timed; the game frame between two drawn
// frames runs with the clock paused.
void BM_LevelFrame(benchmark::State& state) {
    Gl& g = gl();
    if (!g.renderer) {
        state.SkipWithError(("no OpenGL context: " + g.error).c_str());
        return;
    }
    log::setStderr(false);
    app::registerAllTypes();
    auto store = PrefsStore::open(":memory:");
    // Only a raw pointer is handed over, so the store must outlive its use; install(nullptr) below
    // ends that before the store is destroyed.
    prefs::install(store.get());
    int level = int(state.range(0));
    prefs::setInt(keys::Level, 1);
    prefs::setInt(keys::Vehicle, 1);
    prefs::setInt(keys::On, 1);
    prefs::setInt(keys::Graphics, level);
    // The library may call this function several times while it settles the iteration count;
    // seeding here starts each call from the same random sequence.
    Random::seed(7);
    Autopilot::setEnabled(true);
    Quality::setLevel(level);
    Quality::setShadows(true);
    {
        // The inner scope destroys the world while the preferences are still installed and the
        // store is alive.
        World world;
        world.scenes().setAssetsDir(BAYLINE_SOURCE_DATA_DIR);
        // A failed load doesn't return early: control still reaches the clean-up at the end, which
        // resets the autopilot, preferences, quality and log.
        if (!world.scenes().loadNow("Game Play")) {
            state.SkipWithError("cannot load Game Play");
        } else {
            // Past the level's opening, with the bus under way.
            for (int i = 0; i < 120; ++i)
                world.frame(1.0f / 60);
            // One untimed draw first, so that what the renderer sets up for its first frame of
            // this scene stays out of the samples.
            g.renderer->render(world, 1280, 720);
            g.renderer->finish();
            std::vector<double> frameMs;
            double workMs = 0;
            int redraws = 0;
            for (auto _ : state) {
                auto t0 = std::chrono::steady_clock::now();
                double c0 = processCpuMs();
                g.renderer->render(world, 1280, 720);
                g.renderer->finish();
                workMs += processCpuMs() - c0;
                redraws += g.renderer->stats().shadowRedraws;
                frameMs.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
                state.PauseTiming();
                // Once the level gives way to another scene the world is no longer stepped, and
                // the remaining iterations redraw it as it stands.
                if (world.scenes().activeSceneName() == "Game Play") world.frame(1.0f / 60);
                state.ResumeTiming();
            }
            double total = 0;
            for (double ms : frameMs)
                total += ms;
            // The mean rate over all drawing time, so slow frames weigh in: 10, 10 and 20 ms give
            // 3000 / 40 = 75 fps, though the median frame is 10 ms.
            state.counters["fps"] = frameMs.empty() ? 0 : 1000.0 * double(frameMs.size()) / total;
            // With fewer than 100 samples this is simply the slowest frame: for 50, the rank is
            // ceil(49.5) = 50.
            state.counters["frame_p99_ms"] = bench::quantile(frameMs, 0.99);
            state.counters["frame_median_ms"] = bench::quantile(frameMs, 0.5);
            state.counters["frame_cpu_ms"] = frameMs.empty() ? 0 : workMs / double(frameMs.size());
            // A total over the timed frames, not a mean, so it grows with the iteration count.
            state.counters["shadow_redraws"] = redraws;
            state.counters["draws"] = g.renderer->stats().drawCalls;
            state.counters["triangles"] = g.renderer->stats().triangles;
            state.counters["msaa"] = g.renderer->msaaSamples();
            state.counters["smoothing_pass"] = g.renderer->smoothingPass() ? 1 : 0;
            state.SetLabel(qualityName(level));
        }
    }
    Autopilot::setEnabled(false);
    prefs::install(nullptr);
    Quality::setLevel(Quality::MEDIUM);
    log::setStderr(true);
}
// The two seconds count drawing only, as the game frames run with the clock paused. At 10 ms a
// frame that is about 200 samples, enough for the 99th percentile to differ from the maximum.
BENCHMARK(BM_LevelFrame)
    ->DenseRange(Quality::LOW, Quality::HIGH)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

} // namespace
