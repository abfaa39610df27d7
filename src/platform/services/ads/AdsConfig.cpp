/*
 * Reads the ad networks' settings from JSON and keeps one cached copy for the program. config()
 * loads the file on first use through loadAdsConfig() and parseAdsConfig(), which start from a
 * default AdsConfig and overwrite only the fields that pass their checks. A bad value is therefore
 * logged and costs nothing but itself, and a file that is missing or unreadable yields the
 * defaults. setConfig() and resetConfig() replace or drop the cached copy.
 */
#include "platform/services/ads/AdsConfig.h"

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "platform/core/ReadFile.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/World.h"

namespace bl::ads {

namespace {

// Empty until the first config() or setConfig(), and again after resetConfig().
std::optional<AdsConfig> g_config;

const char* const kIdNames[] = {"AdmobAppId",    "AdmobBannerId", "AdmobInterstitialId", "AdmobRewardedVideoId",
                                "AdmobNativeId", "UnityAdId",     "ApplovinSdkKey"};

// Used only to report unknown keys. A new setting needs an entry here as well as a read in
// readNetwork(), or it is read and still warned about.
const char* const kNetworkKeys[] = {"loadDelaySeconds", "fillRate",     "interstitialSeconds",
                                    "rewardedSeconds",  "seed",         "rewardAmount",
                                    "rewardType",       "placements",   "defaultPlacement"};

// JSON has no comments, so keys that start with an underscore serve as notes and are passed over
// without a warning.
bool isComment(const std::string& key) { return !key.empty() && key[0] == '_'; }

// Each read method follows one rule: a missing key leaves out untouched in silence, and a bad
// value leaves it untouched with a warning. The caller must therefore pass a field that already
// holds its default.
class Reader {
public:
    explicit Reader(std::string source) : source_(std::move(source)) {}

    void warn(const std::string& where, const std::string& what) const {
        BL_WARN("ads config ", source_, ": ", where, ": ", what, "; the default stands");
    }

    void number(const nlohmann::json& o, const char* key, const std::string& where, float& out, double lo,
                double hi) const {
        auto it = o.find(key);
        if (it == o.end()) return;
        // The type test has to come first, because get<double>() throws on a value that is not a
        // number. Both limits are included, and a value outside them is refused, not clamped: a
        // fillRate of 1 passes, 1.5 leaves the default.
        if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < lo ||
            it->get<double>() > hi) {
            std::ostringstream os;
            os << "expected a number from " << lo << " to " << hi;
            return warn(where + "." + key, os.str());
        }
        out = float(it->get<double>());
    }

    // A number written as 3.0 is a float to the parser and is refused here.
    void integer(const nlohmann::json& o, const char* key, const std::string& where, int& out, int64_t lo,
                 int64_t hi) const {
        auto it = o.find(key);
        if (it == o.end()) return;
        // Checked as int64 first: get<int>() of a number out of range is garbage.
        if (!it->is_number_integer() || it->get<int64_t>() < lo || it->get<int64_t>() > hi)
            return warn(where + "." + key,
                        "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        // The cast loses nothing as long as the caller's limits fit in an int.
        out = int(it->get<int64_t>());
    }

    void seed(const nlohmann::json& o, const std::string& where, uint64_t& out) const {
        auto it = o.find("seed");
        if (it == o.end()) return;
        // The parser stores non-negative whole numbers as unsigned, so the full 64-bit range is
        // accepted. The signed branch takes other non-negative integers, and -1 is refused instead
        // of wrapping to a huge seed.
        if (it->is_number_unsigned()) out = it->get<uint64_t>();
        else if (it->is_number_integer() && it->get<int64_t>() >= 0) out = uint64_t(it->get<int64_t>());
        else warn(where + ".seed", "expected a non-negative whole number");
    }

    void text(const nlohmann::json& o, const char* key, const std::string& where, std::string& out) const {
        auto it = o.find(key);
        if (it == o.end()) return;
        if (!it->is_string() || it->get<std::string>().empty())
            return warn(where + "." + key, "expected a non-empty string");
        out = it->get<std::string>();
    }

    void names(const nlohmann::json& o, const char* key, const std::string& where,
               std::vector<std::string>& out) const {
        auto it = o.find(key);
        if (it == o.end()) return;
        // Collected in a separate list first, so that ["a", 3] leaves the old names whole instead
        // of half replaced.
        std::vector<std::string> v;
        bool ok = it->is_array() && !it->empty();
        if (ok)
            for (const auto& e : *it) {
                if (!e.is_string() || e.get<std::string>().empty()) {
                    ok = false;
                    break;
                }
                v.push_back(e.get<std::string>());
            }
        if (!ok) return warn(where + "." + key, "expected a non-empty array of names");
        out = std::move(v);
    }

private:
    std::string source_;
};

void readNetwork(const Reader& r, const nlohmann::json& o, int index, NetworkSettings& n) {
    const std::string where = "networks[" + std::to_string(index) + "]";
    if (!o.is_object()) return r.warn(where, "expected an object");
    // This pass only warns about misspelt keys; the known settings beside them are still read
    // below.
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (isComment(it.key())) continue;
        bool known = false;
        for (const char* k : kNetworkKeys) known = known || it.key() == k;
        if (!known) r.warn(where + "." + it.key(), "unknown setting");
    }
    // A load delay may be 0, but a show must last at least 0.1 s, so a rewardedSeconds of 0 is
    // refused and the default length stays.
    r.number(o, "loadDelaySeconds", where, n.loadDelaySeconds, 0, 600);
    r.number(o, "fillRate", where, n.fillRate, 0, 1);
    r.number(o, "interstitialSeconds", where, n.interstitialSeconds, 0.1, 600);
    r.number(o, "rewardedSeconds", where, n.rewardedSeconds, 0.1, 600);
    r.seed(o, where, n.seed);
    r.integer(o, "rewardAmount", where, n.rewardAmount, 0, 1000000);
    r.text(o, "rewardType", where, n.rewardType);
    r.names(o, "placements", where, n.placements);
    r.text(o, "defaultPlacement", where, n.defaultPlacement);
}

} // namespace

