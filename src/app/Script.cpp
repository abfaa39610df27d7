#include "app/Script.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/input/Input.h"
#include "platform/reflect/Registry.h"

namespace bl::app {

namespace {
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

bool parseNumber(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(out);
}

bool parseInt32(const std::string& s, int& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Splits off the first word; rest is what follows, trimmed.
std::string firstWord(const std::string& s, std::string& rest) {
    size_t sp = s.find_first_of(" \t");
    if (sp == std::string::npos) {
        rest.clear();
        return s;
    }
    rest = trim(s.substr(sp + 1));
    return s.substr(0, sp);
}
} // namespace

bool isObjectPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.back() == '/') return false;
    return path.find("//") == std::string::npos;
}

ScriptParse parseScript(const std::string& text, const std::string& fileName) {
    ScriptParse out;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        out.error = "script " + fileName + " line " + std::to_string(lineNo) + ": " + why;
        out.commands.clear();
        return out;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = raw;
        if (size_t hash = line.find('#'); hash != std::string::npos) line = line.substr(0, hash);
        line = trim(line);
        if (line.empty()) continue;
        std::string rest;
        std::string word = firstWord(line, rest);
        ScriptCommand c;
        c.line = lineNo;
        using K = ScriptCommand::Kind;
        if (word == "wait") {
            c.kind = K::Wait;
            if (!parseNumber(rest, c.seconds) || c.seconds < 0 || c.seconds > 1e6)
                return fail("wait takes a number of seconds, not '" + rest + "'");
        } else if (word == "until-scene" || word == "until-active") {
            c.kind = word == "until-scene" ? K::UntilScene : K::UntilActive;
            c.seconds = kDefaultUntilSceneTimeout;
            std::string name = rest;
            size_t sp = rest.find_last_of(" \t");
            double t;
            if (sp != std::string::npos && parseNumber(rest.substr(sp + 1), t)) {
                if (t < 0 || t > 1e6) return fail(word + " timeout must be 0 to 1e6 seconds");
                c.seconds = t;
                name = trim(rest.substr(0, sp));
            }
            if (name.empty())
                return fail(word +
                            (c.kind == K::UntilScene ? " needs a scene name" : " needs an object path"));
            if (c.kind == K::UntilActive && !isObjectPath(name))
                return fail("bad object path '" + name + "'");
            c.name = name;
        } else if (word == "call") {
            c.kind = K::Call;
            std::string argRest;
            std::string target = firstWord(rest, argRest);
            size_t dot = target.find('.');
            if (target.empty() || dot == std::string::npos || dot == 0 || dot + 1 == target.size())
                return fail("call takes Type.Method, not '" + target + "'");
            c.name = target.substr(0, dot);
            c.method = target.substr(dot + 1);
            const TypeInfo* type = Registry::get().find(c.name);
            if (!type) return fail("no component type '" + c.name + "'");
            const MethodInfo* m = type->findMethod(c.method);
            if (!m) return fail(c.name + " has no method '" + c.method + "'");
            if (!argRest.empty()) c.arg = argRest;
            if (m->arg != ArgKind::None && !c.arg)
                return fail(c.name + "." + c.method + " needs an argument");
            if (m->arg == ArgKind::None && c.arg) return fail(c.name + "." + c.method + " takes no argument");
        } else if (word == "key") {
            std::string keyName;
            std::string dir = firstWord(rest, keyName);
            if (dir == "down")
                c.kind = K::KeyDown;
            else if (dir == "up")
                c.kind = K::KeyUp;
            else
                return fail("key takes down or up, not '" + dir + "'");
            if (!Input::isKeyName(keyName)) return fail("no key named '" + keyName + "'");
            c.name = keyName;
        } else if (word == "set-int" || word == "set-float" || word == "set-string") {
            std::string value;
            c.name = firstWord(rest, value);
            if (c.name.empty()) return fail(word + " needs a key");
            if (word == "set-int") {
                c.kind = K::SetInt;
                if (!parseInt32(value, c.intValue))
                    return fail("set-int takes a 32-bit integer, not '" + value + "'");
            } else if (word == "set-float") {
                c.kind = K::SetFloat;
                double d;
                if (!parseNumber(value, d) || std::fabs(d) > double(std::numeric_limits<float>::max()))
                    return fail("set-float takes a number, not '" + value + "'");
                c.floatValue = float(d);
            } else {
                c.kind = K::SetString;
                c.text = value;
            }
        } else if (word == "pointer") {
            std::string coords;
            std::string dir = firstWord(rest, coords);
            if (dir == "down")
                c.kind = K::PointerDown;
            else if (dir == "move")
                c.kind = K::PointerMove;
            else if (dir == "up")
                c.kind = K::PointerUp;
            else
                return fail("pointer takes down, move or up, not '" + dir + "'");
            std::string ys, ids;
            std::string xs = firstWord(coords, ys);
            ys = firstWord(ys, ids);
            if (!parseInt32(xs, c.x) || !parseInt32(ys, c.y) || c.x < -100000 || c.x > 100000 ||
                c.y < -100000 || c.y > 100000)
                return fail("pointer " + dir + " takes two whole pixel numbers, not '" + coords + "'");
            if (!ids.empty() && (!parseInt32(ids, c.intValue) || c.intValue < 0 || c.intValue > 10))
                return fail("pointer " + dir + ": the pointer number is 0 (the mouse) to 10, not '" + ids +
                            "'");
        } else if (word == "wheel") {
            c.kind = K::Wheel;
            double d;
            if (!parseNumber(rest, d) || std::fabs(d) > 1000)
                return fail("wheel takes a number of clicks, not '" + rest + "'");
            c.floatValue = float(d);
        } else if (word == "dump-tagged") {
            c.kind = K::DumpTagged;
            if (rest.empty()) return fail("dump-tagged needs a tag");
            c.name = rest;
        } else if (word == "autopilot") {
            c.kind = K::Autopilot;
            if (rest == "on")
                c.on = true;
            else if (rest == "off")
                c.on = false;
            else
                return fail("autopilot takes on or off, not '" + rest + "'");
        } else if (word == "draw") {
            c.kind = K::Draw;
            if (rest == "on")
                c.on = true;
            else if (rest == "off")
                c.on = false;
            else
                return fail("draw takes on or off, not '" + rest + "'");
        } else if (word == "screenshot") {
            c.kind = K::Screenshot;
            if (rest.empty()) return fail("screenshot needs a file name");
            c.name = rest;
        } else if (word == "rect") {
            c.kind = K::Rect;
            if (rest.empty()) return fail("rect needs an object path");
            if (!isObjectPath(rest)) return fail("bad object path '" + rest + "'");
            c.name = rest;
        } else if (word == "text") {
            c.kind = K::Text;
            if (rest.empty()) return fail("text needs an object path");
            if (!isObjectPath(rest)) return fail("bad object path '" + rest + "'");
            c.name = rest;
        } else if (word == "buttons" || word == "texts") {
            c.kind = word == "buttons" ? K::Buttons : K::Texts;
            if (!rest.empty()) return fail(word + " takes nothing");
        } else if (word == "dump-prefs") {
            c.kind = K::DumpPrefs;
            if (!rest.empty()) return fail("dump-prefs takes nothing");
        } else if (word == "quit") {
            c.kind = K::Quit;
            if (!rest.empty()) return fail("quit takes nothing");
        } else {
            return fail("unknown command '" + word + "'");
        }
        out.commands.push_back(std::move(c));
    }
    return out;
}

ScriptParse loadScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ScriptParse p;
        p.error = "script " + path + ": cannot be read";
        return p;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parseScript(ss.str(), path);
}

} // namespace bl::app
