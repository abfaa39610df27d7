/*
 * Plays ads locally on a per-frame tick. Each update() advances a real-time clock, runs the timers
 * that have fallen due, counts down the ad on screen, redraws the banners and last delivers the
 * queued callbacks. An ad lives in shown_ from beginShow() to endShow(), and its handlers are
 * queued through post() instead of being called on the spot, so a network hears back only from
 * update(). The mutex guards the queue alone, so everything but post() belongs on the game thread.
 * The free functions at the end mostly go through find(), so that asking about ads does not create
 * the runtime.
 */
#include "platform/services/ads/AdRuntime.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Random.h"
#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/time/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace bl::ads {

namespace {
// get() builds a new runtime whenever this yields null, so nothing else may assume the runtime of
// an earlier world is still there.
Ref<AdRuntime> g_runtime;
// Kept outside the component, so it can be set before a runtime exists and carries over to the
// next one.
bool g_interactive = false;

// The splitmix64 mixing step: inputs that differ by one come out as unrelated 64-bit values. The
// sums and products wrap around, which is well defined for unsigned types.
uint64_t splitmix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
} // namespace

const char* toString(AdFormat f) { return f == AdFormat::Rewarded ? "rewarded video" : "interstitial"; }

const char* toString(ShowOutcome o) {
    switch (o) {
    case ShowOutcome::Watched: return "watched";
    case ShowOutcome::Skipped: return "skipped";
    case ShowOutcome::Failed: return "failed";
    }
    // Reached only by a value from outside the enum; with no default case a compiler can warn
    // about an outcome that was left out.
    return "?";
}

AdRuntime& AdRuntime::get() {
    if (AdRuntime* r = find()) return *r;
    World& w = World::current();
    SceneObject& o = w.createObject("Ad networks");
    w.dontDestroyOnLoad(o);
    AdRuntime* r = o.addComponent<AdRuntime>();
    r->init();
    g_runtime = r;
    return *r;
}

// Only get() makes the runtime, and it keeps it in g_runtime: until an ad is first
// asked for there is none, and the checks made every frame (is an ad on screen?)
// must not search the whole world for it each time.
AdRuntime* AdRuntime::find() {
    if (!World::exists()) return nullptr;
    return g_runtime.get();
}

void AdRuntime::init() {
    // A copy, so a later setConfig() or resetConfig() reaches only runtimes created after it. The
    // index added to each seed below keeps two networks with the same seed from drawing the same
    // sequence.
    config_ = config();
    // Each network draws from its own engine, so ads never shift the game's own
    // random sequence, and a run is repeatable for a given --seed.
    for (int i = 0; i < kNetworkCount; ++i)
        rng_[i].seed(splitmix(Random::currentSeed() ^ splitmix(config_.networks[i].seed + uint64_t(i))));
}

// An index out of range lands on the nearest network instead of reading past the array: -1 gives
// network 0.
const NetworkSettings& AdRuntime::settings(int network) const {
    return config_.networks[std::clamp(network, 0, kNetworkCount - 1)];
}

std::mt19937_64& AdRuntime::rng(int network) { return rng_[std::clamp(network, 0, kNetworkCount - 1)]; }

// The due time counts from now_, which moves only in update(), so even a delay of 0 waits for a
// later timer pass. A negative delay counts as 0. The running order number settles which of two
// timers with the same due time goes first.
void AdRuntime::after(float seconds, std::function<void()> fn) {
    timers_.push_back({now_ + double(std::max(0.0f, seconds)), timerOrder_++, std::move(fn)});
}

void AdRuntime::scheduleLoad(int network, std::function<void(bool)> done) {
    const NetworkSettings& s = settings(network);
    // Capturing this is sound because the runtime owns the timer list, so the timer cannot outlive
    // it.
    after(s.loadDelaySeconds, [this, network, done = std::move(done)] {
        const float fill = settings(network).fillRate;
        // A fill of 1 or 0 draws nothing: the outcome is certain either way.
        bool filled = fill >= 1.0f ? true
                      : fill <= 0.0f
                          ? false
                          : std::uniform_real_distribution<double>(0.0, 1.0)(rng(network)) < double(fill);
        // This runs in the timer phase of update(), ahead of the delivery, so whatever it posts
        // still goes out in the same frame. With a fill rate of 0.25 a draw of 0.1 is filled, and
        // a draw of exactly 0.25 is not.
        done(filled);
    });
}

