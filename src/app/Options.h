#pragma once
// The command line of bayline. Every option is an entry of the command table
// (app/Commands.h), which --help lists; tests and tools outside the code base use
// them, so their meaning stays stable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/Application.h"

namespace bl::app {

struct Options {
    bool headless = false;
    bool help = false;
    std::string dataDir;   // empty: $XDG_DATA_HOME/bayline or ~/.local/share/bayline
    std::string assetsDir; // empty: found beside the executable or installed
    std::optional<double> seconds;
    std::optional<uint64_t> frames;
    std::string untilScene;
    std::string startScene;
    std::optional<int> level; // --level N: straight into level N (1..15)
    std::optional<uint64_t> seed; // none given: a new one every launch, written to the log
    Platform platform = Platform::Desktop;
    bool offline = false;
    std::string remoteSettings;
    bool autopilot = false;
    std::string script;
    bool dumpPrefs = false;
    bool fps = false;
    int windowWidth = 1280; // --window WxH: the window's size in pixels
    int windowHeight = 720;
    bool fixedStep = false;       // windowed frames advance 1/60 s each, as headless ones
    bool untilFirstFrame = false; // stop once the first frame is on the screen
};

struct ParseResult {
    Options options;
    std::string error; // non-empty: bad arguments (exit status 2)
};

ParseResult parseOptions(const std::vector<std::string>& args);

} // namespace bl::app
