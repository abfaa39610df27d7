// The whole game as a player starts it: the real executable, timed from the moment
// it is started. Start to the first presented frame through the real splash, with
// a sound device (SDL's disk driver, a real device path) and without one (the
// dummy driver), beside the floor: a bare program opening the same window and GL
// context and presenting one cleared frame. Then a level played headless by the
// autopilot, wall clock of the whole process; and peak resident memory of the menu
// and of a level in a window at each quality level, and of a headless level.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Percentiles.h"
#include "platform/prefs/PrefsStore.h"
#include "state/Keys.h"

namespace {

namespace fs = std::filesystem;

struct Child {
    int status = -1;
    double firstLineMs = -1; // from the fork to the first line on stdout
    double exitMs = -1;      // from the fork to the exit
    std::string firstLine;
    std::string log; // the data directory's log.txt
    long maxRssKb = 0;
};

struct Run {
    std::vector<std::string> args{};
    std::map<std::string, std::string> env{}; // set for the child, over the inherited ones
    std::map<std::string, int> prefs{};       // written to the fresh data directory first
    const char* exe = nullptr;                // the game
    bool dataDir = true;
    std::string keptDataDir{}; // a player's data directory, kept between runs (else a fresh one)
    // Peak memory of the game alone: run through peak_rss_of, since a child forked
    // from this (by then large) process would report this process's size as its own.
    bool ownPeak = false;
};

// The game under test: this build's, or another build's (BAYLINE_BENCH_GAME=path)
// to compare two builds with the same benchmark.
const char* gameExe() {
    const char* e = std::getenv("BAYLINE_BENCH_GAME");
    return e && *e ? e : BAYLINE_EXE;
}

// The sound device of a player's machine: SDL's disk driver opens a device and
// runs the callback at the device's pace, writing to nowhere.
const std::map<std::string, std::string> kSound = {{"SDL_AUDIODRIVER", "disk"},
                                                   {"SDL_DISKAUDIOFILE", "/dev/null"}};
// A machine without a sound card: ALSA is there, its device is not.
const std::map<std::string, std::string> kNoSound = {{"SDL_AUDIODRIVER", "alsa"},
                                                     {"AUDIODEV", "bayline-bench-no-such-device"}};

// Runs the program with a fresh data directory; its stderr is dropped.
Child runProcess(const Run& r) {
    Child c;
    std::string tmpl = r.keptDataDir;
    if (tmpl.empty()) {
        tmpl = (fs::temp_directory_path() / "bayline-bench-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) return c;
    }
    std::vector<std::string> args = r.args;
    if (r.dataDir) args.insert(args.begin(), {"--data-dir", tmpl});
    if (!r.prefs.empty()) {
        auto store = bl::PrefsStore::open(tmpl + "/prefs.sqlite");
        if (store)
            for (const auto& [k, v] : r.prefs)
                store->setInt(k, v);
    }
    // Everything the child needs is made before the fork: the renderer benchmarks
    // leave Mesa's worker threads running here, and after a fork only calls that
    // take no locks are safe until exec.
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string s = *e;
        size_t eq = s.find('=');
        if (eq != std::string::npos) vars[s.substr(0, eq)] = s.substr(eq + 1);
    }
    if (!vars.count("SDL_AUDIODRIVER")) vars["SDL_AUDIODRIVER"] = "dummy";
    if (!vars.count("SDL_VIDEODRIVER") && !vars.count("DISPLAY") && !vars.count("WAYLAND_DISPLAY"))
        vars["SDL_VIDEODRIVER"] = "offscreen";
    for (const auto& [k, v] : r.env)
        vars[k] = v;
    if (r.ownPeak) vars["PEAK_RSS_OUT"] = tmpl + "/peak-rss";
    std::vector<std::string> env;
    for (const auto& [k, v] : vars)
        env.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const char* exe = r.exe ? r.exe : gameExe();
    std::vector<char*> argv;
    if (r.ownPeak) argv.push_back(const_cast<char*>(PEAK_RSS_EXE));
    argv.push_back(const_cast<char*>(exe));
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int nul = open("/dev/null", O_RDWR | O_CLOEXEC);
    int out[2];
    if (nul < 0 || pipe(out) != 0) return c;
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        dup2(nul, 0);
        dup2(nul, 2);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(nul);
    close(out[1]);
    std::string all;
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) {
        all.append(buf, size_t(n));
        if (c.firstLineMs < 0 && all.find('\n') != std::string::npos) {
            c.firstLineMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            c.firstLine = all.substr(0, all.find('\n'));
        }
    }
    close(out[0]);
    int st = 0;
    rusage ru{};
    wait4(pid, &st, 0, &ru);
    c.exitMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    c.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    c.maxRssKb = ru.ru_maxrss;
    if (r.ownPeak) {
        std::ifstream peak(tmpl + "/peak-rss");
        long kb = -1;
        c.maxRssKb = peak >> kb && kb > 0 ? kb : 0; // 0: the figure is missing
    }
    std::ifstream logFile(tmpl + "/log.txt");
    std::stringstream ss;
    ss << logFile.rdbuf();
    c.log = ss.str();
    std::error_code ec;
    if (r.keptDataDir.empty()) fs::remove_all(tmpl, ec);
    return c;
}

