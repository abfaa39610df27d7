/*
 * Starts the network's SDK once, asks it to load both kinds of ad, and afterwards shows only what
 * has already loaded. A show call that finds nothing ready asks for a load and returns false, so
 * the caller can turn to another network and a later call may succeed. What becomes of a rewarded
 * video arrives separately, as a text event: an approved reward is passed on for payment, and a
 * closed or failed video ends the wait for one. Exceptions from the SDK's load and show calls are
 * caught here and turn into a log line or false.
 */
#include "monetization/ApplovinController.h"

#include <cctype>
#include <exception>
#include <string_view>
#include <vector>

#include "monetization/AdsLoader.h"
#include "monetization/OnRewardedComplete.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/services/Application.h"
#include "platform/services/ads/AdsConfig.h"
#include "platform/services/ads/MessageAds.h"

namespace bl {

namespace {

constexpr const char* kRewardMarker = "REWARDAPPROVEDINFO";

void debugLine(const std::string& line) {
    if (AdsLoader* a = AdsLoader::instance.get()) a->Log(line);
}

// Cuts at each bar and keeps empty fields: "a||b" gives "a", "" and "b", and an empty text gives
// one empty field. The views point into the caller's text, which must outlive them.
std::vector<std::string_view> splitFields(std::string_view s) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (size_t bar; (bar = s.find('|', start)) != std::string_view::npos; start = bar + 1)
        out.push_back(s.substr(start, bar - start));
    out.push_back(s.substr(start));
    return out;
}

// A decimal number: optional white space and sign, digits with at most one point,
// an optional exponent. No hex, no "inf" or "nan".
bool isDecimalNumber(std::string_view s) {
    // The cast matters: isspace and isdigit are undefined for a negative char, which a non-ASCII
    // byte can be.
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    // At least one digit on either side of the point: "5." and ".5" pass, "." and "-" do not.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t exp = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++exp;
        if (exp == 0) return false;
    }
    // Anything left over refuses the text, so "12abc" fails at the "a" and "0x10" at the "x".
    return i == s.size();
}

} // namespace

void ApplovinController::start() {
    if (instance) {
        // A later copy on its way out: the SDK keeps one receiver, the first.
        world().destroy(object());
        return;
    }
    instance = this;
    ads::message::setSdkKey(ads::config().id("ApplovinSdkKey"));
    ads::message::initialize();
    // The SDK finds its receiver by these two texts, so the method name here must stay equal to
    // the one registered in reflect().
    ads::message::setEventReceiver(object().name, "onAppLovinEventReceived");
    ads::message::setRewardedUserName("demo_user");
    // If the first load throws, the second is not tried; the show methods ask again when they find
    // nothing ready.
    try {
        ads::message::preloadInterstitial();
        ads::message::loadRewardedVideo();
    } catch (const std::exception& e) {
        BL_WARN("ApplovinController: ", e.what());
    }
}

bool ApplovinController::_ShowInterstitial() {
    try {
        if (ads::message::hasPreloadedInterstitial()) {
            ads::message::showPreloadedInterstitial();
            return true;
        }
        ads::message::preloadInterstitial();
        debugLine("ApplovinController interstitial: none preloaded yet");
        return false;
    } catch (const std::exception& e) {
        BL_WARN("ApplovinController: ", e.what());
        return false;
    }
}

bool ApplovinController::RewardedReady() const {
    try {
        return ads::message::isRewardedVideoReady();
    } catch (const std::exception&) {
        return false; // the network never started
    }
}

// True means a video was started, not that a reward is due; that comes later through
// onAppLovinEventReceived. The flag is raised only by a load requested here, not by those from
// start() or after a reward.
bool ApplovinController::_ShowRewardedInterstitial() {
    try {
        if (ads::message::isRewardedVideoReady()) {
            IsPreloadingRewardedVideo = false;
            ads::message::showRewardedVideo();
            return true;
        }
        IsPreloadingRewardedVideo = true;
        ads::message::loadRewardedVideo();
        return false;
    } catch (const std::exception& e) {
        BL_WARN("ApplovinController: ", e.what());
        return false;
    }
}

// The marker may stand anywhere in the text. "REWARDAPPROVEDINFO|10|Coins" passes with three
// fields and "10" in field 1; without "|Coins" there are two fields and it is refused.
bool ApplovinController::isApprovedReward(const std::string& ev) {
    if (ev.find(kRewardMarker) == std::string::npos) return false;
    auto fields = splitFields(ev);
    return fields.size() >= 3 && isDecimalNumber(fields[1]);
}

void ApplovinController::onAppLovinEventReceived(const std::string& ev) {
    debugLine("ApplovinController ad event: " + ev);
    // The video's end, watched or not: a reward still pending then is not coming.
    if (ev.rfind("CLOSED|rewarded", 0) == 0 || ev.rfind("SHOWFAILED|rewarded", 0) == 0) {
        // The first letter tells the two prefixes apart: S for SHOWFAILED, C for CLOSED. This runs
        // before the internet check, so a video that ends offline still clears its pending reward.
        OnRewardedComplete::videoEnded(ev[0] == 'S');
        return;
    }
    if (!Application::internetReachable()) return;
    if (!isApprovedReward(ev)) return;
    debugLine("ApplovinController reward approved: " + ev);
    // Paid before the next load and outside its try block, so a failing load cannot cost the
    // player the reward.
    OnRewardedComplete::rewardEarned("ApplovinController");
    try {
        ads::message::loadRewardedVideo();
    } catch (const std::exception& e) {
        BL_WARN("ApplovinController: ", e.what());
    }
}

void ApplovinController::reflect(Reflection<ApplovinController>& r) {
    r.method("onAppLovinEventReceived", &ApplovinController::onAppLovinEventReceived);
}

} // namespace bl
