#pragma once
// Remote settings: typed values with defaults. Values come from the game's own
// data/config/remote-settings.json, then a remote-settings.json in the data
// directory, then the --remote-settings file, each overriding the one before.
// A file that is missing is skipped; one that is malformed is logged and skipped,
// so the values of the files before it (or the caller's defaults) stand; a value of
// the wrong kind reads as the caller's default and is logged once.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace bl::RemoteSettings {

// Forgets every value and every source.
void clear();
// Merges a JSON object of key to value into the current values. False (logged) when
// the file is missing or not a JSON object.
bool mergeFile(const std::string& path, bool missingIsError);
// The same for a text held in memory (tests, values fetched from elsewhere); it is
// kept as a source, so refresh() keeps its values.
bool mergeText(std::string_view text, const std::string& source);
// Reads every file merged so far again, in the same order, so values changed on
// disk since take effect (the game asks for fresh values when a level starts). A
// file that has become malformed keeps the values it last gave; one that has been
// removed gives none.
void refresh();

// The value of `key`, or `def` when there is none or it is of another kind.
// Integers: whole JSON numbers in the 32-bit range (3.0 counts), and true/false as 1/0.
// Booleans: true/false, and integers (non-zero is true).
int getInt(std::string_view key, int def);
bool getBool(std::string_view key, bool def);
std::string getString(std::string_view key, const std::string& def);
bool has(std::string_view key);
const nlohmann::json& values();

} // namespace bl::RemoteSettings
