/*
 * Keeps one merged JSON object of settings and the ordered list of sources it was built from.
 * Merging copies a source's top-level keys over g_values, so the later source wins, and refresh()
 * rebuilds the object by replaying the list. The getters look a key up, check its kind and fall
 * back to the caller's default. This state is process-wide and has no lock, so calls must not
 * overlap between threads.
 */
#include "platform/services/RemoteSettings.h"

#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "platform/core/ReadFile.h"
#include "platform/log/Log.h"

namespace bl::RemoteSettings {
namespace {

struct Source {
    std::string name;          // file path, or the name of a text source
    bool isFile = true;
    bool missingIsError = false;
    nlohmann::json lastGood;   // the object it last gave; null when none
};

nlohmann::json g_values = nlohmann::json::object();
std::vector<Source> g_sources;
// std::less<> lets a string_view be looked up without building a string.
std::set<std::string, std::less<>> g_warned; // keys read with the wrong kind, logged once

// A source that is given up: a warning when the game goes on without it, an error
// when the caller ends the run over it (the --remote-settings file).
void reportBad(const std::string& source, const std::string& why, bool fatal) {
    if (fatal) BL_ERROR("remote settings ", source, ": ", why);
    else BL_WARN("remote settings ", source, ": ", why, "; ignored");
}

std::optional<nlohmann::json> parseObject(std::string_view text, const std::string& source, bool fatal) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        reportBad(source, "not a JSON object of key to value", fatal);
        return std::nullopt;
    }
    return j;
}

// The file's object; nullopt when it is missing or malformed (logged as asked;
// `missing`, when given, tells which).
std::optional<nlohmann::json> readFile(const std::string& path, bool missingIsError, bool* missing = nullptr) {
    ReadError error;
    std::optional<std::string> text = readRegularFile(path, kMaxSettingsFileBytes, error);
    if (missing) *missing = !text && error.missing;
    if (!text) {
        if (missingIsError || !error.missing)
            reportBad(path, error.missing ? "cannot be read" : error.message, missingIsError);
        return std::nullopt;
    }
    return parseObject(*text, path, missingIsError);
}

// Keys missing from obj keep their present value; a nested object is replaced whole, not merged.
void mergeValues(const nlohmann::json& obj) {
    for (auto it = obj.begin(); it != obj.end(); ++it) g_values[it.key()] = it.value();
}

void wrongKind(std::string_view key, const char* expected) {
    if (g_warned.count(key)) return;
    g_warned.emplace(key);
    BL_WARN("remote settings: '", key, "' is not ", expected, "; the default is used");
}

} // namespace

void clear() {
    g_values = nlohmann::json::object();
    g_sources.clear();
    g_warned.clear();
}

// Starts from an empty object, so a key dropped from its file disappears here too. Clearing
// g_warned means a value that is still of the wrong kind is logged once more after each refresh.
void refresh() {
    g_values = nlohmann::json::object();
    g_warned.clear();
    for (Source& s : g_sources) {
        if (s.isFile) {
            bool missing = false;
            // A good read replaces lastGood. A missing file clears it, while a malformed one
            // leaves it alone and falls through to the merge below, so its old values keep their
            // place in the order.
            if (auto j = readFile(s.name, false, &missing)) s.lastGood = std::move(*j);
            else if (missing) {
                s.lastGood = nullptr; // removed since: it gives nothing now
                continue;
            }
        }
        if (s.lastGood.is_object()) mergeValues(s.lastGood);
    }
}

bool mergeText(std::string_view text, const std::string& source) {
    auto j = parseObject(text, source, false);
    if (!j) return false;
    // Merge before the push: the push moves the object out of j. A text that does not parse has
    // already returned and is not kept as a source.
    mergeValues(*j);
    g_sources.push_back({source, false, false, std::move(*j)});
    return true;
}

bool mergeFile(const std::string& path, bool missingIsError) {
    Source s{path, true, missingIsError, nullptr};
    auto j = readFile(path, missingIsError);
    if (j) {
        mergeValues(*j);
        s.lastGood = std::move(*j);
    }
    // The file is kept as a source even when reading failed, so a later refresh() picks it up once
    // it exists or is repaired.
    g_sources.push_back(std::move(s));
    return j.has_value();
}

int getInt(std::string_view key, int def) {
    auto it = g_values.find(std::string(key));
    if (it == g_values.end()) return def;
    if (it->is_number_integer()) {
        int64_t v = it->get<int64_t>();
        // A number outside the range leaves the chain and ends at wrongKind: 2147483648 is one too
        // many and gives def.
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return int(v);
    } else if (it->is_number_unsigned()) {
        uint64_t v = it->get<uint64_t>();
        if (v <= uint64_t(std::numeric_limits<int>::max())) return int(v);
    } else if (it->is_number_float()) {
        double d = it->get<double>();
        // The range is checked before the cast, because converting a double that does not fit an
        // int is undefined. 3.0 gives 3; 2.5 differs from its truncation, 2, and gives def.
        if (std::isfinite(d) && d == std::trunc(d) && d >= double(std::numeric_limits<int>::min()) &&
            d <= double(std::numeric_limits<int>::max()))
            return int(d);
    } else if (it->is_boolean()) {
        return it->get<bool>() ? 1 : 0;
    }
    wrongKind(key, "a 32-bit whole number");
    return def;
}

bool getBool(std::string_view key, bool def) {
    auto it = g_values.find(std::string(key));
    if (it == g_values.end()) return def;
    if (it->is_boolean()) return it->get<bool>();
    // Floats are not taken here, unlike in getInt: 1.0 is logged and gives def.
    if (it->is_number_integer()) return it->get<int64_t>() != 0;
    wrongKind(key, "true or false");
    return def;
}

std::string getString(std::string_view key, const std::string& def) {
    auto it = g_values.find(std::string(key));
    if (it == g_values.end()) return def;
    // Nothing is converted to text: a stored 5 gives def, not "5".
    if (!it->is_string()) {
        wrongKind(key, "a string");
        return def;
    }
    return it->get<std::string>();
}

bool has(std::string_view key) { return g_values.contains(std::string(key)); }
// This is the live object, not a copy: later merges, refresh() and clear() change what the
// reference shows.
const nlohmann::json& values() { return g_values; }

} // namespace bl::RemoteSettings
