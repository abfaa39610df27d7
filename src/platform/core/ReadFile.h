#pragma once
// Reading a whole file that came from outside (a script, settings, a scene):
// regular files only, and never more than the reader's stated size, so a device,
// a pipe or a runaway file is a clear error instead of an endless read.
#include <cstddef>
#include <optional>
#include <string>

namespace bl {

// Why a read was refused: missing is told apart so optional files can stay quiet.
struct ReadError {
    bool missing = false;
    std::string message; // "not a regular file", "larger than 4194304 bytes", ...
};

// The largest settings file (remote settings, config/*.json, the uploader's
// progress): far above any real one, small enough to refuse a runaway file at once.
inline constexpr size_t kMaxSettingsFileBytes = 1u << 20;

// The file's bytes, or nullopt with the reason.
std::optional<std::string> readRegularFile(const std::string& path, size_t maxBytes, ReadError& error);

} // namespace bl
