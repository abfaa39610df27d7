/*
 * Runs two pooled particle effects on one shared stepper. BusEffects feeds smoke and dust into its
 * pool from update, one free slot at a time, while WaterSplash restarts its whole pool at once
 * when the player enters the trigger. A slot is free when its age has reached its life, and that
 * test alone decides reuse, stepping and the live counts. start must have built the pools before
 * anything shows, and onDestroy takes them down because their objects are not children of the
 * effect.
 */
#include "level/Effects.h"

#include <algorithm>
#include <cmath>

#include "platform/render/MeshRenderer.h"
#include "platform/render/Quality.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/time/Time.h"
#include "platform/vehicle/BusController.h"

namespace bl {

namespace {

constexpr int kPool = 40;
constexpr int kSpray = 28;
constexpr int kRings = 3;

// A pool of inactive objects with one unlit shape each, at the root of the scene
// (so they stay where they were thrown while the bus drives on).
void makePool(World& world, std::vector<Puff>& pool, int n, const char* name, const char* mesh, Color colour,
              bool lit) {
    pool.clear();
    pool.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        SceneObject& o = world.createObject(name);
        auto* m = o.addComponent<MeshRenderer>();
        m->mesh = mesh;
        m->color = colour;
        m->castShadows = false;
        m->receiveShadows = false;
        m->unlit = !lit;
        o.setActive(false);
        Puff p;
        p.object = &o;
        pool.push_back(p);
    }
}

void dropPool(World& world, std::vector<Puff>& pool) {
    for (Puff& p : pool)
        if (SceneObject* o = p.object.get()) world.destroy(*o);
    pool.clear();
}

// The effects' own dice, so that puffs never move the game's random sequence.
float jitter(uint32_t& state, float lo, float hi) {
    // A xorshift step: a state that is not zero never becomes zero, so the seed must not be zero
    // or every roll would return lo.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The low 24 bits over 2^24 give a fraction from 0 up to just under 1.
    return lo + (hi - lo) * float(state & 0xFFFFFF) / float(0x1000000);
}

// Swells over the first fifth of its life, then shrinks away.
float sizeAt(const Puff& p) {
    float t = p.life > 0 ? p.age / p.life : 1;
    float swell = std::min(1.0f, t * 5);
    // For size 0.16 and grow 2.2, half way through life this gives 0.16 * 2.1 * 1 * 0.75, about
    // 0.25. At t = 1 the last factor is 0, so a puff is already tiny when it is switched off.
    return p.size * (1 + p.grow * t) * swell * (1 - t * t);
}

} // namespace

void stepPuffs(std::vector<Puff>& puffs, float dt, float gravity, float drag, bool drawn) {
    for (Puff& p : puffs) {
        if (!p.live() || !p.object) continue;
        p.age += dt;
        // The puff died in this step: its object is switched off once here, and later steps skip
        // the slot at the check above.
        if (!p.live()) {
            p.object->setActive(false);
            continue;
        }
        p.velocity.y -= gravity * dt;
        // Without the clamp a long frame would turn the puff round: drag 0.8 over 2 s gives a
        // factor of -0.6.
        p.velocity *= std::max(0.0f, 1 - drag * dt);
        p.position += p.velocity * dt;
        if (!drawn) continue;
        p.object->transform.setLocalPosition(p.position);
        p.object->transform.setLocalScale(Vec3(std::max(sizeAt(p), 0.001f)));
    }
}

// ---------------------------------------------------------------- bus

int BusEffects::budget(int quality) {
    static constexpr int kBudget[3] = {12, 24, kPool};
    // Levels outside 0..2 use the nearest entry. The top one equals the pool size, so every slot
    // may then be in use.
    return kBudget[std::clamp(quality, 0, 2)];
}

void BusEffects::start() {
    bus_ = object().getComponent<BusController>();
    makePool(world(), puffs_, kPool, "Puff", "sphere", smokeColor, false);
}