void AdRuntime::post(std::function<void()> fn) {
    std::lock_guard lock(queueMutex_);
    queue_.push_back(std::move(fn));
}

// False means only that the screen was taken. A show that is made to fail still returns true, and
// its failure arrives through the failed handler, so callers must not read true as "an ad is
// visible".
bool AdRuntime::beginShow(int network, AdFormat format, std::string placement, ShowHandlers handlers,
                          bool testMode) {
    if (shown_) {
        if (handlers.failed) post([f = std::move(handlers.failed)] { f("another ad is on screen"); });
        return false;
    }
    // Read and cleared in one step, so it affects a single show. The refusal above returns earlier
    // and leaves the forced outcome for the next ad.
    std::optional<ShowOutcome> forced = std::exchange(forced_, std::nullopt);
    if (forced == ShowOutcome::Failed) {
        BL_INFO("ads: network ", network, " could not show its ", toString(format), " (made to fail)");
        if (handlers.failed) post([f = std::move(handlers.failed)] { f("the ad could not be played"); });
        return true;
    }
    const NetworkSettings& s = settings(network);
    ShownAd ad;
    ad.network = network;
    ad.format = format;
    ad.placement = std::move(placement);
    ad.length = format == AdFormat::Rewarded ? s.rewardedSeconds : s.interstitialSeconds;
    ad.testMode = testMode;
    // Must be set before buildOverlay(), which reads the format, network and test mode from it.
    shown_ = std::move(ad);
    showHandlers_ = std::move(handlers);
    pendingForced_ = forced;
    // update() skips the countdown in this frame. Otherwise an ad started by a timer after a 0.5 s
    // frame would lose half a second before it was ever seen.
    shownAtFrame_ = Time::frameCount();
    buildOverlay();
    BL_INFO("ads: network ", network, " shows ", format == AdFormat::Rewarded ? "a " : "an ", toString(format), " of ",
            shown_->length, " s");
    // Posted first, so it reaches the network before completed and closed, which go through the
    // same queue.
    if (showHandlers_.opened) post(showHandlers_.opened);
    return true;
}

namespace {
constexpr int kOverlaySortOrder = 10000; // above every canvas of the game

// Callers that fill the parent pass anchors (0,0) and (1,1) with a zero size; the others pass one
// point twice and give the size in full.
RectTransform& place(SceneObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 position, Vec2 size) {
    auto* r = o.addComponent<RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->anchoredPosition = {position.x, position.y, 0};
    r->sizeDelta = size;
    return *r;
}

Text& label(SceneObject& o, const std::string& text, float size) {
    auto* t = o.addComponent<Text>();
    t->text = text;
    t->fontSize = size;
    t->alignment = Text::TextAlign::Center;
    t->color = {1, 1, 1, 1};
    return *t;
}
} // namespace

// Everything hangs under one root, because endShow() destroys only that object.
void AdRuntime::buildOverlay() {
    World& w = world();
    SceneObject& root = w.createObject("Ad overlay");
    w.dontDestroyOnLoad(root);
    root.addComponent<Canvas>()->sortOrder = kOverlaySortOrder;

    SceneObject& backdrop = w.createObject("Backdrop", &root.transform);
    place(backdrop, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    backdrop.addComponent<Image>()->color = {0.05f, 0.05f, 0.08f, 0.96f};

    const bool rewarded = shown_->format == AdFormat::Rewarded;
    SceneObject& title = w.createObject("Title", &root.transform);
    place(title, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 90}, {900, 80});
    label(title,
          std::string(shown_->testMode ? "Test ad" : "Ad") + " from network " + std::to_string(shown_->network) +
              (rewarded ? ": rewarded video" : ""),
          40);

    SceneObject& count = w.createObject("Countdown", &root.transform);
    place(count, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -10}, {600, 90});
    countdown_ = Ref<Component>(&label(count, "", 64));

    SceneObject& close = w.createObject("Close", &root.transform);
    place(close, {1, 1}, {1, 1}, {-110, -60}, {180, 64});
    close.addComponent<Image>()->color = {0.85f, 0.85f, 0.85f, 1};
    Button* b = close.addComponent<Button>();
    Ref<AdRuntime> self(this);
    // The listener holds a Ref and not a bare this, so a press that comes after the runtime has
    // gone does nothing.
    b->addListener([self] {
        if (AdRuntime* r = self.get()) r->close();
    });
    SceneObject& closeText = w.createObject("Label", &close.transform);
    place(closeText, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    label(closeText, "Close", 28).color = {0.1f, 0.1f, 0.1f, 1};

    overlay_ = root.ref();
    // Fills in the countdown now, since update() does not touch the overlay in the frame the ad
    // opens.
    updateOverlay();
}

