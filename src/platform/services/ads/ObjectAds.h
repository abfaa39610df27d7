#pragma once
// Ad network 0: every ad is an object of its own. An interstitial object loads one
// interstitial for an ad unit and is thrown away after use; the rewarded video
// object is loaded again and again; the banner is one object moved about the
// screen. Each object raises loaded, failed-to-load, opening, closed and (the
// rewarded video) user-earned-reward events, always in a later frame on the game
// thread, never from inside the call that caused them.
//
// An ad unit id is handed over as is and never logged. An object made for an empty
// unit id fails every load with "no ad unit id".
//
// Dropping (destroy() or the destructor) an object stops its pending load; an ad
// it already put on screen still reports opening/closed/reward to the handlers it
// had, as a shown ad belongs to the screen, not to the object.
#include <functional>
#include <memory>
#include <string>

#include "platform/services/ads/AdRuntime.h"

namespace bl::ads::object {

inline constexpr int kNetwork = 0;

// A plain load request: no targeting, no keywords.
struct Request {};

struct Reward {
    double amount = 0;
    std::string type;
};

struct LoadFailure {
    std::string message;
    // "<message>" as the handlers print it.
    std::string toString() const { return message; }
};

enum class BannerSize { Standard }; // 320 x 50
// The network's position codes.
enum class BannerPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

// Starts the network; `onComplete` runs in a later frame. Loads may be asked for
// before it completes.
void initialize(std::function<void()> onComplete);
bool initialized();

class Interstitial {
public:
    explicit Interstitial(std::string unitId);
    ~Interstitial();
    Interstitial(const Interstitial&) = delete;
    Interstitial& operator=(const Interstitial&) = delete;

    void load(const Request& request);
    // Loaded, and the screen is free to show it.
    bool isLoaded() const;
    // Shows the loaded ad; does nothing when none is loaded. The ad is used up.
    void show();
    void destroy();

    Event<>& onLoaded();
    Event<const std::string&>& onFailedToLoad();
    Event<>& onOpening();
    Event<>& onClosed();
    Event<>& onLeavingApplication();

    struct State;

private:
    std::shared_ptr<State> s_;
};

class RewardedVideo {
public:
    explicit RewardedVideo(std::string unitId);
    ~RewardedVideo();
    RewardedVideo(const RewardedVideo&) = delete;
    RewardedVideo& operator=(const RewardedVideo&) = delete;

    // Starts a fresh load; a load still under way is dropped.
    void load(const Request& request);
    bool isLoaded() const;
    void show();

    Event<>& onLoaded();
    Event<const LoadFailure&>& onFailedToLoad();
    Event<>& onOpening();
    Event<>& onStarted();
    Event<const Reward&>& onUserEarnedReward();
    Event<>& onClosed();
    Event<>& onLeavingApplication();

    struct State;

private:
    std::shared_ptr<State> s_;
};

class Banner {
public:
    Banner(std::string unitId, BannerSize size, BannerPosition position);
    ~Banner();
    Banner(const Banner&) = delete;
    Banner& operator=(const Banner&) = delete;

    void load(const Request& request);
    void show();
    void hide();
    void setPosition(BannerPosition p);
    void destroy();

    bool isLoaded() const;
    // Shown and loaded: what the screen draws.
    bool isVisible() const;
    BannerPosition position() const;

    Event<>& onLoaded();
    Event<const std::string&>& onFailedToLoad();
    Event<>& onOpening();
    Event<>& onClosed();
    Event<>& onLeavingApplication();

    struct State;

private:
    std::shared_ptr<State> s_;
};

} // namespace bl::ads::object
