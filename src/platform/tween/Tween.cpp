/*
 * Builds each tween as a record holding a driver, which reads and writes the animated value,
 * together with its duration, curve, target handles and family, and hands it to the current
 * world's TweenSystem. The factory functions all end in start, which stamps the serial. A handle
 * holds just that serial and looks the record up on each call, so the calls on an ended tween do
 * nothing. Cancels and queries run a predicate over the current world's records. Creating a tween
 * needs a current world, while handle calls, cancels and counts also work without one.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/scene/World.h"
#include "platform/tween/TweenDrivers.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace bl {

using detail::TweenRecord;

namespace {

// Process-wide, so a handle kept from an old world never finds a tween of a new one.
uint64_t g_nextSerial = 1;

// Uses find, where start uses install. Callers have to expect null, which is also the answer when
// there is no world.
TweenSystem* currentSystem() {
    return World::exists() ? TweenSystem::find(World::current()) : nullptr;
}

// Serial 0 is the empty handle and is never searched for. The record pointer is fetched afresh for
// each operation rather than kept in the handle, because the system owns the record and the tween
// may end in between.
TweenRecord* lookup(uint64_t serial) {
    TweenSystem* s = serial ? currentSystem() : nullptr;
    return s ? s->record(serial) : nullptr;
}

// Left alone when already unit length, so the end rotation is bit for bit the one given.
Quat unit(Quat q) {
    return std::fabs(glm::length(q) - 1.0f) > 1e-5f ? glm::normalize(q) : q;
}

// NaN, infinity and negative numbers all become 0, so an infinite duration means done at once, not
// endless.
float seconds(float s) {
    return std::isfinite(s) && s > 0 ? s : 0.0f;
}

// The record belongs to the system once added, and the handle is the caller's only link to it.
// Loops, delay, callback and id keep the record's defaults here and are set afterwards through the
// handle.
TweenHandle start(std::unique_ptr<detail::TweenDriver> driver, float duration, Handle object,
                  Handle component, Ease ease, detail::TweenFamily family = detail::TweenFamily::Other) {
    auto r = std::make_unique<TweenRecord>();
    r->serial = g_nextSerial++;
    r->driver = std::move(driver);
    r->object = object;
    r->component = component;
    r->duration = seconds(duration);
    r->ease = ease;
    r->family = family;
    return TweenSystem::install(World::current()).add(std::move(r));
}

// Wraps an accessor pair for a transform into a value driver. Only the object handle is recorded,
// so these tweens are found by object and not by component.
template <typename V, typename Get, typename Set>
TweenHandle onTransform(Transform& t, Get get, Set set, V to, float duration) {
    // The closures keep a Ref and resolve it on each call, since the object can be destroyed while
    // the tween runs. Returning false tells the driver that the target is gone.
    Ref<SceneObject> ref(t.object());
    detail::Getter<V> g = [ref, get](V& out) {
        SceneObject* o = ref.get();
        if (!o) return false;
        out = get(o->transform);
        return true;
    };
    detail::Setter<V> s = [ref, set](const V& v) {
        SceneObject* o = ref.get();
        if (!o) return false;
        set(o->transform, v);
        return true;
    };
    return start(detail::makeValueDriver<V>(std::move(g), std::move(s), to), duration, t.object().handle(),
                 {}, kDefaultEase);
}

// Same scheme as onTransform, but both the component's handle and its object's are recorded, so a
// cancel or query by either one finds the tween.
template <typename T, typename V, typename Get, typename Set>
TweenHandle onComponent(T& c, Get get, Set set, V to, float duration) {
    Ref<T> ref(c);
    detail::Getter<V> g = [ref, get](V& out) {
        T* p = ref.get();
        if (!p) return false;
        out = get(*p);
        return true;
    };
    detail::Setter<V> s = [ref, set](const V& v) {
        T* p = ref.get();
        if (!p) return false;
        set(*p, v);
        return true;
    };
    return start(detail::makeValueDriver<V>(std::move(g), std::move(s), to), duration, c.object().handle(),
                 c.handle(), kDefaultEase);
}

// For punches and shakes, which start out Linear instead of with kDefaultEase.
TweenHandle transformShape(Transform& t, std::unique_ptr<detail::TweenDriver> d, float duration) {
    return start(std::move(d), duration, t.object().handle(), {}, Ease::Linear);
}

// Differs from transformShape only in the family, which is what cancelPaths selects by.
TweenHandle pathShape(Transform& t, std::unique_ptr<detail::TweenDriver> d, float duration) {
    return start(std::move(d), duration, t.object().handle(), {}, Ease::Linear, detail::TweenFamily::Path);
}

int cancelIn(const std::function<bool(const TweenRecord&)>& pick, bool complete) {
    TweenSystem* s = currentSystem();
    return s ? s->cancelWhere(pick, complete) : 0;
}

bool anyIn(const std::function<bool(const TweenRecord&)>& pick) {
    TweenSystem* s = currentSystem();
    return s && s->anyWhere(pick);
}

} // namespace

// ---------------------------------------------------------------- handle

TweenHandle TweenHandle::ease(Ease e) const {
    // Has no started check, unlike delay and from, so a running tween switches curve at once.
    if (TweenRecord* r = lookup(serial_)) r->ease = e;
    return *this;
}

TweenHandle TweenHandle::delay(float s) const {
    // Ignored after the start, when the delay has already been used up.
    if (TweenRecord* r = lookup(serial_); r && !r->started) r->delayLeft = seconds(s);
    return *this;
}

TweenHandle TweenHandle::ignoreTimeScale(bool on) const {
    if (TweenRecord* r = lookup(serial_)) r->unscaled = on;
    return *this;
}

TweenHandle TweenHandle::loops(int count, LoopType type) const {
    if (TweenRecord* r = lookup(serial_)) {
        // Any negative count becomes -1, meaning endless, and 0 is raised to 1: loops(-5) never
        // ends by itself, loops(0) runs once.
        r->loops = count < 0 ? -1 : std::max(1, count);
        r->loopType = type;
    }
    return *this;
}

TweenHandle TweenHandle::onComplete(std::function<void()> fn) const {
    // Replaces an earlier callback; they do not add up.
    if (TweenRecord* r = lookup(serial_)) r->onComplete = std::move(fn);
    return *this;
}

TweenHandle TweenHandle::setId(int id) const {
    if (TweenRecord* r = lookup(serial_)) {
        // A separate flag marks the id as set because every int, 0 included, is a valid id.
        r->id = id;
        r->hasId = true;
    }
    return *this;
}

TweenHandle TweenHandle::target(SceneObject& object) const {
    if (TweenRecord* r = lookup(serial_)) {
        // Changes only whom the tween is tied to, not what its driver animates. The component is
        // cleared so that a cancel by the former component no longer matches.
        r->object = object.handle();
        r->component = {};
    }
    return *this;
}

TweenHandle TweenHandle::target(Component& component) const {
    if (TweenRecord* r = lookup(serial_)) {
        // Both handles are set, so cancelling by the owning object also reaches this tween.
        r->object = component.object().handle();
        r->component = component.handle();
    }
    return *this;
}

// Common end of the from overloads. A tween that has ended or already started is skipped silently;
// only a type the driver rejects is logged, and the tween then keeps its current start value.
static TweenHandle giveFrom(const TweenHandle& h, const detail::TweenValue& v) {
    TweenRecord* r = lookup(h.serial());
    if (r && !r->started && !r->driver->setFrom(v))
        BL_WARN("tween: from() ignored, its type does not match what the tween animates");
    return h;
}

TweenHandle TweenHandle::from(float v) const {
    return giveFrom(*this, v);
}
TweenHandle TweenHandle::from(Vec3 v) const {
    return giveFrom(*this, v);
}
TweenHandle TweenHandle::from(Color v) const {
    return giveFrom(*this, v);
}
TweenHandle TweenHandle::from(Quat v) const {
    return giveFrom(*this, v);
}

bool TweenHandle::isActive() const {
    return lookup(serial_) != nullptr;
}

bool TweenHandle::cancel(bool complete) const {
    if (!lookup(serial_)) return false;
    // Serials are unique, so the predicate matches one record at most and the count is 0 or 1.
    uint64_t serial = serial_;
    return cancelIn([serial](const TweenRecord& r) { return r.serial == serial; }, complete) > 0;
}

// ---------------------------------------------------------------- kinds

namespace tween {

TweenHandle moveAnchored(RectTransform& rt, Vec3 to, float duration) {
    return onComponent(
        rt, [](RectTransform& r) { return r.anchoredPosition; },
        [](RectTransform& r, Vec3 v) { r.anchoredPosition = v; }, to, duration);
}

// Reads and writes x alone, so an x and a y tween can run on the same element with different
// curves and durations.
TweenHandle moveAnchoredX(RectTransform& rt, float to, float duration) {
    return onComponent(
        rt, [](RectTransform& r) { return r.anchoredPosition.x; },
        [](RectTransform& r, float v) { r.anchoredPosition.x = v; }, to, duration);
}

TweenHandle moveAnchoredY(RectTransform& rt, float to, float duration) {
    return onComponent(
        rt, [](RectTransform& r) { return r.anchoredPosition.y; },
        [](RectTransform& r, float v) { r.anchoredPosition.y = v; }, to, duration);
}

// Goes through localPlace and setLocalPlace instead of the transform's own accessors, so that
// interface elements move by their anchored position.
TweenHandle moveLocal(Transform& t, Vec3 to, float duration) {
    return onTransform(
        t, [](Transform& x) { return detail::localPlace(x); },
        [](Transform& x, Vec3 v) { detail::setLocalPlace(x, v); }, to, duration);
}

TweenHandle moveLocalX(Transform& t, float to, float duration) {
    return onTransform(
        t, [](Transform& x) { return detail::localPlace(x).x; },
        [](Transform& x, float v) {
            // The whole position is read again on each write, so changes made to y and z
            // meanwhile, by another tween for example, are kept.
            Vec3 p = detail::localPlace(x);
            p.x = v;
            detail::setLocalPlace(x, p);
        }, to, duration);
}

TweenHandle moveLocalY(Transform& t, float to, float duration) {
    return onTransform(
        t, [](Transform& x) { return detail::localPlace(x).y; },
        [](Transform& x, float v) {
            // Read again for the same reason as in moveLocalX: x and z may have moved since the
            // last tick.
            Vec3 p = detail::localPlace(x);
            p.y = v;
            detail::setLocalPlace(x, p);
        }, to, duration);
}

TweenHandle moveLocalZ(Transform& t, float to, float duration) {
    return onTransform(
        t, [](Transform& x) { return detail::localPlace(x).z; },
        [](Transform& x, float v) {
            // Read again so that x and y keep their present values.
            Vec3 p = detail::localPlace(x);
            p.z = v;
            detail::setLocalPlace(x, p);
        }, to, duration);
}

// Reads and writes world space, so the end point does not depend on the parent's transform.
TweenHandle move(Transform& t, Vec3 to, float duration) {
    return onTransform(
        t, [](Transform& x) { return x.position(); }, [](Transform& x, Vec3 v) { x.setPosition(v); }, to,
        duration);
}

TweenHandle scale(Transform& t, Vec3 to, float duration) {
    return onTransform(
        t, [](Transform& x) { return x.localScale(); }, [](Transform& x, Vec3 v) { x.setLocalScale(v); }, to,
        duration);
}

// A uniform 2 becomes (2, 2, 2).
TweenHandle scale(Transform& t, float uniform, float duration) {
    return scale(t, Vec3(uniform), duration);
}

// The bl:: prefix is required, because the parameter hides the conversion function of the same
// name.
TweenHandle rotateLocal(Transform& t, Vec3 eulerDegrees, float duration) {
    return rotateLocal(t, bl::eulerDegrees(eulerDegrees), duration);
}

// The end rotation is brought to unit length before the driver sees it; one that is already unit
// length passes through unchanged.
TweenHandle rotateLocal(Transform& t, Quat to, float duration) {
    return onTransform(
        t, [](Transform& x) { return x.localRotation(); },
        [](Transform& x, Quat q) { x.setLocalRotation(q); },
        unit(to), duration);
}

TweenHandle color(Graphic& g, Color to, float duration) {
    return onComponent(
        g, [](Graphic& x) { return x.color; }, [](Graphic& x, Color c) { x.color = c; }, to, duration);
}

// Clamped in the setter, after easing: if OutBack overshoots to 1.1, 1 is written. Only the alpha
// channel is touched, so the tint stays free for other code.
TweenHandle alpha(Graphic& g, float to, float duration) {
    return onComponent(
        g, [](Graphic& x) { return x.color.a; },
        [](Graphic& x, float a) { x.color.a = std::clamp(a, 0.0f, 1.0f); }, to, duration);
}

TweenHandle alpha(CanvasGroup& group, float to, float duration) {
    return onComponent(
        group, [](CanvasGroup& x) { return x.alpha; },
        [](CanvasGroup& x, float a) { x.alpha = std::clamp(a, 0.0f, 1.0f); }, to, duration);
}

// Cancels before creating: the other way round, the predicate would match the new tween too. Both
// component and family are compared, so an ordinary alpha or colour tween on the same graphic goes
// on. The stopped fade does not run its completion callback.
TweenHandle crossFadeAlpha(Graphic& g, float to, float duration) {
    Handle h = g.handle();
    cancelIn(
        [h](const TweenRecord& r) { return r.component == h && r.family == detail::TweenFamily::CrossFade; },
        false);
    // Spelled out instead of calling onComponent, which always passes kDefaultEase and the family
    // Other.
    Ref<Graphic> ref(g);
    detail::Getter<float> get = [ref](float& out) {
        Graphic* p = ref.get();
        if (!p) return false;
        out = p->rendererAlpha;
        return true;
    };
    detail::Setter<float> set = [ref](const float& a) {
        Graphic* p = ref.get();
        if (!p) return false;
        p->rendererAlpha = std::clamp(a, 0.0f, 1.0f);
        return true;
    };
    return start(detail::makeValueDriver<float>(std::move(get), std::move(set), to), duration,
                 g.object().handle(), h, Ease::Linear, detail::TweenFamily::CrossFade);
}

// The clamp matters for curves that leave 0..1, such as the Back and Elastic ones.
TweenHandle fillAmount(Image& image, float to, float duration) {
    return onComponent(
        image, [](Image& x) { return x.fillAmount; },
        [](Image& x, float f) { x.fillAmount = std::clamp(f, 0.0f, 1.0f); }, to, duration);
}

// Starts with no target, so nothing ends it when an object dies. If set captures an object or
// component, tie the tween to it with target(); otherwise only the handle, an id or cancelAll can
// stop it early.
TweenHandle value(float from, float to, float duration, std::function<void(float)> set) {
    return start(detail::makeValueDriver(from, to, std::move(set)), duration, {}, {}, kDefaultEase);
}

// The punch is an offset from the start value, not an end value, so it has a driver of its own
// instead of a getter and setter pair.
TweenHandle punchPosition(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
    return transformShape(
        t,
        detail::makePunchDriver(t.object(), detail::TransformChannel::Position, punch, vibrato, elasticity),
        duration);
}

TweenHandle punchScale(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
    return transformShape(
        t, detail::makePunchDriver(t.object(), detail::TransformChannel::Scale, punch, vibrato, elasticity),
        duration);
}

// The punch is given in Euler degrees; the channel tells the driver how to apply the vector.
TweenHandle punchRotation(Transform& t, Vec3 punchDegrees, float duration, int vibrato, float elasticity) {
    return transformShape(t,
                          detail::makePunchDriver(t.object(), detail::TransformChannel::Rotation,
                                                  punchDegrees, vibrato, elasticity),
                          duration);
}

// Duration comes before strength here, the reverse of the punch functions' order.
TweenHandle shakePosition(Transform& t, float duration, Vec3 strength, int vibrato, float randomness,
                          bool fadeOut) {
    return transformShape(t,
                          detail::makeShakeDriver(t.object(), detail::TransformChannel::Position, strength,
                                                  vibrato, randomness, fadeOut),
                          duration);
}

TweenHandle shakeRotation(Transform& t, float duration, Vec3 strengthDegrees, int vibrato, float randomness,
                          bool fadeOut) {
    return transformShape(t,
                          detail::makeShakeDriver(t.object(), detail::TransformChannel::Rotation,
                                                  strengthDegrees, vibrato, randomness, fadeOut),
                          duration);
}

TweenHandle shakeScale(Transform& t, float duration, Vec3 strength, int vibrato, float randomness,
                       bool fadeOut) {
    return transformShape(t,
                          detail::makeShakeDriver(t.object(), detail::TransformChannel::Scale, strength,
                                                  vibrato, randomness, fadeOut),
                          duration);
}

// The waypoints are moved into the driver, so the caller's vector need not outlive this call.
TweenHandle path(Transform& t, std::vector<Vec3> waypoints, float duration, PathOptions options) {
    return pathShape(t, detail::makePathDriver(t.object(), std::move(waypoints), options), duration);
}

// The wait is the tween's duration, not its delay, so each loop waits again: with 2 seconds and
// loops(3), fn runs at about 2, 4 and 6. Adding delay(1) moves these to about 3, 5 and 7.
TweenHandle delayedCall(float seconds, std::function<void()> fn) {
    return start(detail::makeCallDriver(std::move(fn)), seconds, {}, {}, Ease::Linear);
}

// ---------------------------------------------------------------- management

int cancel(int id, bool complete) {
    // hasId is tested first so that tweens without an id are not matched by whatever their id
    // field holds.
    return cancelIn([id](const TweenRecord& r) { return r.hasId && r.id == id; }, complete);
}

// Component tweens are included because they carry their object's handle as well.
int cancelTarget(SceneObject& object, bool complete) {
    Handle h = object.handle();
    return cancelIn([h](const TweenRecord& r) { return r.object == h; }, complete);
}

int cancelTarget(Transform& t, bool complete) {
    return cancelTarget(t.object(), complete);
}

// Leaves tweens of the object's transform and of its other components running, since those do not
// carry this component's handle.
int cancelTarget(Component& component, bool complete) {
    Handle h = component.handle();
    return cancelIn([h](const TweenRecord& r) { return r.component == h; }, complete);
}

// Punches, shakes and plain moves on the object go on; only the Path family is picked.
int cancelPaths(SceneObject& object, bool complete) {
    Handle h = object.handle();
    return cancelIn(
        [h](const TweenRecord& r) { return r.object == h && r.family == detail::TweenFamily::Path; },
        complete);
}

// Reaches untargeted value tweens and delayed calls too, but only in the current world.
int cancelAll(bool complete) {
    return cancelIn([](const TweenRecord&) { return true; }, complete);
}

// Does not tell how many tweens share the id; several may, and cancel(id) ends them all.
bool isTweening(int id) {
    return anyIn([id](const TweenRecord& r) { return r.hasId && r.id == id; });
}

bool isTweening(SceneObject& object) {
    Handle h = object.handle();
    return anyIn([h](const TweenRecord& r) { return r.object == h; });
}

// Matches by component handle alone, so a tween on the object's transform does not count.
bool isTweening(Component& component) {
    Handle h = component.handle();
    return anyIn([h](const TweenRecord& r) { return r.component == h; });
}

int count() {
    TweenSystem* s = currentSystem();
    return s ? s->count() : 0;
}

} // namespace tween
} // namespace bl
