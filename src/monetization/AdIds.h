#pragma once
// The ad unit identifiers the adapters hand to their networks. They are
// configuration (the "ids" of data/config/ads.json), read when the ad manager is
// created, and never written to the log.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <string>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class AdIds : public Component {
public:
    static inline Ref<AdIds> _instance;
    // The same field under the name the adapters use.
    static inline Ref<AdIds>& instance = _instance;

    std::string AdmobAppId;
    std::string AdmobBannerId;
    std::string AdmobInterstitialId;
    std::string AdmobRewardedVideoId;
    std::string AdmobNativeId;
    std::string UnityAdId;

    void awake() override;

    static void reflect(Reflection<AdIds>& r);
};

} // namespace bl
