#pragma once
// The one table of what bayline understands: its command-line options and the
// QA script's commands. The option parser, the script parser and --help all read
// it, and the README prints the help it makes (a test keeps them equal), so a new
// option or script command is one entry here.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bl::app {

struct Options;
struct ScriptCommand;

// Exit statuses of the game, named in --help.
inline constexpr int kExitOk = 0;
inline constexpr int kExitNoWindow = 1;     // no window or renderer could be made here
inline constexpr int kExitBadInput = 2;     // an option, a script line, a call that reaches nothing
inline constexpr int kExitTimeout = 3;      // a wait that ran past its timeout
inline constexpr int kExitUnusableData = 4; // the data directory or the game's data unusable

// Strict numbers: decimal only, the whole text (no blanks, no hex, no inf or nan).
bool parseDecimal(std::string_view text, double& out);
bool parseWhole(std::string_view text, uint64_t& out);
bool parseInt32(std::string_view text, int& out);

// The arguments of one script line after its command word. Words are split at
// blanks; a double-quoted argument keeps its blanks and '#' ("Vehicle Selection"),
// with \" and \\ inside the quotes for a quote and a backslash.
class LineArgs {
public:
    explicit LineArgs(std::string_view text) : text_(text) {}
    bool empty() const;
    // The next word or quoted argument; empty when none is left.
    std::optional<std::string> word();
    // All that is left as one argument: a quoted one alone, else the text as written.
    std::optional<std::string> rest();
    // Takes a last unquoted word that is a number (a timeout after a name).
    std::optional<double> trailingNumber();
    // Set when a quote is not closed or text follows a closing quote.
    const std::string& error() const { return error_; }

private:
    std::string_view text_;
    std::string error_;
};

// A script line's text without its comment; nullopt when a quote is left open.
std::optional<std::string> stripComment(std::string_view line);

struct Command {
    enum class Where { Option, Script };
    Where where;
    const char* name; // "--seconds", "wait"
    const char* args; // as --help shows them: "S", "NAME [TIMEOUT]"
    const char* help; // lines after the first start on a new line, indented by --help
    // An option: applies its value (null when it takes none); false with error set.
    bool (*option)(Options& o, const std::string& value, std::string& error) = nullptr;
    bool takesValue = false;
    // A script command: reads its arguments into the command; false with error set.
    bool (*script)(ScriptCommand& c, LineArgs& args, std::string& error) = nullptr;
};

std::span<const Command> commandTable();
const Command* findOption(std::string_view name);
const Command* findScriptCommand(std::string_view word);

// The text of --help, made from the table.
const std::string& helpText();

} // namespace bl::app
