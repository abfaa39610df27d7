#include "platform/tween/TweenSystem.h"

#include <algorithm>
#include <string>

#include "platform/scene/SceneManager.h"

namespace bl {

using detail::TweenRecord;

namespace {

// Float deltas summed over many frames land a hair short of round durations; this
// keeps a 0.5 s tween at 60 frames per second ending on frame 30, not 31.
constexpr double kTimeEpsilon = 1e-6;
// A tiny duration with a long frame would otherwise loop for a very long time.
constexpr int kMaxLoopsPerTick = 1000;

} // namespace

TweenSystem& TweenSystem::install(World& world) { return world.system<TweenSystem>(); }
TweenSystem* TweenSystem::find(World& world) { return world.findSystem<TweenSystem>(); }

TweenSystem::TweenSystem(World& world) : world_(world) {}
TweenSystem::~TweenSystem() = default;

TweenHandle TweenSystem::add(std::unique_ptr<TweenRecord> record) {
    TweenHandle h(record->serial);
    bySerial_[record->serial] = record.get();
    added_.push_back(std::move(record));
    return h;
}

TweenRecord* TweenSystem::record(uint64_t serial) {
    auto it = bySerial_.find(serial);
    return it != bySerial_.end() && !it->second->ended ? it->second : nullptr;
}

int TweenSystem::count() const {
    int n = 0;
    for (auto* list : {&running_, &added_})
        for (auto& r : *list)
            n += !r->ended;
    return n;
}

bool TweenSystem::anyWhere(const std::function<bool(const TweenRecord&)>& pick) const {
    for (auto* list : {&running_, &added_})
        for (auto& r : *list)
            if (!r->ended && pick(*r)) return true;
    return false;
}

int TweenSystem::cancelWhere(const std::function<bool(const TweenRecord&)>& pick, bool complete) {
    // Picked first, so tweens that completion callbacks start are not swept up too.
    std::vector<TweenRecord*> picked;
    for (auto* list : {&running_, &added_})
        for (auto& r : *list)
            if (!r->ended && pick(*r)) picked.push_back(r.get());
    ++busy_;
    int n = 0;
    for (TweenRecord* r : picked) {
        if (r->ended) continue; // an earlier callback ended it
        ++n;
        if (complete)
            finishNow(*r);
        else
            r->ended = true;
    }
    --busy_;
    sweep();
    return n;
}

void TweenSystem::frameStep() {
    for (auto& r : added_)
        running_.push_back(std::move(r));
    added_.clear();
    const Clock& clock = world_.clock();
    ++busy_;
    // By index over the size at the start: callbacks only append to added_, never
    // to running_, and ended records stay in place until the sweep.
    const size_t n = running_.size();
    for (size_t i = 0; i < n; ++i) {
        TweenRecord& r = *running_[i];
        if (!r.ended) tick(r, r.unscaled ? clock.unscaledDeltaTime : clock.deltaTime);
    }
    --busy_;
    sweep();
}

void TweenSystem::objectDestroyed(SceneObject& obj) {
    endFor(obj.handle(), false);
}
void TweenSystem::componentDestroyed(Component& c) {
    endFor(c.handle(), true);
}

void TweenSystem::endFor(Handle h, bool component) {
    for (auto* list : {&running_, &added_})
        for (auto& r : *list)
            if ((component ? r->component : r->object) == h) r->ended = true;
    sweep();
}

bool TweenSystem::targetAlive(const TweenRecord& r) const {
    // Through this world rather than Ref's current-world lookup: the tween belongs here.
    if (r.component) return world_.resolveC(r.component) != nullptr;
    if (r.object) return world_.resolve(r.object) != nullptr;
    return true;
}

void TweenSystem::tick(TweenRecord& r, double dt) {
    if (!targetAlive(r)) {
        r.ended = true;
        return;
    }
    if (!r.started) {
        if (r.delayLeft > 0) {
            r.delayLeft -= dt;
            if (r.delayLeft > kTimeEpsilon) return;
            dt = std::max(0.0, -r.delayLeft); // the rest of the frame goes to the tween
            r.delayLeft = 0;
        }
        if (!r.driver->begin()) {
            r.ended = true;
            return;
        }
        r.started = true;
    }
    r.elapsed += dt;
    for (int loop = 0;; ++loop) {
        if (r.duration > 0 && r.elapsed < r.duration - kTimeEpsilon) {
            float t = float(r.elapsed / r.duration);
            if (!r.driver->apply(applyEase(r.ease, r.backwards ? 1.0f - t : t))) r.ended = true;
            return;
        }
        if (!r.driver->applyExact(!r.backwards)) {
            r.ended = true;
            return;
        }
        if (r.ended) return; // a delayed call cancelled its own tween
        ++r.loopsDone;
        if (r.loops >= 0 && r.loopsDone >= r.loops) {
            complete(r);
            return;
        }
        nextLoop(r);
        // A zero duration does one loop a tick instead of spinning here forever.
        if (r.duration <= 0 || loop + 1 >= kMaxLoopsPerTick) {
            r.elapsed = 0;
            return;
        }
        r.elapsed -= r.duration;
    }
}

void TweenSystem::nextLoop(TweenRecord& r) {
    switch (r.loopType) {
    case LoopType::Restart:
        break;
    case LoopType::PingPong:
        r.backwards = !r.backwards;
        break;
    case LoopType::Incremental:
        r.driver->shift();
        break;
    }
}

void TweenSystem::complete(TweenRecord& r) {
    // Ended before the callback: it may start, query or cancel tweens, this one included.
    r.ended = true;
    if (auto fn = std::move(r.onComplete)) fn();
}

void TweenSystem::finishNow(TweenRecord& r) {
    r.ended = true; // nothing the value setters call back into may tick it again
    if (!targetAlive(r)) return;
    if (!r.started) {
        if (!r.driver->begin()) return;
        r.started = true;
    }
    if (r.loops >= 0)
        for (int i = r.loopsDone; i < r.loops - 1; ++i)
            nextLoop(r);
    if (!r.driver->applyExact(!r.backwards)) return;
    complete(r);
}

void TweenSystem::sweep() {
    if (busy_ > 0) return;
    // Freed only once both lists are consistent again: a callback's captures may
    // reach back into the tween functions as they are destroyed.
    std::vector<std::unique_ptr<TweenRecord>> gone;
    for (auto* list : {&running_, &added_}) {
        size_t keep = 0;
        for (size_t i = 0; i < list->size(); ++i) {
            auto& r = (*list)[i];
            if (r->ended) {
                bySerial_.erase(r->serial);
                gone.push_back(std::move(r));
            } else {
                if (keep != i) (*list)[keep] = std::move(r);
                ++keep;
            }
        }
        list->resize(keep);
    }
}

} // namespace bl
