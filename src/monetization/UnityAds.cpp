/*
 * Connects the placement ad service to the game's reward handling. start() reads the game id,
 * subscribes and then initializes; the Show methods report whether an ad was ready; and the finish
 * report of the rewarded placement is passed on to OnRewardedComplete.
 */
#include "monetization/UnityAds.h"

#include "monetization/AdIds.h"
#include "monetization/AdsLoader.h"
#include "monetization/OnRewardedComplete.h"
#include "platform/log/Log.h"

namespace bl {

void UnityAds::awake() {
    if (!instance) instance = this;
}

void UnityAds::start() {
    // A later copy is left alone, but it must not become a second listener: a
    // finished video would be reported twice.
    if (instance.get() != this) return;
    if (AdIds* ids = AdIds::instance.get()) gameId = ids->UnityAdId;
    else BL_WARN("UnityAds: no AdIds on the ad manager; the game id is empty");
    // Subscribing comes before initialize, so a report made during initialization is not missed.
    ads::placement::addListener(*this, *this);
    AdsLoader* loader = AdsLoader::instance.get();
    // Without a sequencer to ask, the test flag is passed as true.
    ads::placement::initialize(gameId, loader ? loader->isTestAds : true);
}

// False means nothing was shown, so the caller can try something else.
bool UnityAds::ShowInterstitial() {
    if (ads::placement::isReady()) {
        ads::placement::show();
        return true;
    }
    return false;
}

bool UnityAds::RewardedReady() const {
    return ads::placement::isReady(myPlacementId);
}

bool UnityAds::ShowRewarded() {
    if (ads::placement::isReady(myPlacementId)) {
        ads::placement::show(myPlacementId);
        return true;
    }
    return false;
}

void UnityAds::TestShowRewarded() {
    if (ads::placement::isReady(myPlacementId)) ads::placement::show(myPlacementId);
    else BL_INFO("Ads Not ready.");
}

void UnityAds::OnUnityAdsReady(const std::string&) { AdLoaded = true; }
void UnityAds::OnUnityAdsDidError(const std::string& message) {
    AdDidError = true;
    BL_INFO("UnityAds: ", message);
}
void UnityAds::OnUnityAdsDidStart(const std::string&) { AdStarted = true; }

void UnityAds::OnUnityAdsDidFinish(const std::string& placmentId, ads::placement::ShowResult result) {
    // An interstitial ends here too, and must neither pay nor clear a pending reward.
    if (placmentId != myPlacementId) return;
    switch (result) {
    case ads::placement::ShowResult::Failed: BL_WARN("UnityAds: the rewarded ad failed to play"); break;
    case ads::placement::ShowResult::Skipped: BL_INFO("UnityAds: the rewarded ad was skipped"); break;
    case ads::placement::ShowResult::Finished:
        OnRewardedComplete::rewardEarned("UnityAds");
        break;
    }
    // This must follow rewardEarned: closing clears a reward still pending, so the other order
    // would drop one just earned. A skipped video counts as ended, not failed.
    OnRewardedComplete::videoEnded(result == ads::placement::ShowResult::Failed);
}

void UnityAds::reflect(Reflection<UnityAds>& r) {
    r.field("myPlacementId", &UnityAds::myPlacementId).method("TestShowRewarded", &UnityAds::TestShowRewarded);
}

} // namespace bl