// Compares the wanted banners with those drawn last and rebuilds the whole set on any difference,
// so an unchanged frame creates no objects.
void AdRuntime::syncBanners() {
    std::vector<BannerView> now = banners();
    bool same = now == drawnBanners_;
    // An empty Ref means something else destroyed that banner's object, which also forces a
    // rebuild.
    for (auto& o : bannerObjects_) same = same && o;
    if (same) return;
    for (auto& o : bannerObjects_)
        if (SceneObject* obj = o.get()) world().destroy(*obj);
    bannerObjects_.clear();
    drawnBanners_ = now;
    World& w = world();
    for (const BannerView& v : now) {
        // Where the banner's network asked for it, as an anchor on the screen.
        Vec2 anchor{0.5f, 0};
        Vec2 pos{0, 0};
        if (v.positionCode >= 0) {
            static const Vec2 kAnchors[] = {{0.5f, 1}, {0.5f, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 0}, {0.5f, 0.5f}};
            anchor = kAnchors[std::clamp(v.positionCode, 0, 6)];
        } else {
            // The large negative values are markers, other values are offsets from the top left
            // corner with y pointing down. So x 20, y 30 gives anchor (0,1) and position (20,-30),
            // while -10000 and -50000 give anchor (0.5,0) and no offset.
            anchor.x = v.x <= -10000 ? 0.5f : 0;
            anchor.y = v.y <= -50000 ? 0 : 1;
            if (anchor.x == 0) pos.x = v.x;
            if (anchor.y == 1) pos.y = -v.y;
        }
        SceneObject& root = w.createObject("Ad banner");
        w.dontDestroyOnLoad(root);
        root.addComponent<Canvas>()->sortOrder = kOverlaySortOrder - 1;
        SceneObject& strip = w.createObject("Strip", &root.transform);
        RectTransform& r = place(strip, anchor, anchor, pos, {320, 50});
        // With the pivot equal to the anchor, the strip's own matching corner or edge sits on that
        // point, so a banner at the right edge extends inwards.
        r.pivot = anchor;
        strip.addComponent<Image>()->color = {0.95f, 0.95f, 0.95f, 1};
        SceneObject& text = w.createObject("Label", &strip.transform);
        place(text, {0, 0}, {1, 1}, {0, 0}, {0, 0});
        label(text, "Test banner, network " + std::to_string(v.network), 20).color = {0.1f, 0.1f, 0.1f, 1};
        bannerObjects_.push_back(root.ref());
    }
}

// Rounds up, so 4.2 s left reads 5 and 0 appears only at the end. Taking off 1e-4 first stops a
// rounding remainder such as 3.00005 from showing as 4.
void AdRuntime::updateOverlay() {
    auto* t = dynamic_cast<Text*>(countdown_.get());
    if (!t || !shown_) return;
    if (shown_->completed) t->text = shown_->format == AdFormat::Rewarded ? "Reward earned" : "";
    else t->text = std::to_string(int(std::ceil(shown_->secondsLeft() - 1e-4f)));
}

