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

// The five keys of a daily prize claim (wallet, prize, double mark, day, time): one batch, one
// transaction and one sync, against the same five written one durable write each.
void BM_PrefsFiveKeys(benchmark::State& state) {
    const bool batched = state.range(0) != 0;
    BenchDir dir;
    if (!dir.ok()) return state.SkipWithError("cannot create a temp dir");
    auto store = bl::PrefsStore::open(dir.file("prefs.sqlite"));
    if (store->inMemoryFallback()) return state.SkipWithError("store fell back to memory");
    const char* keys[5] = {"TotalEarning", "dailyReward", "DailyDoubleOpen", "LastReward", "LastRewardTime"};
    int32_t i = 0;
    for (auto _ : state) {
        ++i;
        if (batched) {
            bl::PrefsBatch b;
            for (int k = 0; k < 4; ++k) b.setInt(keys[k], i + k);
            b.setString(keys[4], "2026-12-24T08:00:00.0000000Z");
            if (!store->commit(b)) return state.SkipWithError("write failed");
        } else {
            for (int k = 0; k < 4; ++k)
                if (!store->setInt(keys[k], i + k)) return state.SkipWithError("write failed");
            if (!store->setString(keys[4], "2026-12-24T08:00:00.0000000Z")) return state.SkipWithError("write failed");
        }
    }
    state.SetLabel(batched ? "one batch" : "five single writes");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsFiveKeys)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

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
