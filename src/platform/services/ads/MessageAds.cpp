/*
 * Runs ad network 1 on one NetState held by AdRuntime: an interstitial slot, a rewarded slot and a
 * banner. The key is set first, initialize() checks it, and from then on ready() lets the load and
 * show calls through. Load results arrive in scheduleLoad callbacks and show results in the
 * handlers given to beginShow; both report through send(), which posts a text message for the
 * receiver object's components. A show uses up a full-screen ad, which must then be loaded again,
 * while the banner stays loaded and is merely shown or hidden.
 */
#include "platform/services/ads/MessageAds.h"

#include <utility>

#include "platform/log/Log.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/services/ads/AdRuntime.h"

namespace bl::ads::message {

namespace {

constexpr size_t kKeyLength = 86;

// Both flags false means empty. A load sets `loading`; its result clears that and stores in
// `loaded` whether the ad filled, so a failed load leaves the slot empty and open to another try.
struct Slot {
    bool loading = false;
    bool loaded = false;
};

struct NetState : NetworkState {
    std::string key;
    bool initialized = false;
    std::string receiver, method;
    std::string userName;
    Slot interstitial, rewarded;
    bool bannerShown = false;
    bool bannerLoaded = false;
    bool bannerLoading = false;
    float bannerX = kCenter, bannerY = kBottom;
};

NetState& state() { return AdRuntime::get().state<NetState>(kNetwork); }

// Throws before the caller has changed anything. `what` goes into the text, as in "ad network 1 is
// not initialised (show banner)".
NetState& ready(const char* what) {
    NetState& s = state();
    if (!s.initialized) throw Error(std::string("ad network 1 is not initialised (") + what + ")");
    return s;
}

// Hands a message to the registered receiver in the frame.
void send(std::string msg) {
    AdRuntime& rt = AdRuntime::get();
    rt.post([&rt, msg = std::move(msg)] {
        // Receiver and method are read when the post runs, not when the message was queued, so a
        // receiver set in between gets the waiting messages.
        NetState& s = rt.state<NetState>(kNetwork);
        if (s.receiver.empty()) return;
        SceneObject* o = World::current().find(s.receiver);
        if (!o) return;
        // A copy, because a called component may register another receiver; this round then still
        // finishes with the old method name.
        const std::string method = s.method;
        // Components may be added or removed by the call: walk over handles.
        std::vector<Handle> comps;
        for (auto& c : o->components()) comps.push_back(c->handle());
        for (Handle h : comps) {
            Component* c = resolveComponent(h);
            if (!c) continue;
            const MethodInfo* m = c->type().findMethod(method);
            // Every component with a matching string method is called, not just the first; the
            // others are passed over.
            if (m && m->arg == ArgKind::String) m->call(*c, msg);
        }
    });
}

// `slot` is a member pointer, so one function serves both slots and the callback can look the
// state up afresh. `name` is kept as a bare pointer until the result comes, so it must be a string
// literal or live as long.
void load(Slot NetState::*slot, const char* name) {
    NetState& s = state();
    Slot& sl = s.*slot;
    // A repeated request is dropped without a message; the load under way, or the ad already held,
    // stands.
    if (sl.loading || sl.loaded) return;
    sl.loading = true;
    AdRuntime& rt = AdRuntime::get();
    rt.scheduleLoad(kNetwork, [&rt, slot, name](bool filled) {
        Slot& sl2 = rt.state<NetState>(kNetwork).*slot;
        sl2.loading = false;
        sl2.loaded = filled;
        send(filled ? std::string("LOADED|") + name : std::string("LOADFAILED|") + name + "|no fill");
    });
}

bool screenFree() { return AdRuntime::get().screenFree(); }

} // namespace

bool isWellFormedKey(const std::string& key) {
    if (key.size() != kKeyLength) return false;
    for (char c : key) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Stores the key unchecked; it takes effect at the next initialize().
void setSdkKey(const std::string& key) { state().key = key; }

void initialize() {
    NetState& s = state();
    if (!isWellFormedKey(s.key)) {
        BL_WARN("ad network 1: the SDK key (ApplovinSdkKey in config/ads.json) is ",
                s.key.empty() ? "missing" : "not 86 letters, digits, '-' or '_'", "; the network stays off");
        // A bad key also turns off a network that an earlier call had started.
        s.initialized = false;
        return;
    }
    // Guards against a second banner source when initialize() is repeated while the network is on.
    if (!s.initialized) {
        AdRuntime& rt = AdRuntime::get();
        rt.addBannerSource([&rt](std::optional<BannerView>& v) {
            NetState& st = rt.state<NetState>(kNetwork);
            // `v` is left alone when there is nothing to show, so what another source put there
            // survives.
            if (st.bannerShown && st.bannerLoaded) v = BannerView{kNetwork, -1, st.bannerX, st.bannerY};
            return true;
        });
    }
    s.initialized = true;
}

bool initialized() {
    AdRuntime* r = AdRuntime::find();
    return r && r->state<NetState>(kNetwork).initialized;
}

void setEventReceiver(const std::string& objectName, const std::string& method) {
    NetState& s = state();
    s.receiver = objectName;
    s.method = method;
}

void setRewardedUserName(const std::string& name) { state().userName = name; }

void preloadInterstitial() {
    ready("preload interstitial");
    load(&NetState::interstitial, "interstitial");
}

// False while the screen is taken, though the slot keeps its ad and the answer can turn true again
// without a load.
bool hasPreloadedInterstitial() { return ready("has preloaded interstitial").interstitial.loaded && screenFree(); }

void showPreloadedInterstitial() {
    NetState& s = ready("show interstitial");
    if (!s.interstitial.loaded || !screenFree()) return;
    // Cleared before the show begins, so a second call stops at the check above. A failed show
    // does not give the ad back.
    s.interstitial.loaded = false;
    ShowHandlers h;
    h.opened = [] { send("OPENED|interstitial"); };
    h.closed = [](ShowOutcome) { send("CLOSED|interstitial"); };
    h.failed = [](const std::string& why) { send("SHOWFAILED|interstitial|" + why); };
    AdRuntime::get().beginShow(kNetwork, AdFormat::Interstitial, "interstitial", std::move(h));
}

void loadRewardedVideo() {
    ready("load rewarded video");
    load(&NetState::rewarded, "rewarded");
}

bool isRewardedVideoReady() { return ready("rewarded video ready").rewarded.loaded && screenFree(); }

void showRewardedVideo() {
    NetState& s = ready("show rewarded video");
    if (!s.rewarded.loaded || !screenFree()) return;
    s.rewarded.loaded = false;
    AdRuntime& rt = AdRuntime::get();
    const NetworkSettings& set = rt.settings(kNetwork);
    // Built now, so the reward is fixed at the show: amount 10 and type "coins" give
    // "REWARDAPPROVEDINFO|10|coins".
    const std::string approved = "REWARDAPPROVEDINFO|" + std::to_string(set.rewardAmount) + "|" + set.rewardType;
    ShowHandlers h;
    h.opened = [] { send("OPENED|rewarded"); };
    h.completed = [approved] { send(approved); };
    // Approval comes from `completed`; here a skipped video sends its rejection ahead of CLOSED.
    h.closed = [](ShowOutcome o) {
        if (o == ShowOutcome::Skipped) send("REWARDREJECTED|rewarded");
        send("CLOSED|rewarded");
    };
    h.failed = [](const std::string& why) { send("SHOWFAILED|rewarded|" + why); };
    rt.beginShow(kNetwork, AdFormat::Rewarded, "rewarded", std::move(h));
}

// The banner source reads these on its next call, so a loaded banner moves without a new load.
void setBannerPosition(float x, float y) {
    NetState& s = ready("banner position");
    s.bannerX = x;
    s.bannerY = y;
}

void showBanner() {
    NetState& s = ready("show banner");
    // Set before the early return, so a hidden banner that is still loaded comes back without
    // another load. After a failed load both flags below are false, and calling again retries.
    s.bannerShown = true;
    if (s.bannerLoaded || s.bannerLoading) return;
    s.bannerLoading = true;
    AdRuntime& rt = AdRuntime::get();
    rt.scheduleLoad(kNetwork, [&rt](bool filled) {
        NetState& st = rt.state<NetState>(kNetwork);
        st.bannerLoading = false;
        st.bannerLoaded = filled;
        send(filled ? "LOADED|banner" : "LOADFAILED|banner|no fill");
    });
}

// Leaves a pending load running: its result is still stored and reported, but the banner stays out
// of sight until showBanner().
void hideBanner() { ready("hide banner").bannerShown = false; }

bool bannerVisible() {
    AdRuntime* r = AdRuntime::find();
    if (!r) return false;
    NetState& s = r->state<NetState>(kNetwork);
    return s.initialized && s.bannerShown && s.bannerLoaded;
}

} // namespace bl::ads::message