void BusEffects::onDisable() {
    for (Puff& p : puffs_) {
        // Ending each life as well as hiding the object frees the slots for when the component is
        // enabled again.
        p.age = p.life;
        if (SceneObject* o = p.object.get()) o->setActive(false);
    }
}

void BusEffects::onDestroy() {
    // At shutdown the world may go first, and its objects with it.
    if (World::exists()) dropPool(world(), puffs_);
}

int BusEffects::livePuffs() const {
    return int(std::count_if(puffs_.begin(), puffs_.end(), [](const Puff& p) { return p.live(); }));
}

void BusEffects::emit(Vec3 at, Vec3 velocity, float life, float size, float grow, const Color& colour) {
    if (puffs_.empty() || livePuffs() >= budget(Quality::level())) return;
    // The oldest slot that is free, round the pool.
    for (size_t n = 0; n < puffs_.size(); ++n) {
        Puff& p = puffs_[(next_ + n) % puffs_.size()];
        if (p.live() || !p.object) continue;
        // The next search starts after this slot, so slots are used in turn and a fresh one is
        // found quickly.
        next_ = (next_ + n + 1) % puffs_.size();
        p.position = at;
        p.velocity = velocity;
        p.age = 0;
        p.life = life;
        p.size = size;
        p.grow = grow;
        if (auto* m = p.object->getComponent<MeshRenderer>()) m->color = colour;
        p.object->transform.setLocalPosition(at);
        // Nearly invisible until the next stepPuffs sizes it, so a reused object does not flash up
        // at an old scale.
        p.object->transform.setLocalScale(Vec3(0.001f));
        p.object->setActive(true);
        return;
    }
}

void BusEffects::update() {
    float dt = Time::deltaTime();
    if (dt <= 0) return;
    stepPuffs(puffs_, dt, -0.6f, 0.8f, world().drawn()); // smoke and dust rise a little as they slow
    // Placed after stepPuffs, so puffs already in the air still finish when the bus is gone or
    // disabled.
    if (!bus_ || !bus_->enabled()) return;
    float throttle = bus_->lastCommand().throttle;
    float speed = bus_->speedKmh();
    Transform& t = transform();
    // Exhaust: a lazy puff at idle, a stream with the throttle open.
    smokeDue_ -= dt * (2.5f + 10 * std::clamp(throttle, 0.0f, 1.0f));
    if (smokeDue_ <= 0) {
        // Adding 1 rather than resetting keeps the overshoot, so the average rate does not depend
        // on frame rate. At most one puff leaves per frame and any debt carries over.
        smokeDue_ += 1;
        Vec3 back = -t.forward();
        Vec3 wobble(jitter(dice_, -0.6f, 0.6f), jitter(dice_, 0.4f, 1.0f), jitter(dice_, -0.6f, 0.6f));
        emit(t.transformPoint(exhaust), back * 1.2f + wobble, 1.1f, 0.16f + 0.1f * throttle, 2.2f, smokeColor);
    }
    // Dust behind each rear wheel at speed.
    if (speed > dustSpeed && bus_->wheelCount() >= 4) {
        // From the default 20 km/h the rate climbs by half a puff a second per km/h: 5 a second at
        // 30, and the cap of 14 from 48 on.
        dustDue_ -= dt * std::min(14.0f, (speed - dustSpeed) * 0.5f);
        if (dustDue_ <= 0) {
            dustDue_ += 1;
            // The roll stays below 2, so the cast gives 0 or 1 and the wheel is 2 or 3, which is
            // why four wheels are required above.
            int wheel = 2 + int(jitter(dice_, 0.0f, 1.999f));
            Vec3 at = bus_->wheelWorldPosition(wheel);
            at.y = t.position().y + 0.3f;
            Vec3 kick(jitter(dice_, -0.8f, 0.8f), jitter(dice_, 0.6f, 1.4f), jitter(dice_, -0.8f, 0.8f));
            emit(at - t.forward() * 0.6f, kick - t.forward() * 2.0f, 0.9f, 0.3f, 1.6f, dustColor);
        }
    }
}

