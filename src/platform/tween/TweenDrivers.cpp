/*
 * Turns progress values into writes on a target, with one driver class for each kind of tween.
 * TweenSystem calls begin() once any delay has run out, then apply() with eased progress, and
 * applyExact() as each loop ends. The value, punch, shake and path drivers fill their start state
 * in begin(), and the later calls read it, so begin() must succeed first. The object-based drivers
 * resolve their Ref again in each call and return false when that fails, which makes TweenSystem
 * end the tween. Punch and shake add offsets to the captured start instead of the current state,
 * so errors do not build up from frame to frame.
 */
#include "platform/tween/TweenDrivers.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtx/spline.hpp>

#include "platform/core/Random.h"
#include "platform/ui/RectTransform.h"

namespace bl::detail {

Vec3 localPlace(Transform& t) {
    if (auto* rt = t.object().getComponent<RectTransform>()) return rt->anchoredPosition;
    return t.localPosition();
}

void setLocalPlace(Transform& t, Vec3 p) {
    if (auto* rt = t.object().getComponent<RectTransform>()) rt->anchoredPosition = p;
    else t.setLocalPosition(p);
}

namespace {

// ---------------------------------------------------------------- values

float lerpValue(float a, float b, float p) {
    return a + (b - a) * p;
}
Vec3 lerpValue(Vec3 a, Vec3 b, float p) {
    return a + (b - a) * p;
}
Color lerpValue(Color a, Color b, float p) {
    return Color::fromVec(a.vec() + (b.vec() - a.vec()) * p);
}
// glm's slerp flips the sign of one end when needed, so this is the shortest arc.
Quat lerpValue(Quat a, Quat b, float p) {
    // p may lie outside 0..1 with overshooting eases, which carries the rotation past either end.
    // Normalizing keeps rounding from leaving a quaternion that is not of unit length.
    return glm::normalize(glm::slerp(a, b, p));
}

// Moves the pair on by its own difference: 2 to 5 becomes 5 to 8. The difference has to be taken
// before a is overwritten.
void shiftValue(float& a, float& b) {
    float d = b - a;
    a = b;
    b += d;
}
void shiftValue(Vec3& a, Vec3& b) {
    Vec3 d = b - a;
    a = b;
    b += d;
}
void shiftValue(Color& a, Color& b) {
    glm::vec4 d = b.vec() - a.vec();
    a = b;
    b = Color::fromVec(b.vec() + d);
}
void shiftValue(Quat& a, Quat& b) {
    // The rotation that carries a to b, applied from the left. Quaternion products do not commute,
    // so b has to be multiplied by d on the same side: 0 to 90 degrees about one axis then becomes
    // 90 to 180.
    Quat d = b * glm::inverse(a);
    a = b;
    b = glm::normalize(d * b);
}

template <typename V> bool convertFrom(const TweenValue& v, V& out) {
    if (auto* p = std::get_if<V>(&v)) {
        out = *p;
        return true;
    }
    return false;
}
// Rotations also accept a Vec3, read as Euler degrees. The other value types need an exact match
// with the type held in the variant.
template <> bool convertFrom<Quat>(const TweenValue& v, Quat& out) {
    if (auto* q = std::get_if<Quat>(&v)) {
        out = glm::normalize(*q);
        return true;
    }
    if (auto* e = std::get_if<Vec3>(&v)) {
        out = eulerDegrees(*e);
        return true;
    }
    return false;
}

// start_ and end_ are the working pair that shift() moves, while from_ and to_ keep what the
// caller asked for. Three incremental loops from 0 to 10 play 0 to 10, 10 to 20 and 20 to 30.
template <typename V> class ValueDriver final : public TweenDriver {
public:
    ValueDriver(Getter<V> get, Setter<V> set, V to) : get_(std::move(get)), set_(std::move(set)), to_(to) {}

    void giveFrom(V from) {
        from_ = from;
        hasFrom_ = true;
    }
    bool begin() override {
        // An explicit start wins and the getter is then not called. With neither an explicit start
        // nor a getter that succeeds, the tween cannot begin.
        if (hasFrom_)
            start_ = from_;
        else if (!get_ || !get_(start_))
            return false;
        end_ = to_;
        return true;
    }
    bool apply(float p) override { return set_(lerpValue(start_, end_, p)); }
    bool applyExact(bool atEnd) override { return set_(atEnd ? end_ : start_); }
    void shift() override { shiftValue(start_, end_); }
    // Has to come before begin(), which is where from_ is read. A value of the wrong type leaves
    // any earlier start value as it was.
    bool setFrom(const TweenValue& v) override {
        V f{};
        if (!convertFrom(v, f)) return false;
        giveFrom(f);
        return true;
    }

private:
    Getter<V> get_;
    Setter<V> set_;
    V to_;
    V from_{};
    bool hasFrom_ = false;
    V start_{}, end_{};
};

// ---------------------------------------------------------------- transform offsets

struct ChannelStart {
    Vec3 v{0, 0, 0};
    // The w component comes first, so this is the identity rotation.
    Quat q{1, 0, 0, 0};
};

ChannelStart capture(Transform& t, TransformChannel ch) {
    ChannelStart s;
    switch (ch) {
    case TransformChannel::Position:
        s.v = localPlace(t);
        break;
    case TransformChannel::Scale:
        s.v = t.localScale();
        break;
    case TransformChannel::Rotation:
        s.q = t.localRotation();
        break;
    }
    return s;
}

// Writes the captured value back as it was, with no zero offset added or multiplied in, so the
// object returns to exactly where it started.
void restore(Transform& t, TransformChannel ch, const ChannelStart& s) {
    switch (ch) {
    case TransformChannel::Position:
        setLocalPlace(t, s.v);
        break;
    case TransformChannel::Scale:
        t.setLocalScale(s.v);
        break;
    case TransformChannel::Rotation:
        t.setLocalRotation(s.q);
        break;
    }
}

// Offsets are local units, scale units, or Euler degrees on top of the start rotation.
void offset(Transform& t, TransformChannel ch, const ChannelStart& s, Vec3 off) {
    switch (ch) {
    case TransformChannel::Position:
        setLocalPlace(t, s.v + off);
        break;
    case TransformChannel::Scale:
        t.setLocalScale(s.v + off);
        break;
    case TransformChannel::Rotation:
        // Multiplying on the right applies the offset about the object's own axes as they stood at
        // the start, not about its parent's.
        t.setLocalRotation(s.q * eulerDegrees(off));
        break;
    }
}

// A punch begins and ends at rest, so applyExact() restores the start for either end. shift() is
// not overridden, so incremental loops repeat around the same start.
class PunchDriver final : public TweenDriver {
public:
    PunchDriver(Ref<SceneObject> obj, TransformChannel ch, Vec3 punch, int vibrato, float elasticity)
        : obj_(obj), ch_(ch), punch_(punch), vibrato_(std::max(1, vibrato)),
          elasticity_(std::clamp(elasticity, 0.0f, 1.0f)) {}

