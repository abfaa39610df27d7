/*
 * Turns command-line options and script lines into fields of Options and ScriptCommand, driven by
 * one table that also supplies the help text. A row found by name carries the function that reads
 * its argument: a setter taking the value as text, or a script reader taking a LineArgs. Such a
 * function returns true, or sets the error and returns false. LineArgs is a cursor that shrinks as
 * words are taken, so call order matters: a trailing number comes off before the name, and a copy
 * is read first where a message must quote all the arguments.
 */
#include "app/Commands.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "app/Options.h"
#include "app/Script.h"
#include "platform/core/ParseNumber.h"
#include "platform/input/Input.h"
#include "platform/reflect/Registry.h"

namespace bl::app {

namespace {

constexpr double kMaxRunSeconds = 1e7;    // --seconds: a little under four months of frames
// This limit is inclusive, while the one for --seconds is exclusive: a script may wait exactly 1e6
// seconds, but --seconds 1e7 is refused.
constexpr double kMaxScriptSeconds = 1e6; // a wait or a timeout in a script
constexpr int kMinWindowSide = 16;        // --window, pixels a side
constexpr int kMaxWindowSide = 16384;
constexpr int kMaxPointerPixel = 100000; // pointer X and Y, either sign
constexpr int kMaxPointerId = 10;        // fingers 1..10; 0 the mouse
constexpr double kMaxWheelClicks = 1000;

// A carriage return counts as a blank, so one left at the end of a line by CR LF line ends is
// trimmed away with the other blanks. A newline does not count, as LineArgs works on a single
// line.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}
// A plain range test gives the same answer in any locale and takes negative char values, which
// std::isdigit does not allow.
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The result points into the caller's text, so it is valid no longer than that text is.
std::string_view trimView(std::string_view s) {
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// A quoted argument at s[0] == '"': its text into out; returns the index just past
// the closing quote, or npos when it is not closed.
size_t readQuoted(std::string_view s, std::string& out) {
    // Cleared first so that a reused string starts empty. When the quote turns out not to be
    // closed, out holds the part read so far and should be ignored.
    out.clear();
    for (size_t i = 1; i < s.size(); ++i) {
        // A backslash escapes just a quote or another backslash; before anything else it is an
        // ordinary character, so a\b stays as typed. For "a\"b" c the text is a"b and the result
        // is 6, the index of the blank before c.
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) {
            out.push_back(s[++i]);
        } else if (s[i] == '"') {
            return i + 1;
        } else {
            out.push_back(s[i]);
        }
    }
    return std::string_view::npos;
}

// --- options -------------------------------------------------------------------

template <bool Options::*Flag> bool setFlag(Options& o, const std::string&, std::string&) {
    // The value and error parameters go unused; they are there so that a flag has the same
    // signature as the setters that take a value, and can sit in the same table column.
    o.*Flag = true;
    return true;
}

// Shared by the options that take free text. The field is passed by reference and keeps its old
// value when the new one is empty.
bool setText(std::string& field, const std::string& v, std::string& error, const char* needs) {
    // The comma form used all through this code: the assignment binds tighter than the comma, so
    // the message is stored first and false is what gets returned.
    if (v.empty()) return error = needs, false;
    field = v;
    return true;
}
bool setDataDir(Options& o, const std::string& v, std::string& e) {
    return setText(o.dataDir, v, e, "--data-dir needs a directory");
}
bool setAssets(Options& o, const std::string& v, std::string& e) {
    return setText(o.assetsDir, v, e, "--assets needs a directory");
}
bool setUntilScene(Options& o, const std::string& v, std::string& e) {
    return setText(o.untilScene, v, e, "--until-scene needs a scene name");
}
bool setStartScene(Options& o, const std::string& v, std::string& e) {
    return setText(o.startScene, v, e, "--start-scene needs a scene name");
}
bool setRemoteSettings(Options& o, const std::string& v, std::string& e) {
    return setText(o.remoteSettings, v, e, "--remote-settings needs a file");
}
bool setScript(Options& o, const std::string& v, std::string& e) {
    return setText(o.script, v, e, "--script needs a file");
}

// Accepts 0 and fractions such as 0.5. The number is read into a local, so a refused value leaves
// o.seconds unchanged. parseDecimal lets no NaN or infinity through, which is why two comparisons
// are enough.
bool setSeconds(Options& o, const std::string& v, std::string& error) {
    double s;
    if (!parseDecimal(v, s) || s < 0 || s >= kMaxRunSeconds)
        return error = "--seconds takes a number of seconds, not '" + v + "'", false;
    o.seconds = s;
    return true;
}

// Zero is accepted, and the upper end is whatever fits 64 bits; a sign, a fraction or an exponent
// is refused by parseWhole.
bool setFrames(Options& o, const std::string& v, std::string& error) {
    uint64_t n;
    if (!parseWhole(v, n)) return error = "--frames takes a whole number, not '" + v + "'", false;
    o.frames = n;
    return true;
}

// The range test comes before the cast, so int(n) cannot lose anything. Text such as 3.5 or +3 is
// refused as well as 0 and 16.
bool setLevel(Options& o, const std::string& v, std::string& error) {
    uint64_t n = 0;
    if (!parseWhole(v, n) || n < 1 || n > 15) return error = "--level takes 1 to 15, not '" + v + "'", false;
    o.level = int(n);
    return true;
}

// The full unsigned 64-bit range is usable as a seed, 0 included, but a negative number is refused
// and not wrapped round.
bool setSeed(Options& o, const std::string& v, std::string& error) {
    uint64_t n;
    if (!parseWhole(v, n)) return error = "--seed takes a whole number, not '" + v + "'", false;
    o.seed = n;
    return true;
}

// parsePlatform writes straight into o.platform and holds the list of accepted names; the message
// here repeats that list, so a new platform means changing both.
bool setPlatform(Options& o, const std::string& v, std::string& error) {
    if (!Application::parsePlatform(v, o.platform))
        return error = "--platform is desktop, android or iphone, not '" + v + "'", false;
    return true;
}

// "WxH", each side kMinWindowSide..kMaxWindowSide pixels.
bool setWindow(Options& o, const std::string& v, std::string& error) {
    // Splits at the first small x: 1280x720 gives 1280 and 720. In 1280x720x2 the second part is
    // 720x2, which parseWhole refuses, and an empty side as in 1280x is refused too.
    size_t x = v.find('x');
    uint64_t a = 0, b = 0;
    if (x == std::string::npos || !parseWhole(std::string_view(v).substr(0, x), a) ||
        !parseWhole(std::string_view(v).substr(x + 1), b) || a < kMinWindowSide || b < kMinWindowSide ||
        a > kMaxWindowSide || b > kMaxWindowSide)
        return error = "--window takes WIDTHxHEIGHT in pixels (16 to 16384 each), not '" + v + "'", false;
    // Both sides have passed the 16384 limit by now, so narrowing from 64 bits to int is exact.
    o.windowWidth = int(a);
    o.windowHeight = int(b);
    return true;
}

// --- script commands -------------------------------------------------------------

using K = ScriptCommand::Kind;

// Reads "S": seconds from 0 to kMaxScriptSeconds.
bool readSeconds(LineArgs& a, double& out) {
    // Exactly one word must be present: a.empty() is tested after the word is taken, so "1 2"
    // fails. On failure out may already have been written, so use it only when the result is true.
    auto w = a.word();
    return w && a.empty() && parseDecimal(*w, out) && out >= 0 && out <= kMaxScriptSeconds;
}

// The match is exact, small letters only, with nothing allowed after it. The output is left alone
// on failure.
bool onOff(LineArgs& a, bool& out) {
    auto w = a.word();
    if (!w || !a.empty() || (*w != "on" && *w != "off")) return false;
    out = *w == "on";
    return true;
}

bool cmdWait(ScriptCommand& c, LineArgs& a, std::string& error) {
    c.kind = K::Wait;
    // Reads from a copy of the cursor, because readSeconds consumes the original and the message
    // should still quote everything that was typed, for example "1 2".
    const std::string shown = LineArgs(a).rest().value_or("");
    if (!readSeconds(a, c.seconds))
        return error = "wait takes a number of seconds, not '" + shown + "'", false;
    return true;
}

// NAME [TIMEOUT]: the name may hold blanks; a last word that is a number is the timeout.
bool nameAndTimeout(ScriptCommand& c, LineArgs& a, std::string& error, const char* word, const char* needs) {
    // The default goes in first and stands unless a number is found at the end of the line.
    c.seconds = kDefaultUntilSceneTimeout;
    // Must come before a.rest(), which would take the number as part of the name. Game Play 30
    // gives the name Game Play and 30 seconds. A name that itself ends in a number needs quotes:
    // Level 2 means scene Level with 2 seconds, "Level 2" is the whole name.
    if (auto t = a.trailingNumber()) {
        // A number outside the range is an error; it is not handed back to become part of the
        // name.
        if (*t < 0 || *t > kMaxScriptSeconds)
            return error = std::string(word) + " timeout must be 0 to 1e6 seconds", false;
        c.seconds = *t;
    }
    auto name = a.rest();
    if (!name || name->empty()) return error = std::string(word) + " needs " + needs, false;
    c.name = *name;
    return true;
}

bool cmdUntilScene(ScriptCommand& c, LineArgs& a, std::string& error) {
    c.kind = K::UntilScene;
    return nameAndTimeout(c, a, error, "until-scene", "a scene name");
}

// The path is tested after nameAndTimeout has split off the timeout, so the number is not judged
// as part of the path.
bool cmdUntilActive(ScriptCommand& c, LineArgs& a, std::string& error) {
    c.kind = K::UntilActive;
    if (!nameAndTimeout(c, a, error, "until-active", "an object path")) return false;
    if (!isObjectPath(c.name)) return error = "bad object path '" + c.name + "'", false;
    return true;
}

// Resolves the type and method while the script is being read, so a misspelt name is refused here
// and not in the middle of a run. The types must therefore be in the Registry before a script is
// parsed. Whether a component of the type is live is not looked at here.
bool readCall(ScriptCommand& c, LineArgs& a, std::string& error) {
    c.kind = K::Call;
    std::string target = a.word().value_or("");
    // Splits at the first dot and needs text on both sides, so ".Open" and "Door." are refused.
    // With more than one dot, the later ones stay in the method name.
    size_t dot = target.find('.');
    if (target.empty() || dot == std::string::npos || dot == 0 || dot + 1 == target.size())
        return error = "call takes Type.Method, not '" + target + "'", false;
    c.name = target.substr(0, dot);
    c.method = target.substr(dot + 1);
    const TypeInfo* type = Registry::get().find(c.name);
    if (!type) return error = "no component type '" + c.name + "'", false;
    const MethodInfo* m = type->findMethod(c.method);
    if (!m) return error = c.name + " has no method '" + c.method + "'", false;
    // Stays optional to tell no argument from an empty one: a quoted "" counts as an argument, so
    // it satisfies a method that needs one and is refused for a method that takes none.
    c.arg = a.rest();
    if (m->arg != ArgKind::None && !c.arg)
        return error = c.name + "." + c.method + " needs an argument", false;
    if (m->arg == ArgKind::None && c.arg)
        return error = c.name + "." + c.method + " takes no argument", false;
    return true;
}

bool cmdCall(ScriptCommand& c, LineArgs& a, std::string& error) {
    return readCall(c, a, error);
}

// The flag is set before the shared reader, which does not touch it. It does not loosen the
// checks: an unknown type or method is still an error.
bool cmdOptionalCall(ScriptCommand& c, LineArgs& a, std::string& error) {
    c.optional = true;
    return readCall(c, a, error);
}

// The direction picks the kind, and the key name is the rest of the line, so a name with a blank
// in it can be written without quotes.
bool cmdKey(ScriptCommand& c, LineArgs& a, std::string& error) {
    std::string dir = a.word().value_or("");
    if (dir == "down")
        c.kind = K::KeyDown;
    else if (dir == "up")
        c.kind = K::KeyUp;
    else
        return error = "key takes down or up, not '" + dir + "'", false;
    c.name = a.rest().value_or("");
    if (!Input::isKeyName(c.name)) return error = "no key named '" + c.name + "'", false;
    return true;
}

// The key is a single word, so one that holds blanks must be quoted. Call this before reading the
// value, which is what remains on the line.
bool readPrefsKey(ScriptCommand& c, LineArgs& a, std::string& error, const char* word) {
    c.name = a.word().value_or("");
    if (c.name.empty()) return error = std::string(word) + " needs a key", false;
    return true;
}

// The value is everything after the key, so "5 6" is refused as a whole and not read as 5. A
// missing value reaches parseInt32 as empty text and fails there.
bool cmdSetInt(ScriptCommand& c, LineArgs& a, std::string& error) {
    c.kind = K::SetInt;
    if (!readPrefsKey(c, a, error, "set-int")) return false;
    std::string value = a.rest().value_or("");
    if (!parseInt32(value, c.intValue))
        return error = "set-int takes a 32-bit integer, not '" + value + "'", false;
    return true;
}

bool cmdSetFloat(ScriptCommand& c, LineArgs& a, std::string& error) {
    c.kind = K::SetFloat;
    if (!readPrefsKey(c, a, error, "set-float")) return false;
    std::string value = a.rest().value_or("");
    double d;
    // The size is tested as a double because converting a value beyond the range of float is
    // undefined behaviour. 1e39 is a valid double but is refused here, since the largest float is
    // about 3.4e38.
    if (!parseDecimal(value, d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
        return error = "set-float takes a number, not '" + value + "'", false;
    c.floatValue = float(d);
    return true;
}

// A missing text is not an error: set-string KEY alone gives the empty string. Unquoted text keeps
// its inner blanks.
bool cmdSetString(ScriptCommand& c, LineArgs& a, std::string& error) {
    c.kind = K::SetString;
    if (!readPrefsKey(c, a, error, "set-string")) return false;
    c.text = a.rest().value_or("");
    return true;
}

bool cmdPointer(ScriptCommand& c, LineArgs& a, std::string& error) {
    std::string dir = a.word().value_or("");
    if (dir == "down")
        c.kind = K::PointerDown;
    else if (dir == "move")
        c.kind = K::PointerMove;
    else if (dir == "up")
        c.kind = K::PointerUp;
    else
        return error = "pointer takes down, move or up, not '" + dir + "'", false;
    // Taken from a copy before the words below are consumed, so the message can show all that
    // followed the direction.
    const std::string coords = LineArgs(a).rest().value_or("");
    std::string xs = a.word().value_or(""), ys = a.word().value_or("");
    if (!parseInt32(xs, c.x) || !parseInt32(ys, c.y) || std::abs(c.x) > kMaxPointerPixel ||
        std::abs(c.y) > kMaxPointerPixel)
        return error = "pointer " + dir + " takes two whole pixel numbers, not '" + coords + "'", false;
    // The pointer number may be left out, in which case intValue keeps the value it came in with.
    // When it is present it must be the last word: "640 360 2" is accepted, "640 360 2 1" is not.
    if (auto id = a.word()) {
        if (!parseInt32(*id, c.intValue) || c.intValue < 0 || c.intValue > kMaxPointerId || !a.empty())
            return error =
                       "pointer " + dir + ": the pointer number is 0 (the mouse) to 10, not '" + *id + "'",
                   false;
    }
    return true;
}

bool cmdWheel(ScriptCommand& c, LineArgs& a, std::string& error) {
    c.kind = K::Wheel;
    const std::string shown = LineArgs(a).rest().value_or("");
    auto w = a.word();
    double d;
    // Fractions and both directions are allowed, so -0.5 passes. The limit applies to the size of
    // the number, whatever its sign.
    if (!w || !a.empty() || !parseDecimal(*w, d) || std::fabs(d) > kMaxWheelClicks)
        return error = "wheel takes a number of clicks, not '" + shown + "'", false;
    c.floatValue = float(d);
    return true;
}

// The rest of the line as one non-empty argument.
bool restAsName(ScriptCommand& c, LineArgs& a, std::string& error, const std::string& needs) {
    // A missing argument, a quoted "" and a badly quoted one all end up as an empty name here and
    // get the same message.
    c.name = a.rest().value_or("");
    if (c.name.empty()) return error = needs, false;
    return true;
}

bool cmdDumpTagged(ScriptCommand& c, LineArgs& a, std::string& error) {
    c.kind = K::DumpTagged;
    return restAsName(c, a, error, "dump-tagged needs a tag");
}

bool cmdAutopilot(ScriptCommand& c, LineArgs& a, std::string& error) {
    c.kind = K::Autopilot;
    const std::string shown = LineArgs(a).rest().value_or("");
    // onOff consumes words even when it fails, which is why the text for the message was saved
    // beforehand.
    if (!onOff(a, c.on)) return error = "autopilot takes on or off, not '" + shown + "'", false;
    return true;
}

bool cmdDraw(ScriptCommand& c, LineArgs& a, std::string& error) {
    c.kind = K::Draw;
    const std::string shown = LineArgs(a).rest().value_or("");
    if (!onOff(a, c.on)) return error = "draw takes on or off, not '" + shown + "'", false;
    return true;
}

bool cmdScreenshot(ScriptCommand& c, LineArgs& a, std::string& error) {
    c.kind = K::Screenshot;
    return restAsName(c, a, error, "screenshot needs a file name");
}

bool cmdRect(ScriptCommand& c, LineArgs& a, std::string& error) {
    c.kind = K::Rect;
    if (!restAsName(c, a, error, "rect needs an object path")) return false;
    // Tests the path while the script is read, so a badly formed one is reported before the run
    // reaches this command.
    if (!isObjectPath(c.name)) return error = "bad object path '" + c.name + "'", false;
    return true;
}

bool cmdText(ScriptCommand& c, LineArgs& a, std::string& error) {
    c.kind = K::Text;
    if (!restAsName(c, a, error, "text needs an object path")) return false;
    if (!isObjectPath(c.name)) return error = "bad object path '" + c.name + "'", false;
    return true;
}

bool cmdButtons(ScriptCommand& c, LineArgs& a, std::string& error) {
    c.kind = K::Buttons;
    // Blanks alone still count as nothing, as empty() trims before it looks.
    if (!a.empty()) return error = "buttons takes nothing", false;
    return true;
}

bool cmdTexts(ScriptCommand& c, LineArgs& a, std::string& error) {
    c.kind = K::Texts;
    if (!a.empty()) return error = "texts takes nothing", false;
    return true;
}

bool cmdDumpPrefs(ScriptCommand& c, LineArgs& a, std::string& error) {
    c.kind = K::DumpPrefs;
    if (!a.empty()) return error = "dump-prefs takes nothing", false;
    return true;
}

bool cmdQuit(ScriptCommand& c, LineArgs& a, std::string& error) {
    c.kind = K::Quit;
    if (!a.empty()) return error = "quit takes nothing", false;
    return true;
}

using W = Command::Where;

// clang-format off
const Command kTable[] = {
    {W::Option, "--headless", "", "run without a window, exactly 1/60 s of game time a frame",
     setFlag<&Options::headless>},
    {W::Option, "--data-dir", "DIR", "saves, log.txt and analytics.jsonl (default\n"
                                     "$XDG_DATA_HOME/bayline, else ~/.local/share/bayline)", setDataDir, true},
    {W::Option, "--assets", "DIR", "the game's data/ folder (default: found beside the\n"
                                   "executable, or where it is installed)", setAssets, true},
    {W::Option, "--seconds", "S", "stop after S seconds of frames (60 frames a second headless)",
     setSeconds, true},
    {W::Option, "--frames", "N", "stop after N frames", setFrames, true},
    {W::Option, "--until-scene", "NAME", "stop once scene NAME is active and has run its first frame\n"
                                         "(exit status 3 if the run ends first)", setUntilScene, true},
    {W::Option, "--start-scene", "NAME", "begin in scene NAME instead of the splash, with the\n"
                                         "objects that survive scene loads created first", setStartScene, true},
    {W::Option, "--level", "N", "play level N (1 to 15) at once: begins in \"Game Play\"\n"
                                "(or --start-scene) with the stored Level set to N", setLevel, true},
    {W::Option, "--seed", "N", "seed of every random draw (default: a new one every\n"
                               "launch, written to the log)", setSeed, true},
    {W::Option, "--platform", "P", "what the device reports: desktop, android or iphone\n"
                                   "(default desktop; phones show ads)", setPlatform, true},
    {W::Option, "--offline", "", "the device reports no internet reachability", setFlag<&Options::offline>},
    {W::Option, "--remote-settings", "FILE", "remote settings values: a JSON object of key to value",
     setRemoteSettings, true},
    {W::Option, "--autopilot", "", "the built-in driver plays", setFlag<&Options::autopilot>},
    {W::Option, "--script", "FILE", "timed commands, one a line (the script commands below)", setScript, true},
    {W::Option, "--dump-prefs", "", "at exit, print every stored key as one JSON object",
     setFlag<&Options::dumpPrefs>},
    {W::Option, "--fps", "", "show the frame-rate overlay in the window", setFlag<&Options::fps>},
    {W::Option, "--window", "WxH", "the window's size in pixels (default 1280x720), e.g.\n"
                                   "720x1280 for a tall phone's shape; headless, the screen\n"
                                   "the interface is laid out and pressed for", setWindow, true},
    {W::Option, "--fixed-step", "", "a windowed run advances exactly 1/60 s of game time a\n"
                                    "frame, as a headless one does, however long it draws",
     setFlag<&Options::fixedStep>},
    {W::Option, "--until-first-frame", "", "stop once the first frame has been presented, printing\n"
                                           "\"first frame\" on stdout (headless: once it has run)",
     setFlag<&Options::untilFirstFrame>},
    {W::Option, "--help", "", "this text (also -h)", setFlag<&Options::help>},

    {W::Script, "wait", "S", "let S seconds of frames pass", nullptr, false, cmdWait},
    {W::Script, "until-scene", "NAME [T]", "wait until scene NAME is active and has run a frame;\n"
                                           "past T seconds (default 120) the run ends with status 3",
     nullptr, false, cmdUntilScene},
    {W::Script, "until-active", "PATH [T]", "wait until the object at PATH is active (as until-scene)",
     nullptr, false, cmdUntilActive},
    {W::Script, "call", "Type.Method [ARG]", "call a public method on the first live component of\n"
                                             "that type, as a bound button would; none live: status 2",
     nullptr, false, cmdCall},
    {W::Script, "call?", "Type.Method [ARG]", "the same, skipped when no such component is live",
     nullptr, false, cmdOptionalCall},
    {W::Script, "key", "down|up NAME", "press or release a key", nullptr, false, cmdKey},
    {W::Script, "set-int", "KEY V", "store a 32-bit whole number under KEY", nullptr, false, cmdSetInt},
    {W::Script, "set-float", "KEY V", "store a number under KEY", nullptr, false, cmdSetFloat},
    {W::Script, "set-string", "KEY TEXT", "store the rest of the line under KEY", nullptr, false, cmdSetString},
    {W::Script, "pointer", "down|move|up X Y [N]", "the mouse (or finger N, 1..10) at window pixel (X, Y),\n"
                                                   "origin top-left (1280 x 720 headless)",
     nullptr, false, cmdPointer},
    {W::Script, "wheel", "Y", "mouse wheel clicks, up positive", nullptr, false, cmdWheel},
    {W::Script, "autopilot", "on|off", "the built-in driver takes over or lets go", nullptr, false, cmdAutopilot},
    {W::Script, "draw", "on|off", "off: a windowed run stops drawing (frames still run)",
     nullptr, false, cmdDraw},
    {W::Script, "screenshot", "FILE", "save the frame once it is drawn", nullptr, false, cmdScreenshot},
    {W::Script, "rect", "PATH", "print \"rect PATH left top right bottom\" in window pixels\n"
                                "from the top-left, or \"rect PATH none\"", nullptr, false, cmdRect},
    {W::Script, "text", "PATH", "print \"text PATH VALUE\": the text the element shows (its own,\n"
                                "else the first shown one below it), or \"text PATH none\"",
     nullptr, false, cmdText},
    {W::Script, "buttons", "", "print every shown, pressable button (pedals and sliders too),\n"
                               "one JSON object a line: {\"button\": PATH, \"rect\": [L, T, R, B],\n"
                               "\"label\": TEXT}, the rect as rect gives it",
     nullptr, false, cmdButtons},
    {W::Script, "texts", "", "the same for every shown text:\n"
                             "{\"text\": PATH, \"rect\": [L, T, R, B], \"value\": TEXT}",
     nullptr, false, cmdTexts},
    {W::Script, "dump-prefs", "", "print every stored key as one JSON object", nullptr, false, cmdDumpPrefs},
    {W::Script, "dump-tagged", "TAG", "print the first active object with the tag as JSON:\n"
                                      "{\"tag\", \"name\", \"position\", \"euler\"}",
     nullptr, false, cmdDumpTagged},
    {W::Script, "quit", "", "end the run after this frame", nullptr, false, cmdQuit},
};
// clang-format on

const Command* find(W where, std::string_view name) {
    // A linear search where the first match wins, so a name should appear once per kind. The
    // result points into the static table: callers do not own it, and it stays valid for the whole
    // run.
    for (const Command& c : kTable)
        if (c.where == where && name == c.name) return &c;
    return nullptr;
}

// Lays out one entry with its help starting at column 25. A head of up to 24 characters is padded
// to the column: "  --remote-settings FILE" is exactly 24 and gets one blank. The longer "
// pointer down|move|up X Y [N]", at 30, goes on a line of its own with the help below it.
void appendEntry(std::string& out, const Command& c) {
    constexpr size_t kHelpColumn = 25;
    std::string head = std::string("  ") + c.name + (*c.args ? " " : "") + c.args;
    out += head;
    if (head.size() + 1 > kHelpColumn)
        out += "\n" + std::string(kHelpColumn, ' ');
    else
        out += std::string(kHelpColumn - head.size(), ' ');
    for (const char* p = c.help; *p; ++p) {
        out.push_back(*p);
        // Help texts hold bare line breaks; the indent is added here, so the table needs no
        // padding of its own.
        if (*p == '\n') out += std::string(kHelpColumn, ' ');
    }
    out.push_back('\n');
}

// Walks the table twice, once for each kind, so entries appear in table order and a new row shows
// up in the help without further work.
std::string makeHelp() {
    std::string out = "Usage: bayline [options]\n"
                      "\n"
                      "Drives the bus game in a window, or without one with --headless.\n"
                      "\n"
                      "Options:\n";
    for (const Command& c : kTable)
        if (c.where == W::Option) appendEntry(out, c);
    out += "\n"
           "Script commands (--script FILE): one a line; '#' starts a comment; an argument\n"
           "in double quotes keeps its blanks and '#' (until-scene \"Game Play\" 30). A\n"
           "PATH is an object's name, then '/' and the names of children below it.\n";
    for (const Command& c : kTable)
        if (c.where == W::Script) appendEntry(out, c);
    out += "\n"
           "Exit status: 0 normal end; 1 no window or renderer could be made; 2 bad input\n"
           "(an option, a script line, a call that reaches no live component, an unknown\n"
           "scene); 3 a wait past its timeout; 4 the data directory or the game's data\n"
           "cannot be used.\n";
    return out;
}

} // namespace

// Checks the whole text against a fixed grammar before any conversion, so words such as nan and
// inf, hex forms and surrounding blanks are refused. Digits may stand on either side of the point:
// 5. and .5 both pass, a lone point does not.
bool parseDecimal(std::string_view s, double& out) {
    size_t i = 0, n = s.size(), digits = 0;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < n && isDigit(s[i]))
        ++i, ++digits;
    if (i < n && s[i] == '.')
        for (++i; i < n && isDigit(s[i]); ++i)
            ++digits;
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exp = 0;
        while (i < n && isDigit(s[i]))
            ++i, ++exp;
        // An exponent mark needs at least one digit after it, so 1e and 1e+ are refused.
        if (exp == 0) return false;
    }
    if (i != n) return false;
    // The plus sign is dropped before parseDouble sees the text, so +2.5 and 2.5 read alike. The
    // text cannot be empty here, since at least one digit was counted.
    if (s.front() == '+') s.remove_prefix(1);
    // The conversion must use up every character and give a finite value.
    return parseDouble(s.data(), s.data() + s.size(), out) == s.data() + s.size() && std::isfinite(out);
}

// Digits only, from first to last. A number too large for 64 bits, such as 18446744073709551616,
// is refused through r.ec, and trailing text as in 12x through r.ptr. With 12x the 12 has already
// been stored, so out means something only when the result is true.
bool parseWhole(std::string_view s, uint64_t& out) {
    if (s.empty() || !isDigit(s.front())) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Allows a minus sign if a digit follows it, but no plus sign. 2147483648 is one too many and is
// refused, while -2147483648 is accepted.
bool parseInt32(std::string_view s, int& out) {
    if (s.empty() || !(isDigit(s.front()) || (s.front() == '-' && s.size() > 1 && isDigit(s[1]))))
        return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool LineArgs::empty() const {
    return trimView(text_).empty();
}

// Takes the next word off the front. No value means either that the line is used up or that a
// quote was wrong; error_ is set just in the second case, so it is what tells the two apart.
std::optional<std::string> LineArgs::word() {
    text_ = trimView(text_);
    if (text_.empty()) return std::nullopt;
    std::string out;
    if (text_.front() == '"') {
        size_t end = readQuoted(text_, out);
        if (end == std::string_view::npos) {
            error_ = "a quote is not closed";
            // Dropping the remaining text makes later calls find an empty line, so they do not go
            // on reading from the middle of a broken argument.
            text_ = {};
            return std::nullopt;
        }
        // Refuses "a"b, where it would be unclear whether one word or two was meant.
        if (end < text_.size() && !isBlank(text_[end])) {
            error_ = "a blank goes after a closing quote";
            text_ = {};
            return std::nullopt;
        }
        text_.remove_prefix(end);
        return out;
    }
    // Inside an unquoted word a quote is an ordinary character: ab"c is one word of four
    // characters.
    size_t end = 0;
    while (end < text_.size() && !isBlank(text_[end]))
        ++end;
    out = std::string(text_.substr(0, end));
    text_.remove_prefix(end);
    return out;
}

// Takes all that is left as one argument. Unquoted text comes back with its inner blanks intact;
// quoted text must be the only thing left, so "a b" c is an error and sets error_.
std::optional<std::string> LineArgs::rest() {
    text_ = trimView(text_);
    if (text_.empty()) return std::nullopt;
    if (text_.front() != '"') {
        std::string out(text_);
        text_ = {};
        return out;
    }
    auto out = word();
    if (out && !empty()) {
        error_ = "one quoted argument, and nothing after it";
        text_ = {};
        return std::nullopt;
    }
    return out;
}

std::optional<double> LineArgs::trailingNumber() {
    // Works on a local view, and text_ changes only once a number has been found, so a failed call
    // leaves the line intact for rest().
    std::string_view t = trimView(text_);
    size_t blank = t.find_last_of(" \t");
    // With a single word there is no name in front of it, so the word is kept as the name:
    // until-scene 5 waits for a scene called 5.
    if (blank == std::string_view::npos) return std::nullopt;
    std::string_view last = t.substr(blank + 1);
    double v;
    if (last.find('"') != std::string_view::npos || !parseDecimal(last, v)) return std::nullopt;
    text_ = trimView(t.substr(0, blank));
    return v;
}

// Cuts the line at the first # outside quotes, even in the middle of a word. It reads quoted text
// with the same readQuoted as LineArgs, so both agree on where an argument ends. No value means
// that a quote was not closed.
std::optional<std::string> stripComment(std::string_view line) {
    bool atWordStart = true;
    for (size_t i = 0; i < line.size(); ++i) {
        char ch = line[i];
        if (ch == '#') return std::string(line.substr(0, i));
        // A quote opens an argument only at the start of a word, as in LineArgs::word. In ab"c #
        // note the quote is plain text and the comment is still removed.
        if (ch == '"' && atWordStart) {
            std::string ignored;
            size_t end = readQuoted(line.substr(i), ignored);
            if (end == std::string_view::npos) return std::nullopt;
            // end counts from the opening quote, so this lands on the closing quote and the loop's
            // ++i steps past it.
            i += end - 1;
            atWordStart = false;
            continue;
        }
        atWordStart = isBlank(ch);
    }
    return std::string(line);
}

// A view of the static table, both kinds of row together; callers that want one kind must test
// where themselves.
std::span<const Command> commandTable() {
    return kTable;
}
// The name must include its dashes, and the match is exact. The short form -h has no row of its
// own, so it is not found here.
const Command* findOption(std::string_view name) {
    return find(W::Option, name);
}
const Command* findScriptCommand(std::string_view word) {
    return find(W::Script, word);
}

const std::string& helpText() {
    // Built on the first call and kept, so the returned reference stays valid and later calls cost
    // nothing.
    static const std::string text = makeHelp();
    return text;
}

} // namespace bl::app
