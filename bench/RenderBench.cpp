// Drawing costs: one frame of a town-sized scene (500 boxes on a ground plane, the
// sun with shadows, a HUD) at 1280 x 720, at each quality level. Runs offscreen; the
// frame is waited for, so the time is the whole frame, not only the submission.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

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

struct Gl {
    std::unique_ptr<GlContext> context;
    std::unique_ptr<Renderer> renderer;
    std::string error;
};

Gl& gl() {
    static Gl g = [] {
        Gl x;
        x.context = GlContext::create(64, 64, x.error);
        if (x.context) x.renderer = Renderer::create(x.error);
        return x;
    }();
    return g;
}

void buildTown(World& world) {
    SceneObject& cam = world.createObject("Main Camera");
    cam.transform.localPosition = {0, 6, -30};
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
            float h = 4.0f + float((i * 7 + j * 13) % 9) * 2.0f;
            o.transform.localPosition = {float(i - 12) * 12.0f, h / 2, float(j) * 12.0f};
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
        rt->anchoredPosition = {float(k - 3) * 200.0f, -40, 0};
        rt->sizeDelta = {180, 60};
        e.addComponent<Image>()->color = {0, 0, 0, 0.4f};
        Text* t = e.addComponent<Text>();
        t->text = "12:34";
        t->fontSize = 36;
        t->alignment = Text::TextAlign::Center;
    }
}

void BM_TownFrame(benchmark::State& state) {
    Gl& g = gl();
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
    for (auto _ : state) {
        g.renderer->render(world, 1280, 720);
        g.renderer->finish();
        if (g.renderer->stats().gpuMs >= 0) {
            gpu += g.renderer->stats().gpuMs;
            ++gpuFrames;
        }
    }
    const auto& s = g.renderer->stats();
    state.counters["draws"] = s.drawCalls;
    state.counters["triangles"] = s.triangles;
    state.counters["drawn"] = s.meshesDrawn;
    state.counters["culled"] = s.meshesCulled;
    state.counters["casters"] = s.shadowCasters;
    state.counters["shadowMap"] = g.renderer->shadowMapSize();
    state.counters["msaa"] = g.renderer->msaaSamples();
    if (gpuFrames) state.counters["gpu_ms"] = gpu / gpuFrames;
    state.SetLabel(level == Quality::LOW ? "LOW" : level == Quality::MEDIUM ? "MEDIUM" : "HIGH");
    Quality::setLevel(Quality::MEDIUM);
    log::setStderr(true);
}
BENCHMARK(BM_TownFrame)->DenseRange(Quality::LOW, Quality::HIGH)->Unit(benchmark::kMillisecond)->UseRealTime();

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

} // namespace
