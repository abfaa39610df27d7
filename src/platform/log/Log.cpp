/*
 * Sends each developer line to the sink, stderr and the log file, whichever of them are set, with
 * one mutex held through the whole write so that lines from several threads do not mix.
 */
#include "platform/log/Log.h"

#include <cstdio>
#include <mutex>

namespace bl::log {
namespace {
std::mutex g_mutex;
FILE* g_file = nullptr;
Level g_level = Level::Info;
bool g_stderr = true;
Sink g_sink = nullptr;
void* g_sinkUser = nullptr;

const char* levelName(Level l) {
    switch (l) {
    case Level::Debug: return "debug";
    case Level::Info: return "info";
    case Level::Warn: return "warn";
    case Level::Error: return "error";
    }
    return "?";
}
} // namespace

void openFile(const std::string& path) {
    std::lock_guard lock(g_mutex);
    if (g_file) std::fclose(g_file);
    g_file = std::fopen(path.c_str(), "a");
}

void closeFile() {
    std::lock_guard lock(g_mutex);
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
}

void setLevel(Level level) { g_level = level; }
void setStderr(bool on) { g_stderr = on; }

void setSink(Sink sink, void* user) {
    std::lock_guard lock(g_mutex);
    g_sink = sink;
    g_sinkUser = user;
}

void write(Level level, std::string_view line) {
    std::lock_guard lock(g_mutex);
    // The sink comes before the level test, so it also gets the lines dropped below. It runs with
    // the mutex held, which is not recursive: a sink must not log or call setSink.
    if (g_sink) g_sink(level, line, g_sinkUser);
    if (level < g_level) return;
    if (g_stderr) std::fprintf(stderr, "[%s] %.*s\n", levelName(level), int(line.size()), line.data());
    if (g_file) {
        std::fprintf(g_file, "[%s] %.*s\n", levelName(level), int(line.size()), line.data());
        // Flushed per line, so the last lines before a crash are in the file.
        std::fflush(g_file);
    }
}

} // namespace bl::log
