#pragma once
// The QA script (--script FILE): timed commands, one a line; '#' starts a comment.
// The commands, their arguments and their help are entries of the command table
// (app/Commands.h); --help lists them. What they do when they run is ScriptRunner's.
// Screenshots and rects in a row all show the same frame, the one the commands
// before them lead to; the command after them runs from the next frame on.
// Scene names may contain spaces; until-scene and until-active take a trailing
// number as the timeout; an argument in double quotes is taken as written, without
// the quotes. PATH is an object's name, then '/' and the names of children below
// it: "HUD/Clock".
#include <optional>
#include <string>
#include <vector>

namespace bl::app {

struct ScriptCommand {
    enum class Kind { Wait, UntilScene, Call, KeyDown, KeyUp, SetInt, SetFloat, SetString, Autopilot, Screenshot,
                      DumpPrefs, Quit, UntilActive, Rect, Draw, PointerDown, PointerMove, PointerUp, Wheel,
                      DumpTagged, Text, Buttons, Texts };
    Kind kind = Kind::Quit;
    int line = 0;
    double seconds = 0;     // Wait; UntilScene and UntilActive timeout
    std::string name;       // scene, key, prefs key, file, Type, object path
    std::string method;     // Call
    std::optional<std::string> arg; // Call
    int intValue = 0;       // SetInt; Pointer*: the pointer (0 the mouse)
    float floatValue = 0;
    std::string text;       // SetString value
    bool on = false;        // Autopilot, Draw
    bool optional = false;  // Call written "call?": skipped when no such component is live
    int x = 0, y = 0;       // Pointer*
};

struct ScriptParse {
    std::vector<ScriptCommand> commands;
    std::string error; // "script FILE line N: ..." when non-empty
};

// A path of one or more non-empty names separated by single '/'.
bool isObjectPath(const std::string& path);

ScriptParse parseScript(const std::string& text, const std::string& fileName);
// The file's commands; a file that is not a regular one or is larger than
// kMaxScriptBytes is refused with an error.
ScriptParse loadScript(const std::string& path);

// The first until-scene line naming a scene not in the list: "script FILE line N:
// ..."; empty when every name is known.
std::string checkSceneNames(const std::vector<ScriptCommand>& commands, const std::string& fileName,
                            const std::vector<std::string>& scenes);

inline constexpr size_t kMaxScriptBytes = 4u << 20;

inline constexpr double kDefaultUntilSceneTimeout = 120.0;

} // namespace bl::app
