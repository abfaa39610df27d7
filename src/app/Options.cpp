#include "app/Options.h"

#include <charconv>
#include <cmath>

namespace bl::app {

const char* helpText() {
    return R"(Usage: bayline [options]

Drives the bus game in a window, or without one with --headless.

  --headless             run without a window, exactly 1/60 s of game time a frame
  --data-dir DIR         saves, log.txt and analytics.jsonl (default
                         $XDG_DATA_HOME/bayline, else ~/.local/share/bayline)
  --assets DIR           the game's data/ folder (default: found beside the
                         executable, or where it is installed)
  --seconds S            stop after S seconds of frames (60 frames a second headless)
  --frames N             stop after N frames
  --until-scene NAME     stop once scene NAME is active and has run its first frame
                         (exit status 3 if the run ends first)
  --start-scene NAME     begin in scene NAME instead of the splash, with the
                         objects that survive scene loads created first
  --seed N               seed of every random draw (default: a new one every
                         launch, written to the log)
  --platform P           what the device reports: desktop, android or iphone
                         (default desktop; phones show ads)
  --offline              the device reports no internet reachability
  --remote-settings FILE remote settings values: a JSON object of key to value
  --autopilot            the built-in driver plays
  --script FILE          timed commands, one a line ('#' starts a comment):
                           wait S | until-scene NAME [TIMEOUT] |
                           call Type.Method [ARG] | key down NAME | key up NAME |
                           set-int KEY V | set-float KEY V | set-string KEY V |
                           autopilot on|off | until-active PATH [TIMEOUT] |
                           draw on|off | screenshot FILE | rect PATH |
                           dump-prefs | quit
  --dump-prefs           at exit, print every stored key as one JSON object
  --fps                  show the frame-rate overlay in the window
  --window WxH           the window's size in pixels (default 1280x720), e.g.
                         720x1280 for a tall phone's shape
  --fixed-step           a windowed run advances exactly 1/60 s of game time a
                         frame, as a headless one does, however long it draws
  --until-first-frame    stop once the first frame has been presented, printing
                         "first frame" on stdout (headless: once it has run)
  --help                 this text

Exit status: 0 normal end, 2 bad arguments or script line, 3 an until-scene
waited past its timeout.
)";
}

namespace {
bool parseU64(const std::string& s, uint64_t& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}
// "WxH", each side 16..16384 pixels.
bool parseWindowSize(const std::string& s, int& w, int& h) {
    size_t x = s.find('x');
    if (x == std::string::npos) return false;
    uint64_t a, b;
    if (!parseU64(s.substr(0, x), a) || !parseU64(s.substr(x + 1), b)) return false;
    if (a < 16 || b < 16 || a > 16384 || b > 16384) return false;
    w = int(a);
    h = int(b);
    return true;
}
bool parseSeconds(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out) && out >= 0 && out < 1e7;
}
} // namespace

ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--offline") o.offline = true;
        else if (a == "--autopilot") o.autopilot = true;
        else if (a == "--dump-prefs") o.dumpPrefs = true;
        else if (a == "--fps") o.fps = true;
        else if (a == "--fixed-step") o.fixedStep = true;
        else if (a == "--until-first-frame") o.untilFirstFrame = true;
        else if (a == "--window") {
            if (!value(v)) return r;
            if (!parseWindowSize(v, o.windowWidth, o.windowHeight))
                return r.error = "--window takes WIDTHxHEIGHT in pixels (16 to 16384 each), not '" + v + "'", r;
        }
        else if (a == "--data-dir") {
            if (!value(o.dataDir)) return r;
            if (o.dataDir.empty()) return r.error = "--data-dir needs a directory", r;
        } else if (a == "--assets") {
            if (!value(o.assetsDir)) return r;
            if (o.assetsDir.empty()) return r.error = "--assets needs a directory", r;
        } else if (a == "--seconds") {
            if (!value(v)) return r;
            double s;
            if (!parseSeconds(v, s)) return r.error = "--seconds takes a number of seconds, not '" + v + "'", r;
            o.seconds = s;
        } else if (a == "--frames") {
            if (!value(v)) return r;
            uint64_t n;
            if (!parseU64(v, n)) return r.error = "--frames takes a whole number, not '" + v + "'", r;
            o.frames = n;
        } else if (a == "--until-scene") {
            if (!value(o.untilScene)) return r;
        } else if (a == "--start-scene") {
            if (!value(o.startScene)) return r;
        } else if (a == "--seed") {
            if (!value(v)) return r;
            uint64_t seed = 0;
            if (!parseU64(v, seed)) return r.error = "--seed takes a whole number, not '" + v + "'", r;
            o.seed = seed;
        } else if (a == "--platform") {
            if (!value(v)) return r;
            if (!Application::parsePlatform(v, o.platform))
                return r.error = "--platform is desktop, android or iphone, not '" + v + "'", r;
        } else if (a == "--remote-settings") {
            if (!value(o.remoteSettings)) return r;
        } else if (a == "--script") {
            if (!value(o.script)) return r;
        } else {
            r.error = "unknown option '" + a + "' (see --help)";
            return r;
        }
    }
    return r;
}

} // namespace bl::app
