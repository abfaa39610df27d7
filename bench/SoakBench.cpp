// Memory over a long session: the real game, headless with the autopilot, plays 200
// levels in one process (the soak test's session), and its resident memory is read
// on the results screen after level 10 and after level 200. Memory that grows with
// the number of levels played shows as growth_mb.
//
//   rss_10_mb    resident set after 10 levels
//   rss_200_mb   resident set after 200 levels
//   growth_mb    the difference
//
// One iteration takes a couple of minutes of a release build.
#include <benchmark/benchmark.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "support/SoakScript.h"

namespace {

constexpr int kEarly = 10;
constexpr int kLevels = 200;

// VmRSS of a live process, in MiB; negative when it cannot be read.
double residentMb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return -1;
}

struct TempDir {
    std::string path;
    TempDir() {
        std::string tmpl = "/tmp/bayline-soak-bench-XXXXXX";
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

void BM_SoakResidentMemory(benchmark::State& state) {
    for (auto _ : state) {
        TempDir dir;
        if (dir.path.empty()) return state.SkipWithError("cannot create a temp dir");
        const std::string script = dir.path + "/session.script";
        std::ofstream(script) << bl::test::sessionScript(kLevels, {kEarly, kLevels});

        int fds[2];
        if (pipe(fds) != 0) return state.SkipWithError("pipe failed");
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            std::freopen("/dev/null", "w", stderr);
            std::vector<std::string> args = {BAYLINE_EXE, "--headless", "--data-dir", dir.path, "--autopilot",
                                             "--seed", "17", "--script", script};
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(fds[1]);
        if (pid < 0) return state.SkipWithError("fork failed");

        // Each "dump-prefs" line marks a results screen the script waits on; the
        // process is still running there, so its memory can be read.
        std::vector<double> rss;
        FILE* out = fdopen(fds[0], "r");
        char* line = nullptr;
        size_t cap = 0;
        while (getline(&line, &cap, out) > 0)
            if (line[0] == '{') rss.push_back(residentMb(pid));
        std::free(line);
        std::fclose(out);
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return state.SkipWithError("the session did not end cleanly");
        // The two marked screens, then the closing dump.
        if (rss.size() != 3 || rss[0] < 0 || rss[1] < 0)
            return state.SkipWithError("the results screens of levels 10 and 200 were not both reached");
        state.counters["rss_10_mb"] = rss[0];
        state.counters["rss_200_mb"] = rss[1];
        state.counters["growth_mb"] = rss[1] - rss[0];
    }
}
BENCHMARK(BM_SoakResidentMemory)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
