#pragma once
// The runner: sets up the data directory, the log, the prefs store and analytics,
// registers every component type, loads the first scene and runs frames, in a
// window or headless, with the QA script and the stop conditions of the options.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/Options.h"

namespace bl {
class LaunchPicture;
class Mixer;
class Renderer;
class Window;
class World;
} // namespace bl

namespace bl::app {

class ScriptRunner;

// Registers every component type the scene files may name.
void registerAllTypes();

std::string defaultDataDir();
// The game's data/ folder: the option if given, else beside the executable, the
// install location or the source tree. Empty when none has scenes/scenes.json.
std::string findAssetsDir(const std::string& option);

// One run of the game. setUp() once, then step() a frame at a time until it says
// the run is over (a browser calls it once a frame), then finish() for the status.
class Runner {
public:
    explicit Runner(Options options);
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // Everything up to the first scene and the window; kExitOk when frames can run.
    int setUp();
    // One frame; false once the run is over.
    bool step();
    // Holds a windowed desktop loop near the display's pace between frames.
    void pace();
    // The exit status once the last frame has run (and --dump-prefs printed).
    int finish();

    bool windowed() const { return window_ != nullptr; }
    // The game's world, once set up.
    World& world() { return *world_; }

private:
    int openDataDir();
    int openServices();
    int readSettingsAndScript();
    // Services, settings, sound and the first scene: everything but the window.
    int setUpGame();
    void openSound();
    void settleSound();
    int loadFirstScene();
    // The renderer on the window setUp opened (none headless), and the screen size
    // the interface lays out for.
    int openWindow();
    // The renderer, made when a frame first needs it; false (logged) when it cannot be.
    bool ensureRenderer();
    float frameTime();
    void pauseWhenAway();
    bool runScript();
    // False when the frame could not be drawn (no renderer).
    bool draw();
    bool stopAfterFrame();

    struct Services;
    Options o_;
    std::unique_ptr<Services> services_; // first made, last gone: the world's scenes use it
    std::string dataDir_, assets_;
    std::unique_ptr<ScriptRunner> script_;
    std::unique_ptr<Mixer> mixer_; // before the world, so it outlives it
    std::unique_ptr<World> world_;
    // The size the interface is laid out for: the window's, or --window's headless.
    int layoutWidth() const;
    int layoutHeight() const;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    // The first screen as drawn at an earlier start, shown as this one's first frame;
    // gone before the renderer and the window (it may still read the window back).
    std::unique_ptr<LaunchPicture> launch_;
    uint64_t frame_ = 0;
    int status_ = 0;
    bool reached_ = true;
    bool quitAfterFrame_ = false;
    bool wasFocused_ = true;
    bool soundSettled_ = false; // the mixer's device and sounds are in, or there are none
    double frameStart_ = 0;
};

// Set-up, the frames until the run is over, and the exit status.
int run(const Options& options);
// Parses the arguments and runs; returns the process exit status.
int runMain(const std::vector<std::string>& args);

} // namespace bl::app
