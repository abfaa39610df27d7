#pragma once
// What the three local ad networks share: load timers with their seeded fill
// draws, the one full-screen ad on screen with its countdown and close button, and
// the queue that hands every SDK event to the game in the frame.
//
// The runtime is a component on a scene object of its own ("Ad networks") that
// survives scene loads; the first SDK call in a world creates it, and it ends with
// its world, so every test world starts with fresh networks. Its frame tick runs
// the networks in real time (an ad plays on while the game is paused) and then
// delivers the events queued since the last frame, in the order they were raised.
// Nothing here calls game code except through those queued events.
//
// Banners shown are drawn as small canvases of their own, below the full-screen ad.
//
// The full-screen ad. A shown ad is a canvas of its own ("Ad overlay", drawn above
// every other canvas) with a dark backdrop that takes every press, the network's
// name, a countdown and a close button, and it counts down its length in real time.
// It ends by itself when the countdown reaches zero, and a rewarded video then counts
// as watched to the end; with setInteractive(true) it stays after the end until the
// player closes it. The close button (or close()) before the end skips the ad: a
// rewarded video closed early pays nothing. nextShowSkipped()/nextShowFails() make
// the next shown ad, of any network, be closed at once or fail to show instead (QA
// scripts, tests).
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/services/ads/AdsConfig.h"

namespace bl::ads {

// An SDK event with any number of handlers, raised in the order they were added.
template <typename... A> class Event {
public:
    void operator+=(std::function<void(A...)> fn) { handlers_.push_back(std::move(fn)); }
    void raise(A... a) const {
        auto copy = handlers_; // a handler may add handlers or drop the ad object
        for (auto& h : copy) h(a...);
    }
    size_t size() const { return handlers_.size(); }
    void clear() { handlers_.clear(); }

private:
    std::vector<std::function<void(A...)>> handlers_;
};

enum class AdFormat { Interstitial, Rewarded };
enum class ShowOutcome { Watched, Skipped, Failed };

const char* toString(AdFormat f);
const char* toString(ShowOutcome o);

// What a network is told about the ad it showed. Each runs in a later frame.
struct ShowHandlers {
    std::function<void()> opened;                   // on screen
    std::function<void()> completed;                // played to its end: a rewarded video pays here
    std::function<void(ShowOutcome)> closed;        // gone: Watched (after the end) or Skipped
    std::function<void(const std::string&)> failed; // could not be shown; nothing else follows
};

// The ad on screen, for whoever draws it.
struct ShownAd {
    int network = 0;
    AdFormat format = AdFormat::Interstitial;
    std::string placement; // what the network calls the ad ("interstitial", a placement id)
    float length = 0;      // seconds
    float elapsed = 0;     // seconds shown so far
    bool completed = false;
    bool testMode = false;
    float secondsLeft() const { return elapsed >= length ? 0.0f : length - elapsed; }
};

// A banner on screen, for whoever draws it. Network 0 places it by its position
// code (0 top, 1 bottom, 2 top left, 3 top right, 4 bottom left, 5 bottom right,
// 6 centre); network 1 by x and y, where -10000 centres and -50000 is the bottom edge.
struct BannerView {
    int network = 0;
    int positionCode = -1; // network 0; -1 for network 1
    float x = 0, y = 0;    // network 1
    bool operator==(const BannerView&) const = default;
};

// Base of the per-network SDK state the runtime keeps for its world.
struct NetworkState {
    virtual ~NetworkState() = default;
};

class AdRuntime : public Component {
public:
    // The runtime of the current world, created on first use.
    static AdRuntime& get();
    // The runtime of the current world, or nullptr when none was created.
    static AdRuntime* find();

    void update() override;

    const NetworkSettings& settings(int network) const;
    std::mt19937_64& rng(int network);

    // After the network's load delay, draws its fill and runs `done(filled)`.
    void scheduleLoad(int network, std::function<void(bool filled)> done);
    // Runs `fn` after `seconds` of real time.
    void after(float seconds, std::function<void()> fn);
    // Queues `fn` for the next delivery on the game thread; callable from any thread.
    void post(std::function<void()> fn);

    // Nothing is on screen, so a network may show an ad.
    bool screenFree() const { return !shown_.has_value(); }
    // Puts an ad on screen. False (and `failed` is raised) while another is shown.
    bool beginShow(int network, AdFormat format, std::string placement, ShowHandlers handlers,
                   bool testMode = false);
    const ShownAd* shown() const { return shown_ ? &*shown_ : nullptr; }
    // The close button. False when nothing is shown.
    bool close();

    void forceNextOutcome(ShowOutcome o) { forced_ = o; }
    // After the countdown the ad waits for the close button (false: it ends by itself).
    static void setInteractive(bool on);
    static bool interactive();

    // The banners shown now. SDKs add a source for each banner they keep; a source
    // answers nothing while its banner is hidden, and false once the banner is gone.
    using BannerSource = std::function<bool(std::optional<BannerView>&)>;
    void addBannerSource(BannerSource source) { bannerSources_.push_back(std::move(source)); }
    std::vector<BannerView> banners();

    template <typename S> S& state(int network) {
        auto& slot = states_[size_t(network)];
        if (!slot) slot = std::make_unique<S>();
        return static_cast<S&>(*slot);
    }

    // Real seconds the runtime has run.
    double now() const { return now_; }

private:
    struct Timer {
        double due;
        uint64_t order;
        std::function<void()> fn;
    };
    void init();
    void endShow(ShowOutcome outcome);
    void buildOverlay();
    void updateOverlay();
    // Keeps one small canvas per banner shown ("Ad banner"), where its network put it.
    void syncBanners();

    AdsConfig config_;
    std::mt19937_64 rng_[kNetworkCount];
    std::unique_ptr<NetworkState> states_[kNetworkCount];
    std::vector<Timer> timers_;
    uint64_t timerOrder_ = 0;
    double now_ = 0;
    std::optional<ShownAd> shown_;
    ShowHandlers showHandlers_;
    uint64_t shownAtFrame_ = 0;
    Ref<SceneObject> overlay_;
    Ref<Component> countdown_; // the overlay's Text
    std::vector<BannerView> drawnBanners_;
    std::vector<Ref<SceneObject>> bannerObjects_;
    std::optional<ShowOutcome> forced_;
    std::optional<ShowOutcome> pendingForced_; // the forced outcome of the ad on screen
    std::vector<BannerSource> bannerSources_;
    std::mutex queueMutex_;
    std::vector<std::function<void()>> queue_;
};

// Shortcuts on the current world's runtime, for the window and QA commands.
bool isShowing();
float secondsLeft();
std::vector<BannerView> banners();
bool close();
void nextShowSkipped();
void nextShowFails();

} // namespace bl::ads
