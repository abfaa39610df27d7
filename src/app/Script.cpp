/*
 * Turns script text into a list of commands, giving up at the first bad line. loadScript reads the
 * file and passes its text to parseScript, which finds each line's first word in the command table
 * and lets that entry fill a ScriptCommand from the rest. Scene names are checked in a separate
 * pass, since parsing has no scene list at hand.
 */
#include "app/Script.h"

#include <algorithm>
#include <sstream>

#include "app/Commands.h"
#include "platform/core/ReadFile.h"

namespace bl::app {

namespace {
std::string trim(const std::string& s) {
    // getline splits at '\n' only, so lines of a CRLF file still end in '\r'.
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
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
    // Dropping the commands already parsed means a failed script never comes back half filled.
    auto fail = [&](const std::string& why) {
        out.error = "script " + fileName + " line " + std::to_string(lineNo) + ": " + why;
        out.commands.clear();
        return out;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::optional<std::string> code = stripComment(raw);
        if (!code) return fail("a quote is not closed");
        std::string line = trim(*code);
        if (line.empty()) continue;
        size_t blank = line.find_first_of(" \t");
        const std::string word = line.substr(0, blank);
        const Command* command = findScriptCommand(word);
        if (!command) return fail("unknown command '" + word + "'");
        // The arguments are a view into line, so they hold only for this pass. "until-scene Hub
        // 30" has its blank at 11, leaving " Hub 30"; a lone word leaves an empty view.
        LineArgs args(blank == std::string::npos ? std::string_view() : std::string_view(line).substr(blank));
        ScriptCommand c;
        c.line = lineNo;
        std::string error;
        const bool ok = command->script(c, args, error);
        // An argument error wins over the command's own result, even a successful one.
        if (!args.error().empty()) return fail(args.error());
        if (!ok) return fail(error);
        out.commands.push_back(std::move(c));
    }
    return out;
}

ScriptParse loadScript(const std::string& path) {
    ReadError error;
    std::optional<std::string> text = readRegularFile(path, kMaxScriptBytes, error);
    if (!text) {
        ScriptParse p;
        p.error = "script " + path + ": " + (error.missing ? "cannot be read" : error.message);
        return p;
    }
    return parseScript(*text, path);
}

std::string checkSceneNames(const std::vector<ScriptCommand>& commands, const std::string& fileName,
                            const std::vector<std::string>& scenes) {
    for (const ScriptCommand& c : commands)
        if (c.kind == ScriptCommand::Kind::UntilScene &&
            std::find(scenes.begin(), scenes.end(), c.name) == scenes.end())
            return "script " + fileName + " line " + std::to_string(c.line) + ": no scene '" + c.name +
                   "' in the build order";
    return {};
}

} // namespace bl::app
