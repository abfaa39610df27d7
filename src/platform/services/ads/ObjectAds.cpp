/*
 * Gives network 0 its ad objects, each a thin handle on a shared State that holds the unit id,
 * flags and events. load() goes through startLoad(), which waits for the runtime's result, sets
 * `loaded` and raises the outcome from a later post. Load callbacks hold the State weakly, so
 * dropping an object ends its load, while show handlers hold it strongly, so an ad on screen can
 * still report. A banner is not shown through beginShow; the runtime asks its registered source
 * for what to draw.
 */
#include "platform/services/ads/ObjectAds.h"

#include <utility>

#include "platform/log/Log.h"

namespace bl::ads::object {

namespace {
// Records that initialize() ran. Loads and shows here do not consult it, so they work before that
// too.
struct NetState : NetworkState {
    bool initialized = false;
};

// With no runtime the screen counts as free, and the caller's own `loaded` flag decides.
bool screenFree() {
    AdRuntime* r = AdRuntime::find();
    return !r || r->screenFree();
}

// A load of one ad object: after the network's delay, either loaded or failed.
// `gen` drops the result of a load that a newer one replaced.
template <typename S, typename Fail>
void startLoad(const std::shared_ptr<S>& s, Fail fail) {
    // Numbers the loads of one object. If a second load() starts while the first is pending, `gen`
    // goes from 1 to 2, and the first result, still carrying 1, is dropped without an event.
    const uint64_t gen = ++s->gen;
    // A new load gives up an ad already held, even if the new one then fails.
    s->loaded = false;
    AdRuntime& rt = AdRuntime::get();
    std::weak_ptr<S> weak = s;
    rt.scheduleLoad(kNetwork, [&rt, weak, gen, fail](bool filled) {
        auto st = weak.lock();
        if (!st || st->destroyed || st->gen != gen) return;
        // An empty unit id overrides a fill, but the failure still comes after the usual load
        // delay.
        if (st->unit.empty()) filled = false;
        const std::string why = st->unit.empty() ? "no ad unit id" : "no fill";
        // Set ahead of the posted event, so isLoaded() can be true shortly before onLoaded is
        // raised.
        if (filled) st->loaded = true;
        rt.post([weak, gen, filled, why, fail] {
            auto s2 = weak.lock();
            // Checked again, because the object may be destroyed or loaded anew between the result
            // and this post.
            if (!s2 || s2->destroyed || s2->gen != gen) return;
            if (filled) s2->onLoaded.raise();
            else fail(*s2, why);
        });
    });
}
} // namespace

void initialize(std::function<void()> onComplete) {
    AdRuntime& rt = AdRuntime::get();
    rt.state<NetState>(kNetwork).initialized = true;
    // Each call posts its own callback, even when the network was already initialised.
    if (onComplete) rt.post(std::move(onComplete));
}

bool initialized() {
    AdRuntime* r = AdRuntime::find();
    return r && r->state<NetState>(kNetwork).initialized;
}

// ---------------------------------------------------------------- interstitial

struct Interstitial::State {
    std::string unit;
    uint64_t gen = 0;
    bool loaded = false;
    bool destroyed = false;
    Event<> onLoaded;
    Event<const std::string&> onFailedToLoad;
    Event<> onOpening;
    Event<> onClosed;
    Event<> onLeavingApplication;
};

Interstitial::Interstitial(std::string unitId) : s_(std::make_shared<State>()) { s_->unit = std::move(unitId); }
Interstitial::~Interstitial() { destroy(); }

void Interstitial::load(const Request&) {
    if (s_->destroyed) return;
    // The events differ in argument type between the ad classes, so each passes startLoad() its
    // own way to raise a failure.
    startLoad(s_, [](State& s, const std::string& why) { s.onFailedToLoad.raise(why); });
}

bool Interstitial::isLoaded() const { return s_->loaded && !s_->destroyed && screenFree(); }

void Interstitial::show() {
    if (!isLoaded()) return;
    // Used up before the show starts; if the show fails, a new load() is needed.
    s_->loaded = false;
    // The handlers share ownership of the State, so opening and closing can be raised after the
    // Interstitial itself is gone.
    std::shared_ptr<State> s = s_;
    ShowHandlers h;
    h.opened = [s] { s->onOpening.raise(); };
    h.closed = [s](ShowOutcome) { s->onClosed.raise(); };
    // A failed show is raised on the same event as a failed load, so a handler has to cope with
    // both.
    h.failed = [s](const std::string& why) { s->onFailedToLoad.raise(why); };
    AdRuntime::get().beginShow(kNetwork, AdFormat::Interstitial, "interstitial", std::move(h));
}

// Final: `destroyed` is not reset, so later loads are ignored and isLoaded() stays false. The
// events are kept for an ad still on screen. Calling it twice does no harm.
void Interstitial::destroy() {
    s_->destroyed = true;
    s_->loaded = false;
}

Event<>& Interstitial::onLoaded() { return s_->onLoaded; }
Event<const std::string&>& Interstitial::onFailedToLoad() { return s_->onFailedToLoad; }
Event<>& Interstitial::onOpening() { return s_->onOpening; }
Event<>& Interstitial::onClosed() { return s_->onClosed; }
Event<>& Interstitial::onLeavingApplication() { return s_->onLeavingApplication; }

// ---------------------------------------------------------------- rewarded video

struct RewardedVideo::State {
    std::string unit;
    uint64_t gen = 0;
    bool loaded = false;
    bool destroyed = false;
    Event<> onLoaded;
    Event<const LoadFailure&> onFailedToLoad;
    Event<> onOpening;
    Event<> onStarted;
    Event<const Reward&> onUserEarnedReward;
    Event<> onClosed;
    Event<> onLeavingApplication;
};

RewardedVideo::RewardedVideo(std::string unitId) : s_(std::make_shared<State>()) { s_->unit = std::move(unitId); }
RewardedVideo::~RewardedVideo() {
    s_->destroyed = true;
    s_->loaded = false;
}

void RewardedVideo::load(const Request&) {
    startLoad(s_, [](State& s, const std::string& why) { s.onFailedToLoad.raise(LoadFailure{why}); });
}

bool RewardedVideo::isLoaded() const { return s_->loaded && !s_->destroyed && screenFree(); }

void RewardedVideo::show() {
    if (!isLoaded()) return;
    s_->loaded = false;
    std::shared_ptr<State> s = s_;
    AdRuntime& rt = AdRuntime::get();
    const NetworkSettings& set = rt.settings(kNetwork);
    // Copied at the show, so the reward handed out is the one configured when the ad started.
    Reward reward{double(set.rewardAmount), set.rewardType};
    ShowHandlers h;
    // Both events come from the one `opened` call, opening first.
    h.opened = [s] {
        s->onOpening.raise();
        s->onStarted.raise();
    };
    // The reward depends on `completed` alone; `closed` ignores its outcome, so a skipped video
    // raises onClosed and nothing else.
    h.completed = [s, reward] { s->onUserEarnedReward.raise(reward); };
    h.closed = [s](ShowOutcome) { s->onClosed.raise(); };
    h.failed = [s](const std::string& why) { s->onFailedToLoad.raise(LoadFailure{why}); };
    rt.beginShow(kNetwork, AdFormat::Rewarded, "rewarded", std::move(h));
}

Event<>& RewardedVideo::onLoaded() { return s_->onLoaded; }
Event<const LoadFailure&>& RewardedVideo::onFailedToLoad() { return s_->onFailedToLoad; }
Event<>& RewardedVideo::onOpening() { return s_->onOpening; }
Event<>& RewardedVideo::onStarted() { return s_->onStarted; }
Event<const Reward&>& RewardedVideo::onUserEarnedReward() { return s_->onUserEarnedReward; }
Event<>& RewardedVideo::onClosed() { return s_->onClosed; }
Event<>& RewardedVideo::onLeavingApplication() { return s_->onLeavingApplication; }

// ---------------------------------------------------------------- banner

struct Banner::State {
    std::string unit;
    uint64_t gen = 0;
    bool loaded = false;
    bool destroyed = false;
    bool shown = true; // a banner shows as soon as it loads, unless hidden
    BannerPosition position = BannerPosition::Bottom;
    Event<> onLoaded;
    Event<const std::string&> onFailedToLoad;
    Event<> onOpening;
    Event<> onClosed;
    Event<> onLeavingApplication;
};

Banner::Banner(std::string unitId, BannerSize, BannerPosition position) : s_(std::make_shared<State>()) {
    s_->unit = std::move(unitId);
    s_->position = position;
    // The source holds the State weakly, so being registered with the runtime does not keep a
    // dropped banner alive.
    std::weak_ptr<State> weak = s_;
    AdRuntime::get().addBannerSource([weak](std::optional<BannerView>& v) {
        auto s = weak.lock();
        // False tells the runtime that this banner is gone for good; a hidden or unloaded one
        // returns true and leaves `v` untouched.
        if (!s || s->destroyed) return false;
        if (s->loaded && s->shown) v = BannerView{kNetwork, int(s->position), 0, 0};
        return true;
    });
}
Banner::~Banner() { destroy(); }

void Banner::load(const Request&) {
    if (s_->destroyed) return;
    // Loading again clears `loaded`, so a visible banner disappears until the new ad fills.
    startLoad(s_, [](State& s, const std::string& why) { s.onFailedToLoad.raise(why); });
}
// Changes the flag only: before a load has filled nothing appears, and the banner comes up once
// one does.
void Banner::show() { s_->shown = true; }
void Banner::hide() { s_->shown = false; }
void Banner::setPosition(BannerPosition p) { s_->position = p; }
void Banner::destroy() {
    s_->destroyed = true;
    s_->loaded = false;
    s_->shown = false;
}
// Unlike the full-screen ads, this does not ask whether the screen is free.
bool Banner::isLoaded() const { return s_->loaded && !s_->destroyed; }
bool Banner::isVisible() const { return isLoaded() && s_->shown; }
BannerPosition Banner::position() const { return s_->position; }

Event<>& Banner::onLoaded() { return s_->onLoaded; }
Event<const std::string&>& Banner::onFailedToLoad() { return s_->onFailedToLoad; }
Event<>& Banner::onOpening() { return s_->onOpening; }
Event<>& Banner::onClosed() { return s_->onClosed; }
Event<>& Banner::onLeavingApplication() { return s_->onLeavingApplication; }

} // namespace bl::ads::object
