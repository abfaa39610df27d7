#pragma once
// Runs a parsed QA script against the live game: a few commands a frame, before
// the frame runs, waiting where a command waits.
#include <string>
#include <utility>
#include <vector>

#include "app/Script.h"

namespace bl {
class World;
}

namespace bl::app {

class ScriptRunner {
public:
    ScriptRunner(std::vector<ScriptCommand> cmds, std::string file)
        : cmds_(std::move(cmds)), file_(std::move(file)) {}

    enum class Status { Running, Done, Quit, Timeout, Failed };

    // The first until-scene line naming a scene not in the build order; empty if none.
    std::string checkSceneNames(const std::vector<std::string>& scenes) const {
        return app::checkSceneNames(cmds_, file_, scenes);
    }
    // Runs the commands due before this frame.
    Status step(World& world);

    // Screenshots asked for this frame, taken once the frame is drawn.
    std::vector<std::string> takeShots() { return std::exchange(shots_, {}); }
    // Answers the questions about the interface asked for this frame (rect, text,
    // buttons, texts), as laid out in a window of that size.
    void printRects(World& world, int width, int height);
    // Whether this frame is to be drawn: drawing is on, or a shot or rect wants it.
    bool wantsDrawing() const { return drawing_ || !shots_.empty() || !rects_.empty(); }

private:
    // Starts or continues a wait of the given seconds; true once it is over.
    bool waitFor(double now, double seconds);

    std::vector<ScriptCommand> cmds_;
    std::string file_;
    std::vector<std::string> shots_;
    std::vector<ScriptCommand> rects_;
    bool drawing_ = true;
    size_t pc_ = 0;
    bool waiting_ = false;
    double until_ = 0;
};

} // namespace bl::app
