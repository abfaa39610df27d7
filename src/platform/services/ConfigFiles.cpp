/*
 * Builds a settings object by laying the player's file over the shipped one, key by key. The two
 * folders are process-wide state from setDirs; while both are empty, read() gives an empty object.
 * Each read() goes to disk again, so edits show on the next call.
 */
#include "platform/services/ConfigFiles.h"

#include <optional>

#include "platform/core/ReadFile.h"
#include "platform/log/Log.h"

namespace bl::ConfigFiles {

namespace {
std::string g_assets, g_data;

void mergeFrom(const std::string& path, nlohmann::json& into) {
    ReadError error;
    std::optional<std::string> text = readRegularFile(path, kMaxSettingsFileBytes, error);
    if (!text) {
        if (!error.missing) BL_WARN("settings file ", path, ": ", error.message, "; ignored");
        return;
    }
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        BL_WARN("settings file ", path, ": not a JSON object; ignored");
        return;
    }
    // Only top-level keys merge; a nested object is replaced whole. Shipped {"a":{"x":1,"y":2}}
    // under the player's {"a":{"x":5}} gives {"a":{"x":5}}, without y.
    for (auto it = j.begin(); it != j.end(); ++it) into[it.key()] = it.value();
}
} // namespace

void setDirs(std::string assetsDir, std::string dataDir) {
    g_assets = std::move(assetsDir);
    g_data = std::move(dataDir);
}
const std::string& assetsDir() { return g_assets; }
const std::string& dataDir() { return g_data; }

nlohmann::json read(const std::string& name) {
    nlohmann::json out = nlohmann::json::object();
    if (!g_assets.empty()) mergeFrom(g_assets + "/config/" + name, out);
    if (!g_data.empty()) mergeFrom(g_data + "/" + name, out);
    return out;
}

} // namespace bl::ConfigFiles
