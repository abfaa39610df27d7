/*
 * Adds each component class to the shared registry under a text name, which lets scene data refer
 * to it.
 */
#include "monetization/MonetizationTypes.h"

#include "monetization/AdIds.h"
#include "monetization/AdMobAds.h"
#include "monetization/AdsLoader.h"
#include "monetization/ApplovinController.h"
#include "monetization/OnRewardedComplete.h"
#include "monetization/RemoteValues.h"
#include "monetization/TestCalling.h"
#include "monetization/UnityAds.h"
#include "monetization/VideoOffer.h"
#include "platform/reflect/Registry.h"

namespace bl {

void registerMonetizationTypes() {
    Registry& r = Registry::get();
    // The strings are what scene data holds, so renaming a C++ class must leave its string as it
    // is.
    r.add<AdsLoader>("AdsLoader");
    r.add<VideoOffer>("VideoOffer");
    r.add<AdIds>("AdIds");
    r.add<AdMobAds>("AdMobAds");
    r.add<ApplovinController>("ApplovinController");
    r.add<UnityAds>("UnityAds");
    r.add<OnRewardedComplete>("OnRewardedComplete");
    r.add<RemoteValues>("RemoteValues");
    r.add<TestCalling>("TestCalling");
}

} // namespace bl
