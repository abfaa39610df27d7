#pragma once
// Settings of the three local ad networks, read from data/config/ads.json.
//
// Ad unit ids, the network 2 game id and the network 1 SDK key are configuration,
// never code. None of them is ever written to the developer log: code that reports
// a problem with one names the setting, not its value.
//
//   {
//     "networks": [                       // index = network number 0, 1, 2
//       { "loadDelaySeconds": 1.5,        // real seconds from a load request to its result, 0..600
//         "fillRate": 0.9,                // chance a load fills, 0..1
//         "interstitialSeconds": 5,       // length of a shown interstitial, 0.1..600
//         "rewardedSeconds": 15,          // length of a shown rewarded video, 0.1..600
//         "seed": 101,                    // mixed with the game's --seed for this network's draws
//         "rewardAmount": 10, "rewardType": "coins",
//         "placements": ["video", "rewardedVideo"], "defaultPlacement": "video"   // network 2 only
//       }, ...
//     ],
//     "ids": { "AdmobAppId": "...", "AdmobBannerId": "...", "AdmobInterstitialId": "...",
//              "AdmobRewardedVideoId": "...", "AdmobNativeId": "...", "UnityAdId": "...",
//              "ApplovinSdkKey": "..." }
//   }
//
// A missing file gives the defaults below (networks fill after 1 s, no ids). A
// malformed file or value is logged and that value keeps its default.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace bl::ads {

inline constexpr int kNetworkCount = 3;

struct NetworkSettings {
    float loadDelaySeconds = 1.0f;
    float fillRate = 1.0f;
    float interstitialSeconds = 5.0f;
    float rewardedSeconds = 15.0f;
    uint64_t seed = 0;
    int rewardAmount = 1;
    std::string rewardType = "coins";
    // Network 2: the placements its SDK keeps loaded, and the one a plain show uses.
    std::vector<std::string> placements{"video", "rewardedVideo"};
    std::string defaultPlacement = "video";
};

struct AdsConfig {
    NetworkSettings networks[kNetworkCount];
    // Keyed by the AdIds field names, plus "ApplovinSdkKey".
    std::map<std::string, std::string> ids;

    std::string id(const std::string& name) const {
        auto it = ids.find(name);
        return it == ids.end() ? std::string() : it->second;
    }
};

// Reads `path`. `found` tells whether the file existed.
AdsConfig loadAdsConfig(const std::string& path, bool* found = nullptr);
// Parses the text of an ads.json; `source` names it in log lines.
AdsConfig parseAdsConfig(const std::string& text, const std::string& source);

// The settings in effect. Until set, the first use reads config/ads.json of the
// current world's assets directory (or takes the defaults when there is none).
const AdsConfig& config();
void setConfig(AdsConfig c);
// Forgets the settings, so the next use reads the file again (tests).
void resetConfig();

} // namespace bl::ads
