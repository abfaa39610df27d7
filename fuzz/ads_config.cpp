// The ad networks' settings file (config/ads.json): any text gives settings inside
// their documented ranges, falling back to defaults value by value.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "platform/services/ads/AdsConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bl::fuzz::quietLog();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bl::ads::AdsConfig c = bl::ads::parseAdsConfig(text, "fuzz ads.json");
    for (const auto& n : c.networks) {
        FUZZ_CHECK(std::isfinite(n.loadDelaySeconds) && n.loadDelaySeconds >= 0 && n.loadDelaySeconds <= 600,
                   std::to_string(n.loadDelaySeconds));
        FUZZ_CHECK(n.fillRate >= 0 && n.fillRate <= 1, std::to_string(n.fillRate));
        FUZZ_CHECK(n.interstitialSeconds >= 0.1f && n.interstitialSeconds <= 600,
                   std::to_string(n.interstitialSeconds));
        FUZZ_CHECK(n.rewardedSeconds >= 0.1f && n.rewardedSeconds <= 600, std::to_string(n.rewardedSeconds));
    }
    (void)c.id("ApplovinSdkKey");
    return 0;
}
