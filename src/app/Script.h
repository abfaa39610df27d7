#pragma once
// The QA script (--script FILE): timed commands, one a line; '#' starts a comment.
//   wait S                    let S seconds of frames pass
//   until-scene NAME [T]      wait until scene NAME is active and has run a frame;
//                             past T seconds (default 120) the run ends with status 3
//   call Type.Method [ARG]    call a public method by name on the first live
//                             component of that type, as a bound button would
//   key down NAME / key up NAME
//   set-int KEY V / set-float KEY V / set-string KEY V   (the rest of the line)
//   pointer down X Y [N] / pointer move X Y [N] / pointer up X Y [N]
//                             the mouse (or finger N, 1..10) at window pixel
//                             (X, Y), origin top-left (1280 x 720 in headless
//                             runs and the offscreen window)
//   wheel Y                   mouse wheel clicks, up (away from the player) positive
//   autopilot on|off
//   until-active PATH [T]     wait until the object at PATH is active in the scene
//                             (e.g. a cut-scene camera); past T seconds (default 120)
//                             the run ends with status 3
//   draw on|off               off: a windowed run stops drawing (the game still runs
//                             every frame; with --fixed-step it fast-forwards) until
//                             draw on; frames with a screenshot or rect are drawn anyway
//   screenshot FILE
//   rect PATH                 once the frame is drawn, print where the interface
//                             element at PATH was laid out, in window pixels with the
//                             origin at the top-left corner, as a screenshot's rows
//                             run: "rect PATH left top right bottom" (headless runs
//                             lay out for 1280 x 720); "rect PATH none" when it is
//                             not shown
//   text PATH                 once the frame is drawn, print the text the element at
//                             PATH shows (its own, or the first shown text below
//                             it): "text PATH VALUE", or "text PATH none"
//   buttons                   once the frame is drawn, print every shown, pressable
//                             button (pedals and sliders too), one JSON object a
//                             line: {"button": PATH, "rect": [L, T, R, B], "label": TEXT}
//                             with the rect in window pixels as rect gives it
//   texts                     the same for every shown text element:
//                             {"text": PATH, "rect": [L, T, R, B], "value": TEXT}
//   dump-prefs                print every stored key as one JSON object on stdout
//   dump-tagged TAG           print the first active object with the tag as one
//                             JSON object: {"tag", "name", "position", "euler"}
//   quit
// Screenshots and rects in a row all show the same frame, the one the commands
// before them lead to; the command after them runs from the next frame on.
// Scene names may contain spaces; until-scene and until-active take a trailing
// number as the timeout. PATH is an object's name, then '/' and the names of
// children below it: "HUD/Clock".
#include <optional>
#include <string>
#include <vector>

namespace bl::app {

struct ScriptCommand {
    enum class Kind {
        Wait,
        UntilScene,
        Call,
        KeyDown,
        KeyUp,
        SetInt,
        SetFloat,
        SetString,
        Autopilot,
        Screenshot,
        DumpPrefs,
        Quit,
        UntilActive,
        Rect,
        Draw,
        PointerDown,
        PointerMove,
        PointerUp,
        Wheel,
        DumpTagged,
        Text,
        Buttons,
        Texts
    };
    Kind kind = Kind::Quit;
    int line = 0;
    double seconds = 0;             // Wait; UntilScene and UntilActive timeout
    std::string name;               // scene, key, prefs key, file, Type, object path
    std::string method;             // Call
    std::optional<std::string> arg; // Call
    int intValue = 0;               // SetInt; Pointer*: the pointer (0 the mouse)
    float floatValue = 0;
    std::string text; // SetString value
    bool on = false;  // Autopilot, Draw
    int x = 0, y = 0; // Pointer*
};

struct ScriptParse {
    std::vector<ScriptCommand> commands;
    std::string error; // "script FILE line N: ..." when non-empty
};

// A path of one or more non-empty names separated by single '/'.
bool isObjectPath(const std::string& path);

ScriptParse parseScript(const std::string& text, const std::string& fileName);
ScriptParse loadScript(const std::string& path);

inline constexpr double kDefaultUntilSceneTimeout = 120.0;

} // namespace bl::app