void BusEffects::reflect(Reflection<BusEffects>& r) {
    r.field("exhaust", &BusEffects::exhaust);
    r.field("smokeColor", &BusEffects::smokeColor);
    r.field("dustColor", &BusEffects::dustColor);
    r.field("dustSpeed", &BusEffects::dustSpeed);
}

// ---------------------------------------------------------------- water

void WaterSplash::start() {
    makePool(world(), spray_, kSpray, "Spray", "sphere", sprayColor, false);
    makePool(world(), rings_, kRings, "Ripple", "cylinder", ringColor, false);
}

void WaterSplash::onDestroy() {
    if (!World::exists()) return;
    dropPool(world(), spray_);
    dropPool(world(), rings_);
}

int WaterSplash::liveSpray() const {
    return int(std::count_if(spray_.begin(), spray_.end(), [](const Puff& p) { return p.live(); }));
}

int WaterSplash::liveRings() const {
    return int(std::count_if(rings_.begin(), rings_.end(), [](const Puff& p) { return p.live(); }));
}

void WaterSplash::onTriggerEnter(SceneObject& other) {
    if (other.compareTag("Player")) splash(other.transform.position());
}

void WaterSplash::splash(Vec3 where) {
    float top = transform().position().y + surface;
    where.y = top;
    for (size_t i = 0; i < spray_.size(); ++i) {
        Puff& p = spray_[i];
        if (!p.object) continue;
        // The golden angle in radians: successive drops never line up, whatever the pool size.
        float a = float(i) * 2.399963f; // spread round evenly
        float out = jitter(dice_, 2.0f, 5.0f);
        p.position = where + Vec3(std::cos(a), 0.3f, std::sin(a)) * 1.2f;
        p.velocity = Vec3(std::cos(a) * out, jitter(dice_, 5.0f, 9.0f), std::sin(a) * out);
        // Drops still in flight are restarted too, so a second splash cuts the first one short.
        p.age = 0;
        p.life = jitter(dice_, 1.0f, 1.6f);
        p.size = jitter(dice_, 0.35f, 0.7f);
        p.grow = 0.5f;
        p.object->transform.setLocalScale(Vec3(0.001f));
        p.object->setActive(true);
    }
    for (size_t i = 0; i < rings_.size(); ++i) {
        Puff& p = rings_[i];
        if (!p.object) continue;
        // Each ring sits a centimetre above the last, so the flat discs do not share a plane.
        p.position = where + Vec3(0, 0.01f * float(i + 1), 0);
        p.velocity = Vec3(0);
        // A negative age is a wait: the rings start at 0, 0.35 and 0.7 s. A waiting ring already
        // counts as live.
        p.age = -0.35f * float(i); // one after another
        p.life = 2.2f;
        p.size = 2.0f;
        p.grow = 5.0f;
        p.object->setActive(false);
    }
}

void WaterSplash::update() {
    float dt = Time::unscaledDeltaTime();
    if (dt <= 0) return;
    stepPuffs(spray_, dt, 9.81f, 0.3f, world().drawn());
    // Rings spread flat over the water, thin, until they are gone.
    for (Puff& p : rings_) {
        if (!p.live() || !p.object) continue;
        p.age += dt;
        // Still waiting, and its object stays off until the age reaches 0.
        if (p.age < 0) continue;
        if (!p.live()) {
            p.object->setActive(false);
            continue;
        }
        float t = p.age / p.life;
        // With size 2 and grow 5 a ring is 2 across at birth, 7 at half its life and close to 12
        // at the end.
        float across = p.size * (1 + p.grow * t);
        p.object->setActive(true);
        p.object->transform.setLocalPosition(p.position);
        p.object->transform.setLocalScale(Vec3(across, 0.02f, across));
    }
}

void WaterSplash::reflect(Reflection<WaterSplash>& r) {
    r.field("sprayColor", &WaterSplash::sprayColor);
    r.field("ringColor", &WaterSplash::ringColor);
    r.field("surface", &WaterSplash::surface);
}

} // namespace bl
