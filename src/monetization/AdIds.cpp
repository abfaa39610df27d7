#include "monetization/AdIds.h"

#include "platform/scene/World.h"
#include "platform/services/ads/AdsConfig.h"

namespace bl {

void AdIds::awake() {
    if (_instance) {
        world().destroy(object());
        return;
    }
    _instance = this;
    const ads::AdsConfig& c = ads::config();
    AdmobAppId = c.id("AdmobAppId");
    AdmobBannerId = c.id("AdmobBannerId");
    AdmobInterstitialId = c.id("AdmobInterstitialId");
    AdmobRewardedVideoId = c.id("AdmobRewardedVideoId");
    AdmobNativeId = c.id("AdmobNativeId");
    UnityAdId = c.id("UnityAdId");
}

// No fields from scene data: the ids live in config/ads.json only.
void AdIds::reflect(Reflection<AdIds>&) {}

} // namespace bl
