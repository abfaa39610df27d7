#pragma once
// Runs the real game executable as a child process, for end-to-end tests.
#include <map>
#include <string>
#include <vector>

namespace bl::test {

struct ProcessResult {
    int status = -1; // exit status, or -signal
    std::string out; // stdout
    std::string err; // stderr
};

ProcessResult runProcess(const std::string& exe, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {});

// bayline with the given arguments, headless audio and video. A launch without
// --seed draws a new seed, so runGame puts "--seed 1" first unless the arguments
// name a seed: every run repeats. runGameUnseeded leaves the arguments alone.
ProcessResult runGame(const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env = {});
ProcessResult runGameUnseeded(const std::vector<std::string>& args,
                              const std::map<std::string, std::string>& env = {});

// For a game run in a window under the address sanitizer: the driver's own leaks
// are not the game's, and a fault stops the run at once.
inline const std::map<std::string, std::string> kWindowedEnv = {
    {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"}};

// A fresh empty directory under the test temp dir, removed with everything in it
// once the test that made it passes (kept, and its path printed, when it fails).
std::string makeTempDir(const std::string& prefix);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

} // namespace bl::test
