// Cost of the player's settings store: a durable write (FULL sync, one transaction) and a read from
// the in-memory mirror. Runs in a temp dir under $BAYLINE_BENCH_DIR, else /var/tmp, which unlike /tmp
// is rarely tmpfs: on tmpfs the fsync is free and the write figure means nothing.
#include "platform/log/Log.h"
#include "platform/prefs/PrefsStore.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class BenchDir {
public:
    BenchDir() {
        const char* base = std::getenv("BAYLINE_BENCH_DIR");
        std::string tmpl = std::string(base && *base ? base : "/var/tmp") + "/bayline-bench-XXXXXX";
        if (mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~BenchDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    bool ok() const { return !path_.empty(); }
    std::string file(const char* name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void BM_PrefsSetIntDurable(benchmark::State& state) {
    BenchDir dir;
    if (!dir.ok()) return state.SkipWithError("cannot create a temp dir");
    auto store = bl::PrefsStore::open(dir.file("prefs.sqlite"));
    if (store->inMemoryFallback()) return state.SkipWithError("store fell back to memory");
    int32_t i = 0;
    for (auto _ : state) {
        if (!store->setInt("Coins", ++i)) return state.SkipWithError("write failed");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsSetIntDurable)->Unit(benchmark::kMicrosecond);

void BM_PrefsGetInt(benchmark::State& state) {
    BenchDir dir;
    if (!dir.ok()) return state.SkipWithError("cannot create a temp dir");
    auto store = bl::PrefsStore::open(dir.file("prefs.sqlite"));
    // A realistic number of keys, so the lookup is not into a one-element map.
    for (int k = 0; k < 200; ++k) store->setInt("Setting" + std::to_string(k), k);
    store->setInt("Coins", 1500);
    for (auto _ : state) benchmark::DoNotOptimize(store->getInt("Coins"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsGetInt);

} // namespace
