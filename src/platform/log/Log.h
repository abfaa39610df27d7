#pragma once
// The developer log: lines for developers only, never shown to the player.
// Written to stderr and, once a data directory is known, appended to log.txt.
#include <sstream>
#include <string>
#include <string_view>

namespace bl::log {

enum class Level { Debug, Info, Warn, Error };

// Opens (appends to) the log file. Until this is called lines go to stderr only.
void openFile(const std::string& path);
void closeFile();
// Lines below this level are dropped (default Info).
void setLevel(Level level);
// Mirror to stderr (default on).
void setStderr(bool on);

void write(Level level, std::string_view line);

// Tests capture what was logged through this hook; pass nullptr to remove it.
using Sink = void (*)(Level, std::string_view, void* user);
void setSink(Sink sink, void* user);

// Concatenates any streamable arguments into one line.
template <typename... A> std::string format(A&&... a) {
    std::ostringstream os;
    (os << ... << a);
    return os.str();
}

} // namespace bl::log

#define BL_DEBUG(...) ::bl::log::write(::bl::log::Level::Debug, ::bl::log::format(__VA_ARGS__))
#define BL_INFO(...) ::bl::log::write(::bl::log::Level::Info, ::bl::log::format(__VA_ARGS__))
#define BL_WARN(...) ::bl::log::write(::bl::log::Level::Warn, ::bl::log::format(__VA_ARGS__))
#define BL_ERROR(...) ::bl::log::write(::bl::log::Level::Error, ::bl::log::format(__VA_ARGS__))