AdsConfig parseAdsConfig(const std::string& text, const std::string& source) {
    AdsConfig c;
    Reader r(source);
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // test catches.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        BL_WARN("ads config ", source, ": not a JSON object; every network keeps its defaults");
        return c;
    }
    if (auto nets = j.find("networks"); nets != j.end()) {
        if (!nets->is_array()) {
            r.warn("networks", "expected an array of three objects");
        } else {
            // Entries belong to networks by position. Extra ones are reported and ignored, and
            // with a shorter array the remaining networks keep their defaults.
            if (nets->size() > size_t(kNetworkCount)) r.warn("networks", "only networks 0, 1 and 2 exist");
            for (size_t i = 0; i < nets->size() && i < size_t(kNetworkCount); ++i)
                readNetwork(r, (*nets)[i], int(i), c.networks[i]);
        }
    }
    if (auto ids = j.find("ids"); ids != j.end()) {
        if (!ids->is_object()) {
            r.warn("ids", "expected an object of id name to value");
        } else {
            for (auto it = ids->begin(); it != ids->end(); ++it) {
                if (isComment(it.key())) continue;
                bool known = false;
                for (const char* k : kIdNames) known = known || it.key() == k;
                // Only the name is reported: the value is a secret of the build.
                if (!known) r.warn("ids." + it.key(), "unknown id");
                else if (!it->is_string()) r.warn("ids." + it.key(), "expected a string");
                else c.ids[it.key()] = it->get<std::string>();
            }
        }
    }
    // Runs last and only reports, so an unknown top-level key does not affect what was read above.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "networks" && it.key() != "ids" && !isComment(it.key())) r.warn(it.key(), "unknown setting");
    return c;
}

AdsConfig loadAdsConfig(const std::string& path, bool* found) {
    ReadError error;
    std::optional<std::string> text = readRegularFile(path, kMaxSettingsFileBytes, error);
    // True also for a file that exists but could not be read. That case is logged here, while a
    // missing file is left for the caller to report, so neither is reported twice.
    if (found) *found = !error.missing;
    if (!text) {
        if (!error.missing) BL_WARN("ads config ", path, ": ", error.message, "; every network keeps its defaults");
        return AdsConfig{};
    }
    return parseAdsConfig(*text, path);
}

// The first result is kept, defaults included, so later edits to the file go unnoticed until
// resetConfig(). The reference points into g_config, so code that needs the settings for longer
// should copy them, as AdRuntime::init() does.
const AdsConfig& config() {
    if (!g_config) {
        std::string dir = World::exists() ? World::current().scenes().assetsDir() : std::string();
        if (dir.empty()) {
            // Without a world or an assets directory there is no path to build, so the defaults
            // are used without a warning.
            g_config = AdsConfig{};
        } else {
            bool found = false;
            g_config = loadAdsConfig(dir + "/config/ads.json", &found);
            if (!found) BL_WARN("ads config ", dir, "/config/ads.json: missing; the networks use their defaults");
        }
    }
    return *g_config;
}

// Takes the place of the file: config() does not load anything while a value is set.
void setConfig(AdsConfig c) { g_config = std::move(c); }
void resetConfig() { g_config.reset(); }

} // namespace bl::ads
