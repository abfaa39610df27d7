#pragma once
// The runner: sets up the data directory, the log, the prefs store and analytics,
// registers every component type, loads the first scene and runs frames, in a
// window or headless, with the QA script and the stop conditions of the options.
#include <string>
#include <vector>

#include "app/Options.h"

namespace bl::app {

// Registers every component type the scene files may name.
void registerAllTypes();

std::string defaultDataDir();
// The game's data/ folder: the option if given, else beside the executable, the
// install location or the source tree. Empty when none has scenes/scenes.json.
std::string findAssetsDir(const std::string& option);

// Parses the arguments and runs; returns the process exit status.
int runMain(const std::vector<std::string>& args);
int run(const Options& options);

} // namespace bl::app
