/*
 * Keeps the placements of network 2 loaded without being asked. initialize() makes an entry for
 * each configured placement and starts loadPlacement(), which on no fill schedules itself again,
 * and which a closed or failed show calls to fetch the next ad. The entries and listeners live in
 * one NetState held by AdRuntime. Everything a listener hears passes through tell(), which posts
 * the call instead of making it on the spot.
 */
#include "platform/services/ads/PlacementAds.h"

#include <algorithm>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/log/Log.h"
#include "platform/scene/Component.h"
#include "platform/services/ads/AdRuntime.h"

namespace bl::ads::placement {

namespace {

// Floor for the retry wait, so a load delay of 0 does not make an unfilled placement retry without
// pause.
constexpr float kMinRetrySeconds = 1.0f;

// Both flags are false while a placement waits for its retry or its ad is on screen.
struct Placement {
    bool loading = false;
    bool ready = false;
};

// `listener` is a bare pointer, used only after `owner` resolves, so the listener must live at
// least as long as that component.
struct Registered {
    Handle owner;
    Listener* listener;
};

struct NetState : NetworkState {
    bool initialized = false;
    bool testMode = false;
    std::map<std::string, Placement> placements;
    std::vector<Registered> listeners;
};

NetState& state() { return AdRuntime::get().state<NetState>(kNetwork); }

// Calls every listener whose owner still lives, in the frame.
void tell(std::function<void(Listener&)> fn) {
    AdRuntime& rt = AdRuntime::get();
    // The list is read when the post runs, so a listener added after the event but before the post
    // still hears it. Owners are resolved one by one, which skips a component that an earlier
    // listener removed.
    rt.post([&rt, fn = std::move(fn)] {
        auto listeners = rt.state<NetState>(kNetwork).listeners; // a listener may add one
        for (const Registered& r : listeners)
            if (resolveComponent(r.owner)) fn(*r.listener);
    });
}

void loadPlacement(const std::string& id) {
    NetState& s = state();
    auto it = s.placements.find(id);
    // Ids outside the configuration are ignored, and a placement already loading or ready is not
    // loaded twice.
    if (it == s.placements.end() || it->second.loading || it->second.ready) return;
    it->second.loading = true;
    AdRuntime& rt = AdRuntime::get();
    rt.scheduleLoad(kNetwork, [&rt, id](bool filled) {
        NetState& st = rt.state<NetState>(kNetwork);
        Placement& p = st.placements[id];
        p.loading = false;
        if (filled) {
            p.ready = true;
            tell([id](Listener& l) { l.onReady(id); });
            return;
        }
        tell([id](Listener& l) { l.onError("placement " + id + ": no fill"); });
        // Waits the longer of the two: a load delay of 1.5 gives 1.5 seconds, one of 0.2 gives 1.
        // `loading` is already false, so the retry gets past the check at the top.
        rt.after(std::max(kMinRetrySeconds, rt.settings(kNetwork).loadDelaySeconds), [id] { loadPlacement(id); });
    });
}

} // namespace

const char* toString(ShowResult r) {
    switch (r) {
    case ShowResult::Failed: return "Failed";
    case ShowResult::Skipped: return "Skipped";
    case ShowResult::Finished: return "Finished";
    }
    return "?";
}

void addListener(Component& owner, Listener& listener) {
    NetState& s = state();
    // The same pair is registered once, but one listener under two owners is called twice for each
    // event.
    for (const Registered& r : s.listeners)
        if (r.owner == owner.handle() && r.listener == &listener) return;
    s.listeners.push_back({owner.handle(), &listener});
    // Listeners of components that are gone are forgotten here.
    std::erase_if(s.listeners, [](const Registered& r) { return !resolveComponent(r.owner); });
}

void initialize(const std::string& gameId, bool testMode) {
    NetState& s = state();
    // Once the network is on, later calls change nothing, not even the test mode. After a failed
    // call `initialized` is still false, so another try is possible.
    if (s.initialized) return;
    if (gameId.empty()) {
        BL_WARN("ad network 2: no game id (UnityAdId in config/ads.json); the network stays off");
        tell([](Listener& l) { l.onError("initialisation failed: no game id"); });
        return;
    }
    s.initialized = true;
    s.testMode = testMode;
    AdRuntime& rt = AdRuntime::get();
    // Entries come first, because loadPlacement() ignores an id that has none. An id listed twice
    // shares one entry, and its second load is dropped.
    for (const std::string& id : rt.settings(kNetwork).placements) s.placements[id];
    for (const std::string& id : rt.settings(kNetwork).placements) loadPlacement(id);
}

bool isInitialized() {
    AdRuntime* r = AdRuntime::find();
    return r && r->state<NetState>(kNetwork).initialized;
}

bool testMode() {
    AdRuntime* r = AdRuntime::find();
    return r && r->state<NetState>(kNetwork).testMode;
}

const std::string& defaultPlacement() { return AdRuntime::get().settings(kNetwork).defaultPlacement; }

bool isReady() { return isReady(defaultPlacement()); }

// A placement can be loaded and still not ready here, as the screen must be free too.
bool isReady(const std::string& placementId) {
    AdRuntime* r = AdRuntime::find();
    if (!r || !r->screenFree()) return false;
    NetState& s = r->state<NetState>(kNetwork);
    auto it = s.placements.find(placementId);
    return s.initialized && it != s.placements.end() && it->second.ready;
}

void show() { show(defaultPlacement()); }

void show(const std::string& placementId) {
    NetState& s = state();
    auto it = s.placements.find(placementId);
    // The caller gets a finish as well as an error, so code waiting for onFinish is not left
    // hanging.
    if (!s.initialized || it == s.placements.end() || !it->second.ready) {
        std::string id = placementId;
        tell([id](Listener& l) { l.onError("placement " + id + " is not ready"); });
        tell([id](Listener& l) { l.onFinish(id, ShowResult::Failed); });
        return;
    }
    it->second.ready = false;
    // The handlers outlive this call, so they capture a copy of the id and not the caller's
    // reference.
    const std::string id = placementId;
    // The format follows from the id alone: the default placement plays as an interstitial, any
    // other as a rewarded video.
    const AdFormat format = id == defaultPlacement() ? AdFormat::Interstitial : AdFormat::Rewarded;
    ShowHandlers h;
    h.opened = [id] { tell([id](Listener& l) { l.onStart(id); }); };
    h.closed = [id](ShowOutcome o) {
        tell([id, o](Listener& l) { l.onFinish(id, o == ShowOutcome::Watched ? ShowResult::Finished : ShowResult::Skipped); });
        // `ready` was cleared at the show, so this load is accepted and the placement refills by
        // itself.
        loadPlacement(id);
    };
    h.failed = [id](const std::string&) {
        tell([id](Listener& l) { l.onFinish(id, ShowResult::Failed); });
        loadPlacement(id);
    };
    AdRuntime::get().beginShow(kNetwork, format, id, std::move(h), s.testMode);
}

} // namespace bl::ads::placement
