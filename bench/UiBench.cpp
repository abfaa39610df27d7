// Interface costs: what the renderer does for the texts of a screen each frame.
#include <benchmark/benchmark.h>

#include "platform/ui/Font.h"

namespace {

using namespace bl;

// The captions of a menu screen shrunk into their buttons, as each frame fits them.
void BM_FitCaptionsOfAScreen(benchmark::State& state) {
    Font* font = Font::shared();
    if (!font) {
        state.SkipWithError("no font file here");
        return;
    }
    struct Caption {
        const char* text;
        Vec2 box;
    };
    const Caption captions[] = {
        {"Level complete!", {200, 60}},          {"DOUBLE TODAY'S PRIZE", {180, 50}},
        {"Drive to this bay and park in it", {200, 40}}, {"WATCH TO UNLOCK", {150, 44}},
        {"Not enough cash!", {220, 50}},         {"Progress can't be saved right now", {240, 40}},
        {"CONTINUE", {120, 40}},                 {"SETTINGS", {100, 36}},
    };
    for (auto _ : state)
        for (const Caption& c : captions) benchmark::DoNotOptimize(font->fitSize(c.text, c.box, 40, 10));
    state.SetItemsProcessed(state.iterations() * int64_t(std::size(captions)));
}
BENCHMARK(BM_FitCaptionsOfAScreen)->Unit(benchmark::kMicrosecond);

} // namespace
