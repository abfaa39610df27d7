/*
 * Animates three sets of scene objects as one blast, driven by a single clock. start records each
 * object's rest position, scale and colour, then gives it a delay or a launch velocity; update
 * works out every pose afresh from those records and age_. Nothing is accumulated but the clock,
 * so the frame rate does not alter the paths. Handles whose object has gone are skipped in both
 * places.
 */
#include "level/ExplosionEffect.h"

#include <algorithm>
#include <cmath>

#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "platform/time/Time.h"

namespace bl {

namespace {
Color mix(Color a, Color b, float t) {
    // Clamping lets callers pass times beyond the end of a blend and simply stay on the last
    // colour.
    t = std::clamp(t, 0.0f, 1.0f);
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}
void paint(SceneObject& o, Color c) {
    for (auto* m : o.getComponents<MeshRenderer>()) m->color = c;
}
// Small deterministic spread so every blast looks the same from run to run.
float spread(size_t i, float salt) { return std::fmod(std::sin(float(i) * 12.9898f + salt) * 43758.547f, 1.0f); }
} // namespace

Color ExplosionEffect::fireColor(float t01) {
    const Color white{1.0f, 0.98f, 0.85f, 1}, yellow{1.0f, 0.85f, 0.3f, 1}, orange{1.0f, 0.5f, 0.08f, 1},
        red{0.75f, 0.18f, 0.05f, 1}, soot{0.2f, 0.17f, 0.15f, 1};
    if (t01 < 0.12f) return mix(white, yellow, t01 / 0.12f);
    // For example, 0.26 gives 0.14 / 0.28, half way from yellow to orange.
    if (t01 < 0.4f) return mix(yellow, orange, (t01 - 0.12f) / 0.28f);
    if (t01 < 0.7f) return mix(orange, red, (t01 - 0.4f) / 0.3f);
    return mix(red, soot, (t01 - 0.7f) / 0.3f);
}

void ExplosionEffect::start() {
    auto take = [](std::vector<Ref<SceneObject>>& from, std::vector<Part>& to) {
        for (auto& r : from) {
            SceneObject* o = r.get();
            if (!o) continue;
            Part p;
            p.object = r;
            p.start = o->transform.localPosition();
            p.scale = o->transform.localScale();
            if (auto* m = o->getComponent<MeshRenderer>()) p.color = m->color;
            to.push_back(p);
        }
    };
    take(fireballs, fire_);
    take(debris, bits_);
    take(smoke, puffs_);
    for (size_t i = 0; i < fire_.size(); ++i) fire_[i].delay = 0.08f * float(i);
    for (size_t i = 0; i < bits_.size(); ++i) {
        // Out along the piece's own offset from the centre, and up.
        Vec3 out = bits_[i].start;
        out.y = 0;
        float len = std::sqrt(out.x * out.x + out.z * out.z);
        // A piece straight above the centre has no outward direction, so it goes along +x instead
        // of dividing by zero.
        out = len > 1e-4f ? out / len : Vec3(1, 0, 0);
        // spread can be negative, hence fabs; k lies in 0.6..1. At the default speed of 14 a piece
        // goes out at 8.4 to 14 m/s and up at 9.8 to 16.8.
        float k = 0.6f + 0.4f * std::fabs(spread(i, 1.7f));
        bits_[i].velocity = out * (debrisSpeed * k) + Vec3(0, debrisSpeed * (0.7f + 0.5f * std::fabs(spread(i, 4.1f))), 0);
    }
    // The smoke follows the fire: the first puffs come as the fireballs start to cool.
    for (size_t i = 0; i < puffs_.size(); ++i) puffs_[i].delay = 0.7f + 0.3f * float(i);
    age_ = 0;
    // Poses the parts at once, so they are not left at their full scene size until the first
    // regular update.
    update();
}

void ExplosionEffect::update() {
    age_ += Time::deltaTime();
    for (Part& p : fire_) {
        SceneObject* o = p.object.get();
        if (!o) continue;
        // Negative while the ball waits its turn. The clamps below then hold it at its start, at
        // 15% of its size and white-hot.
        float t = age_ - p.delay;
        if (t >= burnTime) {
            o->setActive(false);
            continue;
        }
        float grow = std::clamp(t / growTime, 0.0f, 1.0f);
        // Half way through growTime this gives 0.75, so the ball is already at 0.15 + 0.85 * 0.75,
        // about 79% of full size.
        grow = 1 - (1 - grow) * (1 - grow); // fast, then slowing
        // Full size until 70% of the burn, 1.54 s of the default 2.2, then down in a straight
        // line.
        float shrink = t > burnTime * 0.7f ? 1 - (t - burnTime * 0.7f) / (burnTime * 0.3f) : 1;
        float s = std::max(0.05f, (0.15f + 0.85f * grow) * shrink);
        o->transform.setLocalScale(p.scale * s);
        // The balls lift a little as they burn, like hot gas does.
        o->transform.setLocalPosition(p.start + Vec3(0, std::max(0.0f, t) * 1.2f, 0));
        paint(*o, fireColor(std::max(0.0f, t) / burnTime));
    }
    for (Part& p : bits_) {
        SceneObject* o = p.object.get();
        if (!o) continue;
        float t = age_;
        Vec3 pos = p.start + p.velocity * t - Vec3(0, 0.5f * gravity * t * t, 0);
        // The time check lets pieces that start at or near the ground take off before they can
        // count as landed.
        bool landed = pos.y <= 0.1f && t > 0.05f;
        if (landed) {
            // Where it came down: solve for the landing time and stay there.
            float a = 0.5f * gravity, b = -p.velocity.y, c = -(p.start.y - 0.1f);
            float disc = std::max(0.0f, b * b - 4 * a * c);
            // The larger root is the way down. Launched from 0.1 at 9.8 m/s, a piece lands after
            // 19.6 / 9.81, about 2 s. Every later frame finds the same time, so the piece lies
            // still.
            float tl = (-b + std::sqrt(disc)) / (2 * a);
            pos = p.start + p.velocity * tl - Vec3(0, 0.5f * gravity * tl * tl, 0);
            pos.y = 0.1f;
        } else {
            o->transform.setLocalRotation(eulerDegrees(Vec3(t * 400, t * 250, 0)));
        }
        o->transform.setLocalPosition(pos);
        paint(*o, mix(Color{1, 0.6f, 0.15f, 1}, p.color, t / 1.5f));
    }
    for (Part& p : puffs_) {
        SceneObject* o = p.object.get();
        if (!o) continue;
        float t = age_ - p.delay;
        if (t < 0) {
            o->transform.setLocalScale(p.scale * 0.01f);
            continue;
        }
        if (t >= smokeTime) {
            o->setActive(false);
            continue;
        }
        float u = t / smokeTime;
        float s = 0.3f + 0.9f * std::sqrt(u);
        // The last fifth takes the puff down to a tenth of its size before it is switched off.
        if (u > 0.8f) s *= 1 - (u - 0.8f) / 0.2f * 0.9f;
        o->transform.setLocalScale(p.scale * s);
        o->transform.setLocalPosition(p.start + Vec3(0.6f * t, smokeRise * t, 0.3f * t));
        // Dark soot at first, lighter grey as it spreads and thins.
        paint(*o, mix(Color{0.34f, 0.32f, 0.31f, 1}, Color{0.72f, 0.72f, 0.73f, 1}, u * 1.3f));
    }
}

void ExplosionEffect::reflect(Reflection<ExplosionEffect>& r) {
    r.field("fireballs", &ExplosionEffect::fireballs);
    r.field("debris", &ExplosionEffect::debris);
    r.field("smoke", &ExplosionEffect::smoke);
    // update divides by growTime, burnTime, gravity and smokeTime, so scene values for these must
    // be above zero.
    r.field("growTime", &ExplosionEffect::growTime);
    r.field("burnTime", &ExplosionEffect::burnTime);
    r.field("debrisSpeed", &ExplosionEffect::debrisSpeed);
    r.field("gravity", &ExplosionEffect::gravity);
    r.field("smokeRise", &ExplosionEffect::smokeRise);
    r.field("smokeTime", &ExplosionEffect::smokeTime);
}

} // namespace bl
