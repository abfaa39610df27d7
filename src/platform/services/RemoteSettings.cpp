#include "platform/services/RemoteSettings.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "platform/log/Log.h"

namespace bl::RemoteSettings {
namespace {
nlohmann::json g_values = nlohmann::json::object();
struct Source {
    std::string path;
    bool missingIsError;
};
std::vector<Source> g_sources;
bool readFile(const std::string& path, bool missingIsError);
} // namespace

void clear() {
    g_values = nlohmann::json::object();
    g_sources.clear();
}

void refresh() {
    auto sources = g_sources;
    g_values = nlohmann::json::object();
    for (const auto& s : sources) readFile(s.path, false);
}

bool mergeText(std::string_view text, const std::string& source) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        BL_WARN("remote settings ", source, ": not a JSON object of key to value; ignored");
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) g_values[it.key()] = it.value();
    return true;
}

bool mergeFile(const std::string& path, bool missingIsError) {
    g_sources.push_back({path, missingIsError});
    return readFile(path, missingIsError);
}

namespace {
bool readFile(const std::string& path, bool missingIsError) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (missingIsError) BL_WARN("remote settings ", path, ": cannot be read; ignored");
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return mergeText(ss.str(), path);
}
} // namespace

int getInt(std::string_view key, int def) {
    auto it = g_values.find(std::string(key));
    if (it == g_values.end()) return def;
    if (it->is_number_integer()) {
        int64_t v = it->get<int64_t>();
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) return int(v);
    } else if (it->is_number_unsigned()) {
        uint64_t v = it->get<uint64_t>();
        if (v <= uint64_t(std::numeric_limits<int>::max())) return int(v);
    } else if (it->is_boolean()) {
        return it->get<bool>() ? 1 : 0;
    }
    return def;
}

bool getBool(std::string_view key, bool def) {
    auto it = g_values.find(std::string(key));
    if (it == g_values.end()) return def;
    if (it->is_boolean()) return it->get<bool>();
    if (it->is_number_integer()) return it->get<int64_t>() != 0;
    return def;
}

std::string getString(std::string_view key, const std::string& def) {
    auto it = g_values.find(std::string(key));
    if (it == g_values.end() || !it->is_string()) return def;
    return it->get<std::string>();
}

bool has(std::string_view key) { return g_values.contains(std::string(key)); }
const nlohmann::json& values() { return g_values; }

} // namespace bl::RemoteSettings