void AdRuntime::endShow(ShowOutcome outcome) {
    if (!shown_) return;
    if (SceneObject* o = overlay_.get()) world().destroy(*o);
    overlay_.reset();
    countdown_.reset();
    BL_INFO("ads: network ", shown_->network, " ", toString(shown_->format), " closed, ", toString(outcome));
    // The handlers are moved out and all show state is cleared before closed is queued, so by the
    // time it runs the screen is free and it may start another ad.
    ShowHandlers h = std::move(showHandlers_);
    showHandlers_ = {};
    shown_.reset();
    pendingForced_.reset();
    if (h.closed) post([f = std::move(h.closed), outcome] { f(outcome); });
}

bool AdRuntime::close() {
    if (!shown_) return false;
    // Before the end this skips the ad; an ad kept open after its end by the interactive mode
    // still counts as watched.
    endShow(shown_->completed ? ShowOutcome::Watched : ShowOutcome::Skipped);
    return true;
}

void AdRuntime::setInteractive(bool on) { g_interactive = on; }
bool AdRuntime::interactive() { return g_interactive; }

void AdRuntime::update() {
    const float dt = Time::unscaledDeltaTime();
    now_ += double(dt);

    // Timers due, earliest first; a timer added by one that runs waits for its own time.
    std::vector<Timer> due;
    // Due timers are moved out before any of them runs, because a timer may call after(), and
    // growing timers_ would invalidate this iterator.
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->due <= now_ + 1e-9) {
            due.push_back(std::move(*it));
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
    // After a slow frame, timers due at 1.0 and 0.5 may both be ready; sorting runs the 0.5 one
    // first whatever the order they were added in.
    std::sort(due.begin(), due.end(),
              [](const Timer& a, const Timer& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    for (auto& t : due) t.fn();

    if (shown_ && shownAtFrame_ != Time::frameCount()) {
        // A forced skip ends the ad on its first counted frame, so completed is never raised for
        // it.
        if (pendingForced_ == ShowOutcome::Skipped) {
            endShow(ShowOutcome::Skipped);
        } else {
            shown_->elapsed += dt;
            if (!shown_->completed && shown_->elapsed + 1e-6f >= shown_->length) {
                shown_->completed = true;
                // Queued before endShow() queues closed, so a rewarded video pays before it
                // reports that it is gone.
                if (showHandlers_.completed) post(showHandlers_.completed);
                if (!g_interactive) endShow(ShowOutcome::Watched);
            }
            // Does nothing if the ad has just ended, as shown_ is then empty.
            updateOverlay();
        }
    }

    syncBanners();

    // Deliver what was queued up to now; what these handlers raise waits for the next frame.
    std::vector<std::function<void()>> batch;
    {
        // The lock is released before the handlers run: one that calls post() would otherwise lock
        // the same mutex twice and hang.
        std::lock_guard lock(queueMutex_);
        batch.swap(queue_);
    }
    for (auto& fn : batch) fn();
}

// Asking also prunes: a source that returns false is dropped for good, while one that returns true
// without a view is hidden and is kept. A source must not add another source while it is being
// asked, since the loop is walking that vector.
std::vector<BannerView> AdRuntime::banners() {
    std::vector<BannerView> out;
    std::vector<BannerSource> live;
    for (auto& source : bannerSources_) {
        std::optional<BannerView> v;
        if (!source(v)) continue; // that banner is gone
        if (v) out.push_back(*v);
        live.push_back(std::move(source));
    }
    bannerSources_ = std::move(live);
    return out;
}

std::vector<BannerView> banners() {
    AdRuntime* r = AdRuntime::find();
    return r ? r->banners() : std::vector<BannerView>{};
}

bool isShowing() {
    AdRuntime* r = AdRuntime::find();
    return r && !r->screenFree();
}

// Gives 0 both when nothing is shown and when an ad has finished but is still open; isShowing()
// tells the two apart.
float secondsLeft() {
    AdRuntime* r = AdRuntime::find();
    return r && r->shown() ? r->shown()->secondsLeft() : 0.0f;
}

bool close() {
    AdRuntime* r = AdRuntime::find();
    return r && r->close();
}

// These go through get(), so an outcome can be forced before the first ad is asked for. Only one
// is held, and a later call replaces it.
void nextShowSkipped() { AdRuntime::get().forceNextOutcome(ShowOutcome::Skipped); }
void nextShowFails() { AdRuntime::get().forceNextOutcome(ShowOutcome::Failed); }

} // namespace bl::ads
