// The whole game as a player starts it: the real executable, in a window (the
// offscreen video driver when no display is set), timed from the moment it is
// started until its first frame is on the screen, and its peak resident memory
// over a few seconds of a level.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Child {
    int status = -1;
    double firstLineMs = -1; // from the fork to the first line on stdout
    std::string firstLine;
    long maxRssKb = 0;
};

// Runs bayline with the arguments and a fresh data directory; its stderr is dropped.
Child runBayline(std::vector<std::string> args) {
    Child c;
    std::string tmpl = (std::filesystem::temp_directory_path() / "bayline-bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return c;
    args.insert(args.begin(), {"--data-dir", tmpl});
    // Everything the child needs is made before the fork: the renderer benchmarks
    // leave Mesa's worker threads running here, and after a fork only calls that
    // take no locks are safe until exec.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    if (!std::getenv("SDL_AUDIODRIVER")) env.emplace_back("SDL_AUDIODRIVER=dummy");
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        env.emplace_back("SDL_VIDEODRIVER=offscreen");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(BAYLINE_EXE)};
    for (auto& a : args) argv.push_back(a.data());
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
        execve(BAYLINE_EXE, argv.data(), envp.data());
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
            c.firstLineMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            c.firstLine = all.substr(0, all.find('\n'));
        }
    }
    close(out[0]);
    int st = 0;
    rusage ru{};
    wait4(pid, &st, 0, &ru);
    c.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    c.maxRssKb = ru.ru_maxrss;
    std::error_code ec;
    std::filesystem::remove_all(tmpl, ec);
    return c;
}

// Process start to the first presented frame of the garage. The run stops right
// after it; tearing down is not timed.
void BM_StartToFirstFrame(benchmark::State& state) {
    std::vector<double> ms;
    for (auto _ : state) {
        Child c = runBayline({"--start-scene", "Vehicle Selection", "--until-first-frame"});
        if (c.status != 0 || c.firstLine != "first frame") {
            state.SkipWithError(("bayline --until-first-frame failed with status " + std::to_string(c.status)).c_str());
            return;
        }
        ms.push_back(c.firstLineMs);
        state.SetIterationTime(c.firstLineMs / 1000.0);
    }
    double best = ms.empty() ? 0 : *std::min_element(ms.begin(), ms.end());
    state.counters["best_ms"] = best;
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Peak resident memory of the game drawing ten seconds of game time of the first
// level in a window, the autopilot driving.
void BM_PeakResidentMemory(benchmark::State& state) {
    long kb = 0;
    for (auto _ : state) {
        Child c = runBayline({"--start-scene", "Game Play", "--autopilot", "--fixed-step", "--seconds", "10"});
        if (c.status != 0) {
            state.SkipWithError(("bayline failed with status " + std::to_string(c.status)).c_str());
            return;
        }
        kb = std::max(kb, c.maxRssKb);
    }
    state.counters["peak_rss_MB"] = double(kb) / 1024.0;
}
BENCHMARK(BM_PeakResidentMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