// A data directory that lives as long as the benchmark.
struct KeptDir {
    std::string path = (fs::temp_directory_path() / "bayline-bench-XXXXXX").string();
    KeptDir() {
        if (!mkdtemp(path.data())) path.clear();
    }
    ~KeptDir() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

const char* qualityName(int level) {
    return level == 0 ? "LOW" : level == 1 ? "MEDIUM" : "HIGH";
}

// Process start to the first presented frame, through the real splash, with a
// sound device and with none (no sound card), and the floor, interleaved so that the machine's load
// falls on all alike. The game runs with a data directory it has started in before
// (as a player's second start finds it), and once more from a fresh one (the very
// first start: cold). The run stops right after the frame; tearing down is not
// timed. The iteration time is the game's with sound; the counters give the
// medians and the game's ratios to the floor.
void BM_FirstFrame(benchmark::State& state) {
    std::vector<double> floorMs, soundMs, silentMs, coldMs;
    KeptDir soundDir, silentDir;
    const Run floorRun{.exe = FLOOR_EXE, .dataDir = false};
    const Run sound{.args = {"--until-first-frame"}, .env = kSound, .keptDataDir = soundDir.path};
    const Run silent{.args = {"--until-first-frame"}, .env = kNoSound, .keptDataDir = silentDir.path};
    const Run cold{.args = {"--until-first-frame"}, .env = kSound};
    // The player has started the game before: what it keeps in its data directory
    // is there. The very first start is the cold row.
    runProcess(sound);
    runProcess(silent);
    for (auto _ : state) {
        Child f = runProcess(floorRun);
        Child s = runProcess(sound);
        Child q = runProcess(silent);
        Child k = runProcess(cold);
        coldMs.push_back(k.firstLineMs);
        for (const Child* c : {&f, &s, &q, &k})
            if (c->status != 0 || c->firstLine != "first frame") {
                state.SkipWithError(
                    ("a first-frame run failed with status " + std::to_string(c->status)).c_str());
                return;
            }
        floorMs.push_back(f.firstLineMs);
        soundMs.push_back(s.firstLineMs);
        silentMs.push_back(q.firstLineMs);
        state.SetIterationTime(s.firstLineMs / 1000.0);
    }
    double fl = bl::bench::quantile(floorMs, 0.5);
    state.counters["floor_ms"] = fl;
    state.counters["sound_ms"] = bl::bench::quantile(soundMs, 0.5);
    state.counters["silent_ms"] = bl::bench::quantile(silentMs, 0.5);
    state.counters["cold_ms"] = bl::bench::quantile(coldMs, 0.5);
    state.counters["cold_ratio"] = fl > 0 ? bl::bench::quantile(coldMs, 0.5) / fl : 0;
    state.counters["sound_ratio"] = fl > 0 ? bl::bench::quantile(soundMs, 0.5) / fl : 0;
    state.counters["silent_ratio"] = fl > 0 ? bl::bench::quantile(silentMs, 0.5) / fl : 0;
}
BENCHMARK(BM_FirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// A level played by the autopilot in a headless process, from the process's start
// to its exit: game seconds (from the frames the game logs at the results screen)
// per wall second.
void BM_AutopilotProcess(benchmark::State& state) {
    const int level = int(state.range(0));
    const Run run{
        .args = {"--headless", "--autopilot", "--start-scene", "Game Play", "--until-scene", "Game Over"},
        .prefs = {{bl::keys::Level, level}, {bl::keys::Vehicle, 1}, {bl::keys::On, 1}}};
    double game = 0, wall = 0;
    std::vector<double> rates;
    static const std::regex reached(R"(scene 'Game Over' reached after (\d+) frames)");
    for (auto _ : state) {
        Child c = runProcess(run);
        std::smatch m;
        if (c.status != 0 || !std::regex_search(c.log, m, reached)) {
            state.SkipWithError(
                ("the level did not reach its results; status " + std::to_string(c.status)).c_str());
            return;
        }
        double seconds = std::stod(m[1].str()) / 60.0;
        game += seconds;
        wall += c.exitMs / 1000.0;
        rates.push_back(seconds / (c.exitMs / 1000.0));
        state.SetIterationTime(c.exitMs / 1000.0);
    }
    state.counters["game_s_per_wall_s"] = wall > 0 ? game / wall : 0;
    state.counters["median_rate"] = bl::bench::quantile(rates, 0.5);
    state.counters["game_s"] = game / double(state.iterations());
}
BENCHMARK(BM_AutopilotProcess)
    ->Arg(3)
    ->Arg(13)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// Peak resident memory of one run: the menu (the garage) in a window with a sound
// device, a level in a window at each quality level with a sound device and the
// autopilot driving, and a level headless.
void peakMemory(benchmark::State& state, Run run) {
    run.ownPeak = true;
    long kb = 0;
    for (auto _ : state) {
        Child c = runProcess(run);
        if (c.status != 0) {
            state.SkipWithError(("bayline failed with status " + std::to_string(c.status)).c_str());
            return;
        }
        if (c.maxRssKb <= 0) {
            state.SkipWithError("peak_rss_of gave no figure");
            return;
        }
        kb = std::max(kb, c.maxRssKb);
    }
    state.counters["peak_rss_MB"] = double(kb) / 1024.0;
}

void BM_PeakMemoryMenu(benchmark::State& state) {
    // Through the splash (three seconds) into the garage, five seconds there.
    peakMemory(state, {.args = {"--fixed-step", "--seconds", "8"}, .env = kSound});
}
BENCHMARK(BM_PeakMemoryMenu)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PeakMemoryLevel(benchmark::State& state) {
    const int q = int(state.range(0));
    state.SetLabel(qualityName(q));
    peakMemory(
        state,
        {.args = {"--start-scene", "Game Play", "--autopilot", "--fixed-step", "--seconds", "10"},
         .env = kSound,
         .prefs = {
             {bl::keys::Graphics, q}, {bl::keys::Level, 1}, {bl::keys::Vehicle, 1}, {bl::keys::On, 1}}});
}
BENCHMARK(BM_PeakMemoryLevel)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PeakMemoryHeadless(benchmark::State& state) {
    peakMemory(state, {.args = {"--headless", "--start-scene", "Game Play", "--autopilot", "--seconds", "30"},
                       .prefs = {{bl::keys::Level, 1}, {bl::keys::Vehicle, 1}, {bl::keys::On, 1}}});
}
BENCHMARK(BM_PeakMemoryHeadless)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