    bool begin() override {
        SceneObject* o = obj_.get();
        if (!o) return false;
        start_ = capture(o->transform, ch_);
        return true;
    }
    bool apply(float p) override {
        SceneObject* o = obj_.get();
        if (!o) return false;
        offset(o->transform, ch_, start_, punch_ * punchWave(p, vibrato_, elasticity_));
        return true;
    }
    bool applyExact(bool) override {
        SceneObject* o = obj_.get();
        if (!o) return false;
        restore(o->transform, ch_, start_);
        return true;
    }

private:
    Ref<SceneObject> obj_;
    TransformChannel ch_;
    Vec3 punch_;
    int vibrato_;
    float elasticity_;
    ChannelStart start_;
};

// Picks directions evenly over the sphere: a uniform height z and a uniform angle give equal areas
// equal chances. The radius follows from z, so z = 0.6 gives r = 0.8.
Vec3 randomUnit() {
    float z = Random::range(-1.0f, 1.0f);
    float a = Random::range(0.0f, 2.0f * glm::pi<float>());
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

class ShakeDriver final : public TweenDriver {
public:
    ShakeDriver(Ref<SceneObject> obj, TransformChannel ch, Vec3 strength, int vibrato, float randomness,
                bool fadeOut)
        : obj_(obj), ch_(ch), strength_(strength), vibrato_(std::max(1, vibrato)),
          randomness_(std::clamp(randomness, 0.0f, 180.0f)), fadeOut_(fadeOut) {}

    bool begin() override {
        SceneObject* o = obj_.get();
        if (!o) return false;
        start_ = capture(o->transform, ch_);
        buildKeys();
        return true;
    }
    bool apply(float p) override {
        SceneObject* o = obj_.get();
        if (!o) return false;
        // With a vibrato of 4 there are 6 keys and 5 spans, so p = 0.5 gives x = 2.5, halfway
        // between keys 2 and 3. Clamping p keeps the cast to size_t from seeing a negative number.
        float x = std::clamp(p, 0.0f, 1.0f) * float(keys_.size() - 1);
        // At p = 1, x is the last index; capping i one lower keeps keys_[i + 1] in range, and the
        // mix factor becomes 1. There are at least three keys because vibrato_ is at least 1.
        size_t i = std::min(size_t(x), keys_.size() - 2);
        offset(o->transform, ch_, start_, glm::mix(keys_[i], keys_[i + 1], x - float(i)));
        return true;
    }
    bool applyExact(bool) override {
        SceneObject* o = obj_.get();
        if (!o) return false;
        restore(o->transform, ch_, start_);
        return true;
    }

private:
    // Axes without strength stay still, so a sideways shake is all sideways.
    Vec3 onShakenAxes(Vec3 d, Vec3 fallback) const {
        Vec3 mask(strength_.x != 0, strength_.y != 0, strength_.z != 0);
        Vec3 m = d * mask;
        // Dropping the still axes can leave almost nothing to normalize, so the fallback is tried
        // and then the mask itself. If all strengths are zero the mask is zero too, and the zero
        // vector is returned without a division.
        if (glm::length(m) < 1e-4f) m = fallback * mask;
        if (glm::length(m) < 1e-4f) m = mask;
        float len = glm::length(m);
        return len > 0 ? m / len : m;
    }

    void buildKeys() {
        // Rest, one key per jolt, rest: evenly spaced over the duration.
        keys_.assign(size_t(vibrato_) + 2, Vec3(0));
        Vec3 dir = onShakenAxes(randomUnit(), Vec3(1, 0, 0));
        for (int i = 1; i <= vibrato_; ++i) {
            if (i > 1) {
                // Each jolt heads back against the previous one, turned by up to randomness_
                // degrees either way. With strength on x alone and randomness below 90, the
                // direction simply alternates in sign.
                Vec3 back = -dir;
                // A cross product with back is perpendicular to it, so the turn swings the
                // direction instead of spinning it about itself. It vanishes when the two are
                // parallel; the fallbacks also cover a vertical or zero back, so normalize() below
                // does not divide by zero.
                Vec3 axis = glm::cross(back, randomUnit());
                if (glm::length(axis) < 1e-4f) axis = glm::cross(back, Vec3(0, 1, 0));
                if (glm::length(axis) < 1e-4f) axis = Vec3(1, 0, 0);
                float angle = glm::radians(Random::range(-randomness_, randomness_));
                dir = onShakenAxes(glm::angleAxis(angle, glm::normalize(axis)) * back, back);
            }
            // When fading with a vibrato of 4, the jolts have amplitudes 1, 0.75, 0.5 and 0.25.
            float amplitude = fadeOut_ ? 1.0f - float(i - 1) / float(vibrato_) : 1.0f;
            keys_[size_t(i)] = dir * strength_ * amplitude;
        }
    }

    Ref<SceneObject> obj_;
    TransformChannel ch_;
    Vec3 strength_;
    int vibrato_;
    float randomness_;
    bool fadeOut_;
    ChannelStart start_;
    std::vector<Vec3> keys_;
};

// ---------------------------------------------------------------- paths

class PathDriver final : public TweenDriver {
public:
    PathDriver(Ref<SceneObject> obj, std::vector<Vec3> waypoints, PathOptions options)
        : obj_(obj), waypoints_(std::move(waypoints)), options_(options) {}

    bool begin() override {
        SceneObject* o = obj_.get();
        if (!o) return false;
        // The path starts wherever the object is when the tween begins. Waypoints equal to the
        // point before them are dropped, so no leg has zero length; with none left, the path is a
        // single point.
        std::vector<Vec3> pts{read(o->transform)};
        for (Vec3 w : waypoints_)
            if (w != pts.back()) pts.push_back(w);
        sample(pts);
        return true;
    }
    bool apply(float p) override {
        SceneObject* o = obj_.get();
        if (!o) return false;
        // Overshooting eases are held at the ends, since the path has no points beyond them.
        p = std::clamp(p, 0.0f, 1.0f);
        Vec3 tangent;
        write(o->transform, at(p, tangent));
        // On a pass played backwards p falls, so the tangent is flipped to face along the motion.
        orient(o->transform, p >= lastP_ ? tangent : -tangent);
        lastP_ = p;
        return true;
    }
    bool applyExact(bool atEnd) override {
        SceneObject* o = obj_.get();
        if (!o) return false;
        Vec3 tangent;
        // Called only for the tangent. The position comes straight from the end sample, free of
        // interpolation rounding. The start is reached at the end of a backwards pass, hence the
        // flipped tangent below.
        at(atEnd ? 1.0f : 0.0f, tangent);
        write(o->transform, atEnd ? samples_.back() : samples_.front());
        orient(o->transform, atEnd ? tangent : -tangent);
        lastP_ = atEnd ? 1.0f : 0.0f;
        return true;
    }

private:
    static constexpr int kSamplesPerSegment = 24;

    Vec3 read(Transform& t) const { return options_.local ? localPlace(t) : t.position(); }
    void write(Transform& t, Vec3 p) const {
        if (options_.local)
            setLocalPlace(t, p);
        else
            t.setPosition(p);
    }

    // A polyline fine enough that even speed along it is even speed along the curve.
    void sample(const std::vector<Vec3>& pts) {
        samples_.clear();
        size_t n = pts.size();
        if (options_.type == PathType::Linear || n < 2) {
            // Straight legs need no subdivision, and a single point has no curve to sample.
            // Otherwise each leg adds 24 samples, so three points give 49.
            samples_ = pts;
        } else {
            samples_.push_back(pts[0]);
            for (size_t i = 0; i + 1 < n; ++i) {
                // Mirrored end points make the curve start and end heading along its first and last legs.
                Vec3 before = i > 0 ? pts[i - 1] : 2.0f * pts[0] - pts[1];
                Vec3 after = i + 2 < n ? pts[i + 2] : 2.0f * pts[n - 1] - pts[n - 2];
                for (int k = 1; k < kSamplesPerSegment; ++k)
                    samples_.push_back(
                        glm::catmullRom(before, pts[i], pts[i + 1], after, float(k) / kSamplesPerSegment));
                samples_.push_back(pts[i + 1]); // exactly through every waypoint
            }
        }
        // Running length from the start to each sample, in step with samples_. It never decreases,
        // which the binary search in at() relies on.
        distance_.assign(samples_.size(), 0.0f);
        for (size_t i = 1; i < samples_.size(); ++i)
            distance_[i] = distance_[i - 1] + glm::length(samples_[i] - samples_[i - 1]);
    }

    Vec3 at(float p, Vec3& tangent) const {
        tangent = Vec3(0);
        // A path without length stays at its first sample; the zero tangent makes orient() leave
        // the rotation alone.
        if (samples_.size() < 2 || distance_.back() <= 0) return samples_.front();
        float d = p * distance_.back();
        // Finds the span containing distance d. With distances 0, 3, 7 and p = 0.5, d is 3.5, the
        // search gives 2, j becomes 1 and f is 0.5 / 4 = 0.125. At p = 1 the search runs off the
        // end, and the clamp brings it back to the last span.
        size_t j = size_t(std::upper_bound(distance_.begin(), distance_.end(), d) - distance_.begin());
        j = std::clamp<size_t>(j, 1, samples_.size() - 1) - 1;
        // Skip repeated samples so the tangent is never zero.
        while (j + 2 < samples_.size() && distance_[j + 1] - distance_[j] <= 0)
            ++j;
        float len = distance_[j + 1] - distance_[j];
        tangent = samples_[j + 1] - samples_[j];
        float f = len > 0 ? std::clamp((d - distance_[j]) / len, 0.0f, 1.0f) : 0.0f;
        return glm::mix(samples_[j], samples_[j + 1], f);
    }

    void orient(Transform& t, Vec3 dir) const {
        if (!options_.orientToPath || glm::length(dir) < 1e-6f) return;
        // Local paths have tangents in the parent's axes, while the look target is built from the
        // world position, so the direction is turned into world space first.
        if (options_.local && t.parent()) dir = t.parent()->rotation() * dir;
        dir = glm::normalize(dir);
        // Straight up or down has no heading against the vertical; take forward as up.
        Vec3 up = std::fabs(dir.y) > 0.999f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
        t.lookAt(t.position() + dir, up);
    }

    Ref<SceneObject> obj_;
    std::vector<Vec3> waypoints_;
    PathOptions options_;
    std::vector<Vec3> samples_;
    std::vector<float> distance_;
    float lastP_ = 0;
};

// ---------------------------------------------------------------- calls

class CallDriver final : public TweenDriver {
public:
    explicit CallDriver(std::function<void()> fn) : fn_(std::move(fn)) {}
    bool begin() override { return true; }
    bool apply(float) override { return true; }
    // Runs the function as each loop ends, and also when the tween is completed early. The
    // function may cancel its own tween, which TweenSystem checks for right after this returns.
    bool applyExact(bool) override {
        if (fn_) fn_();
        return true;
    }

private:
    std::function<void()> fn_;
};

} // namespace

template <typename V> std::unique_ptr<TweenDriver> makeValueDriver(Getter<V> get, Setter<V> set, V to) {
    return std::make_unique<ValueDriver<V>>(std::move(get), std::move(set), to);
}
// The header declares these instantiations extern, so they have to be generated here, where
// ValueDriver is visible. Another value type needs a line here as well as its own lerpValue and
// shiftValue overloads.
template std::unique_ptr<TweenDriver> makeValueDriver<float>(Getter<float>, Setter<float>, float);
template std::unique_ptr<TweenDriver> makeValueDriver<Vec3>(Getter<Vec3>, Setter<Vec3>, Vec3);
template std::unique_ptr<TweenDriver> makeValueDriver<Color>(Getter<Color>, Setter<Color>, Color);
template std::unique_ptr<TweenDriver> makeValueDriver<Quat>(Getter<Quat>, Setter<Quat>, Quat);

std::unique_ptr<TweenDriver> makeValueDriver(float from, float to, std::function<void(float)> set) {
    auto d = std::make_unique<ValueDriver<float>>(
        nullptr,
        [set = std::move(set)](const float& v) {
            if (set) set(v);
            return true;
        },
        to);
    // There is no getter, so begin() would fail without this start value. The setter wrapper
    // reports success even for an empty function, so this tween does not end through a lost
    // target.
    d->giveFrom(from);
    return d;
}

std::unique_ptr<TweenDriver> makePunchDriver(Ref<SceneObject> obj, TransformChannel channel, Vec3 punch,
                                             int vibrato, float elasticity) {
    return std::make_unique<PunchDriver>(obj, channel, punch, vibrato, elasticity);
}

// randomness is in degrees and is clamped to 0..180; a vibrato below 1 counts as 1.
std::unique_ptr<TweenDriver> makeShakeDriver(Ref<SceneObject> obj, TransformChannel channel, Vec3 strength,
                                             int vibrato, float randomness, bool fadeOut) {
    return std::make_unique<ShakeDriver>(obj, channel, strength, vibrato, randomness, fadeOut);
}

std::unique_ptr<TweenDriver> makePathDriver(Ref<SceneObject> obj, std::vector<Vec3> waypoints,
                                            PathOptions options) {
    return std::make_unique<PathDriver>(obj, std::move(waypoints), options);
}

std::unique_ptr<TweenDriver> makeCallDriver(std::function<void()> fn) {
    return std::make_unique<CallDriver>(std::move(fn));
}

} // namespace bl::detail
