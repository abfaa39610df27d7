#pragma once
// Ad network 1: a preloaded interstitial, a rewarded video and one banner, all kept
// inside the SDK. It reports what happens as text messages, sent (in a later frame,
// on the game thread) to a method taking one string of every component on the
// active scene object registered by name, the way a button calls a bound method.
//
// Messages, fields separated by "|":
//   LOADED|interstitial            LOADED|rewarded
//   LOADFAILED|interstitial|<why>  LOADFAILED|rewarded|<why>
//   OPENED|interstitial            OPENED|rewarded
//   CLOSED|interstitial            CLOSED|rewarded
//   SHOWFAILED|interstitial|<why>  SHOWFAILED|rewarded|<why>
//   REWARDAPPROVEDINFO|<amount>|<currency>   a rewarded video watched to its end
//   REWARDREJECTED|rewarded                  a rewarded video closed before its end
//
// The SDK key must be 86 letters, digits, "-" or "_". Until initialize() has run
// with such a key every operation below except the set-up calls throws Error; the
// key itself is never logged.
#include <stdexcept>
#include <string>

namespace bl::ads::message {

inline constexpr int kNetwork = 1;
// Banner position codes: horizontally centred, at the bottom.
inline constexpr float kCenter = -10000.0f;
inline constexpr float kBottom = -50000.0f;

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void setSdkKey(const std::string& key);
// Starts the network with the key set before. A missing or malformed key is
// logged (without the key) and leaves the network off.
void initialize();
bool initialized();
// Where messages go: `method` (one string argument) of the components of the
// active scene object named `objectName`.
void setEventReceiver(const std::string& objectName, const std::string& method);
void setRewardedUserName(const std::string& name);

void preloadInterstitial();
bool hasPreloadedInterstitial();
void showPreloadedInterstitial();

void loadRewardedVideo();
bool isRewardedVideoReady();
void showRewardedVideo();

// Position codes kCenter/kBottom, or screen points from the top left.
void setBannerPosition(float x, float y);
void showBanner();
void hideBanner();
bool bannerVisible();

// Checks a key's form; never logs it.
bool isWellFormedKey(const std::string& key);

} // namespace bl::ads::message
