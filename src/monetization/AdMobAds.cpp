/*
 * Connects the game to ad network 0. start() creates the rewarded video and the banner, wires
 * their events to the Handle methods through bind, and asks for the first loads; the unit ids come
 * from AdIds, which must be awake by then. The show methods answer at once from what is already
 * loaded and request the next ad. What happens to an ad afterwards arrives as events: the handlers
 * log them, and those that end or reward a video also tell OnRewardedComplete.
 */
#include "monetization/AdMobAds.h"

#include <sstream>

#include "monetization/AdIds.h"
#include "monetization/AdsLoader.h"
#include "monetization/OnRewardedComplete.h"
#include "platform/log/Log.h"
#include "platform/scene/World.h"

namespace bl {

namespace {

// Repeats a line on the loader's debug output; without an AdsLoader the line is dropped.
void debugLine(const std::string& line) {
    if (AdsLoader* a = AdsLoader::instance.get()) a->Log(line);
}

// The pointer to member lets one lookup serve the different ids. `name` is there for the warning,
// so the id itself stays out of the log. Without AdIds the caller gets an empty id and carries on.
std::string unit(std::string AdIds::*field, const char* name) {
    AdIds* ids = AdIds::instance.get();
    if (!ids) {
        BL_WARN("AdMobAds: no AdIds on the ad manager; the ", name, " unit is empty");
        return {};
    }
    return ids->*field;
}

// Calls a handler of the adapter while it lives; handlers of an adapter that is gone are dropped.
template <typename... A> auto bind(AdMobAds* self, void (AdMobAds::*fn)(A...)) {
    // The closure keeps the Ref and looks it up again at each event, because an event can come
    // after the component has gone. The argument types are deduced from the handler, so handlers
    // with and without a parameter both fit.
    Ref<AdMobAds> ref(self);
    return [ref, fn](A... a) {
        if (AdMobAds* s = ref.get()) (s->*fn)(a...);
    };
}

} // namespace

void AdMobAds::start() {
    if (instance) {
        // A later copy: its object is on its way out, and it must not start a second
        // set of ads whose rewards would be paid twice.
        world().destroy(object());
        return;
    }
    instance = this;
    // The callback is empty: nothing here waits for the initialization to finish, and the loads
    // below are requested straight away.
    ads::object::initialize([] {});
    request_reward = {};
    request_Inter = {};

    rewardBasedVideo = std::make_unique<ads::object::RewardedVideo>(
        unit(&AdIds::AdmobRewardedVideoId, "rewarded video"));
    // This object is reused for each rewarded video, so its handlers are attached once, here, and
    // before the first load. Attaching them again with each load would run
    // HandleRewardBasedVideoRewarded more than once for one reward.
    rewardBasedVideo->onLoaded() += bind(this, &AdMobAds::HandleRewardBasedVideoLoaded);
    rewardBasedVideo->onFailedToLoad() += bind(this, &AdMobAds::HandleRewardBasedVideoFailedToLoad);
    rewardBasedVideo->onOpening() += bind(this, &AdMobAds::HandleRewardBasedVideoOpened);
    rewardBasedVideo->onUserEarnedReward() += bind(this, &AdMobAds::HandleRewardBasedVideoRewarded);
    rewardBasedVideo->onClosed() += bind(this, &AdMobAds::HandleRewardBasedVideoClosed);
    rewardBasedVideo->onClosed() += bind(this, &AdMobAds::HandleRewardBasedVideoLeftApplication);

    bannerView = std::make_unique<ads::object::Banner>(unit(&AdIds::AdmobBannerId, "banner"),
                                                       ads::object::BannerSize::Standard,
                                                       ads::object::BannerPosition::Bottom);
    bannerView->onLoaded() += bind(this, &AdMobAds::HandleAdLoaded);
    bannerView->onFailedToLoad() += bind(this, &AdMobAds::HandleAdFailedToLoad);
    bannerView->onOpening() += bind(this, &AdMobAds::HandleAdOpened);
    bannerView->onClosed() += bind(this, &AdMobAds::HandleAdClosed);
    bannerView->onLeavingApplication() += bind(this, &AdMobAds::HandleAdLeftApplication);

    request_Banner = {};
    bannerView->load(request_Banner);
    // Hidden right after the load is requested, so the banner stays out of sight until one of the
    // show methods is called.
    bannerView->hide();

    RequestRewardBasedVideo();
    RequestInterstitial();
}

// Loads into the existing object, whose handlers stay attached. Before start() has created it, the
// call does nothing.
void AdMobAds::RequestRewardBasedVideo() {
    if (rewardBasedVideo) rewardBasedVideo->load(request_reward);
}

// Replaces the interstitial with a new object. The new one has no handlers, so all five are
// attached again, and load comes last so that its events find them in place.
void AdMobAds::RequestInterstitial() {
    if (interstitial) interstitial->destroy();
    request_Inter = {};
    interstitial = std::make_unique<ads::object::Interstitial>(unit(&AdIds::AdmobInterstitialId, "interstitial"));
    interstitial->onLoaded() += bind(this, &AdMobAds::HandleInterstitialLoaded);
    interstitial->onFailedToLoad() += bind(this, &AdMobAds::HandleInterstitialFailedToLoad);
    interstitial->onOpening() += bind(this, &AdMobAds::HandleInterstitialOpened);
    interstitial->onClosed() += bind(this, &AdMobAds::HandleInterstitialClosed);
    interstitial->onLeavingApplication() += bind(this, &AdMobAds::HandleInterstitialLeftApplication);
    interstitial->load(request_Inter);
}

// Requests a new ad whether or not one was shown, so a later call may find one ready. True means a
// loaded ad was told to show; false lets AdsLoader go on to the next network.
bool AdMobAds::ShowInterstitial() {
    if (interstitial && interstitial->isLoaded()) {
        interstitial->show();
        RequestInterstitial();
        return true;
    }
    RequestInterstitial();
    debugLine("AdMobAds interstitial: none loaded yet");
    return false;
}

// Makes the same test as ShowRewardBasedVideo, so AdsLoader can run its hook just before a video
// that is about to show.
bool AdMobAds::RewardedReady() const {
    return rewardBasedVideo && rewardBasedVideo->isLoaded();
}

// True says only that the video was told to show. The reward, if it is earned, comes later through
// HandleRewardBasedVideoRewarded.
bool AdMobAds::ShowRewardBasedVideo() {
    if (rewardBasedVideo && rewardBasedVideo->isLoaded()) {
        rewardBasedVideo->show();
        RequestRewardBasedVideo();
        return true;
    }
    RequestRewardBasedVideo();
    return false;
}

// Sets the position before showing, so the banner does not first appear in its old place. It does
// nothing until start() has made the banner.
void AdMobAds::placeBanner(ads::object::BannerPosition p) {
    if (!bannerView) return;
    bannerView->setPosition(p);
    bannerView->show();
}

void AdMobAds::ShowBanner_Top() { placeBanner(ads::object::BannerPosition::Top); }
void AdMobAds::ShowBanner_TopLeft() { placeBanner(ads::object::BannerPosition::TopLeft); }
void AdMobAds::ShowBanner_TopRight() { placeBanner(ads::object::BannerPosition::TopRight); }
void AdMobAds::ShowBanner_Bottom() { placeBanner(ads::object::BannerPosition::Bottom); }
void AdMobAds::ShowBanner_BottomLeft() { placeBanner(ads::object::BannerPosition::BottomLeft); }
void AdMobAds::ShowBanner_BottomRight() { placeBanner(ads::object::BannerPosition::BottomRight); }
void AdMobAds::ShowBanner_Center() { placeBanner(ads::object::BannerPosition::Center); }
void AdMobAds::HideBanner() {
    if (bannerView) bannerView->hide();
}
// Shows the banner where it was last placed, which is the bottom if no placing method has been
// called.
void AdMobAds::ShowBanner() {
    if (bannerView) bannerView->show();
}
void AdMobAds::DestroyBanner() {
    if (bannerView) bannerView->destroy();
}

// The banner's handlers only write to the log; no state depends on them.
void AdMobAds::HandleAdLoaded() { BL_INFO("HandleAdLoaded event received"); }
void AdMobAds::HandleAdFailedToLoad(const std::string& message) {
    BL_INFO("HandleFailedToReceiveAd event received with message: ", message);
}
void AdMobAds::HandleAdOpened() { BL_INFO("HandleAdOpened event received"); }
void AdMobAds::HandleAdClosed() { BL_INFO("HandleAdClosed event received"); }
void AdMobAds::HandleAdLeftApplication() { BL_INFO("HandleAdLeftApplication event received"); }

void AdMobAds::HandleInterstitialLoaded() {
    BL_INFO("HandleInterstitialLoaded event received");
    debugLine("AdMobAds interstitial: loaded ");
}
// A failed load is not tried again from here. The next attempt comes with the next call of
// ShowInterstitial or RequestInterstitial.
void AdMobAds::HandleInterstitialFailedToLoad(const std::string& message) {
    BL_INFO("HandleInterstitialFailedToLoad event received with message: ", message);
    debugLine("AdMobAds interstitial: failed to load " + message);
}
void AdMobAds::HandleInterstitialOpened() {
    BL_INFO("HandleInterstitialOpened event received");
    debugLine("AdMobAds interstitial: opened ");
}
void AdMobAds::HandleInterstitialClosed() {
    BL_INFO("HandleInterstitialClosed event received");
    debugLine("AdMobAds interstitial: closed ");
}
void AdMobAds::HandleInterstitialLeftApplication() { BL_INFO("HandleInterstitialLeftApplication event received"); }

void AdMobAds::HandleRewardBasedVideoLoaded() {
    BL_INFO("HandleRewardBasedVideoLoaded event received");
    debugLine("AdMobAds rewarded video: loaded ");
}
// The argument true marks a failure, where HandleRewardBasedVideoClosed passes false. Loads
// requested ahead of time report their failures here as well, so this can run when no video was
// asked to show.
void AdMobAds::HandleRewardBasedVideoFailedToLoad(const ads::object::LoadFailure& args) {
    BL_INFO("HandleRewardBasedVideoFailedToLoad event received with message: ", args.toString());
    debugLine("AdMobAds rewarded video: failed to load " + args.toString());
    // Also how a video that could not be shown ends.
    OnRewardedComplete::videoEnded(true);
}
void AdMobAds::HandleRewardBasedVideoOpened() {
    BL_INFO("HandleRewardBasedVideoOpened event received");
    debugLine("AdMobAds rewarded video: opened ");
}
void AdMobAds::HandleRewardBasedVideoStarted() {
    BL_INFO("HandleRewardBasedVideoStarted event received");
    debugLine("AdMobAds rewarded video: started ");
}
void AdMobAds::HandleRewardBasedVideoClosed() {
    BL_INFO("HandleRewardBasedVideoClosed event received");
    debugLine("AdMobAds rewarded video: closed ");
    OnRewardedComplete::videoEnded(false);
}
void AdMobAds::HandleRewardBasedVideoLeftApplication() {
    BL_INFO("HandleRewardBasedVideoLeftApplication event received");
}
// The amount and type from the network go to the log only; OnRewardedComplete is told just which
// adapter the reward came from.
void AdMobAds::HandleRewardBasedVideoRewarded(const ads::object::Reward& args) {
    std::ostringstream amount;
    amount << args.amount;
    BL_INFO("HandleRewardBasedVideoRewarded event received for ", amount.str(), " ", args.type);
    OnRewardedComplete::rewardEarned("AdMobAds");
    debugLine("AdMobAds rewarded video: rewarded " + amount.str() + " " + args.type);
}

// Registers the methods that return nothing under the names that scene data binds.
// ShowInterstitial, ShowRewardBasedVideo and RewardedReady are left out; AdsLoader calls those
// directly.
void AdMobAds::reflect(Reflection<AdMobAds>& r) {
    r.method("RequestRewardBasedVideo", &AdMobAds::RequestRewardBasedVideo)
        .method("RequestInterstitial", &AdMobAds::RequestInterstitial)
        .method("ShowBanner_Top", &AdMobAds::ShowBanner_Top)
        .method("ShowBanner_TopLeft", &AdMobAds::ShowBanner_TopLeft)
        .method("ShowBanner_TopRight", &AdMobAds::ShowBanner_TopRight)
        .method("ShowBanner_Bottom", &AdMobAds::ShowBanner_Bottom)
        .method("ShowBanner_BottomLeft", &AdMobAds::ShowBanner_BottomLeft)
        .method("ShowBanner_BottomRight", &AdMobAds::ShowBanner_BottomRight)
        .method("ShowBanner_Center", &AdMobAds::ShowBanner_Center)
        .method("HideBanner", &AdMobAds::HideBanner)
        .method("ShowBanner", &AdMobAds::ShowBanner)
        .method("DestroyBanner", &AdMobAds::DestroyBanner);
}

} // namespace bl
