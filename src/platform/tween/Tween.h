#pragma once
// Tweens: a value animated from where it is when the tween starts (or from an
// explicit start) to an end value over a duration, along an easing curve. They run
// in the world's tween pass, after routines and delayed calls and before the late
// ticks, in scaled game time unless told to ignore the time scale.
//
//   tween::moveAnchored(*panel, {0, 0, 0}, 0.4f).ease(Ease::OutBack).ignoreTimeScale();
//   tween::alpha(*fader, 0.0f, 1.0f).delay(0.5f).onComplete([this] { loadNext(); });
//
// A tween made during the tween pass (from a callback) starts on the next pass; a
// tween made anywhere else starts on the next pass too, and that pass already
// advances it by the frame's delta. A tween whose target object or component is
// destroyed ends quietly, without its completion callback.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/tween/Ease.h"

namespace bl {

class CanvasGroup;
class Component;
class Graphic;
class Image;
class RectTransform;
class SceneObject;
class Transform;

// Curve of tweens that do not set one (punch, shake and path tweens use Linear).
inline constexpr Ease kDefaultEase = Ease::OutQuad;

enum class LoopType {
    Restart,     // every loop runs from the start value again
    PingPong,    // every second loop plays backwards, back to the start value
    Incremental, // every loop carries on from the last one's end by the same change
};

enum class PathType { Linear, CatmullRom };

struct PathOptions {
    // CatmullRom: a smooth curve through every waypoint.
    PathType type = PathType::Linear;
    // Turn the object's forward (+Z) towards the direction of travel.
    bool orientToPath = false;
    // Waypoints are in the parent's space (local position) instead of world space.
    bool local = false;
};

// One tween. Copies refer to the same tween; the setters do nothing once it has
// ended. Setters are meant for right after creation: delay and from only act
// before the tween has started.
class TweenHandle {
public:
    TweenHandle() = default;

    // Easing curve.
    TweenHandle ease(Ease e) const;
    // Seconds (>= 0) before the start value is read and the first loop begins.
    TweenHandle delay(float seconds) const;
    // Advance by real seconds, so the tween runs while the game is paused by the time scale.
    TweenHandle ignoreTimeScale(bool on = true) const;
    // Number of loops (>= 1), or -1 to loop until cancelled (no completion callback then).
    TweenHandle loops(int count, LoopType type = LoopType::Restart) const;
    // Runs once on the game thread in the tween pass, after the final value is set.
    TweenHandle onComplete(std::function<void()> fn) const;
    // Any int; tween::cancel(id) and tween::isTweening(id) find tweens by it.
    TweenHandle setId(int id) const;
    // Ties the tween to an object or component (value tweens, delayed calls): it is
    // cancelled with the target and ends quietly when the target is destroyed.
    TweenHandle target(SceneObject& object) const;
    TweenHandle target(Component& component) const;
    // Explicit start value instead of the current one; the type must match the
    // tween's value (rotations take a Quat or Euler degrees as Vec3).
    TweenHandle from(float v) const;
    TweenHandle from(Vec3 v) const;
    TweenHandle from(Color v) const;
    TweenHandle from(Quat v) const;

    // Not yet finished, cancelled or killed by its target's destruction.
    bool isActive() const;
    // Stops the tween where it is; with complete, sets its final value and runs the
    // completion callback first. False when it had already ended.
    bool cancel(bool complete = false) const;
    // Process-wide unique number of the tween; 0 for an empty handle.
    uint64_t serial() const { return serial_; }

private:
    friend class TweenSystem;
    explicit TweenHandle(uint64_t serial) : serial_(serial) {}
    uint64_t serial_ = 0;
};

namespace tween {

// Durations are seconds (0 = done on the first tick; negative counts as 0).

// RectTransform::anchoredPosition to `to` (canvas units).
TweenHandle moveAnchored(RectTransform& rt, Vec3 to, float duration);
TweenHandle moveAnchoredX(RectTransform& rt, float to, float duration);
TweenHandle moveAnchoredY(RectTransform& rt, float to, float duration);
// Local position (parent's space). On an interface element (an object with a
// RectTransform) the local position is its anchored position, which its layout
// reads: so are the local path tweens' waypoints and the position punches and shakes.
TweenHandle moveLocal(Transform& t, Vec3 to, float duration);
TweenHandle moveLocalX(Transform& t, float to, float duration);
TweenHandle moveLocalY(Transform& t, float to, float duration);
TweenHandle moveLocalZ(Transform& t, float to, float duration);
// World position.
TweenHandle move(Transform& t, Vec3 to, float duration);
// Local scale.
TweenHandle scale(Transform& t, Vec3 to, float duration);
TweenHandle scale(Transform& t, float uniform, float duration);
// Local rotation along the shortest arc; Euler angles in degrees as scenes write them.
TweenHandle rotateLocal(Transform& t, Vec3 eulerDegrees, float duration);
TweenHandle rotateLocal(Transform& t, Quat to, float duration);
// Graphic::color, all four channels.
TweenHandle color(Graphic& g, Color to, float duration);
// Alpha 0..1 (kept in range even by overshooting curves).
TweenHandle alpha(Graphic& g, float to, float duration);
TweenHandle alpha(CanvasGroup& group, float to, float duration);
// Graphic::rendererAlpha 0..1, linear unless eased otherwise; a new cross-fade of
// the same graphic stops the one running, so fading in and out never fight.
TweenHandle crossFadeAlpha(Graphic& g, float to, float duration);
// Image::fillAmount 0..1 (kept in range).
TweenHandle fillAmount(Image& image, float to, float duration);
// Any float, handed to `set` each tick (and exactly `to` at the end).
TweenHandle value(float from, float to, float duration, std::function<void(float)> set);

// Punches knock the value by `punch` and let it spring back to where it started:
// `vibrato` oscillations (>= 1) that fade out over the duration; elasticity 0..1 is
// how far each swing goes past the start (0: never). Rotation punches are Euler
// degrees. They end exactly at the start value.
TweenHandle punchPosition(Transform& t, Vec3 punch, float duration, int vibrato = kPunchVibrato,
                          float elasticity = kPunchElasticity);
TweenHandle punchScale(Transform& t, Vec3 punch, float duration, int vibrato = kPunchVibrato,
                       float elasticity = kPunchElasticity);
TweenHandle punchRotation(Transform& t, Vec3 punchDegrees, float duration, int vibrato = kPunchVibrato,
                          float elasticity = kPunchElasticity);

// Shakes jolt the value to `vibrato` (>= 1) random offsets of up to `strength` per
// axis (local units, degrees for rotation, scale units) and back to the start.
// Each jolt heads roughly opposite the last, off by up to `randomness` degrees
// (0..180). With fadeOut the jolts shrink towards the end. Draws come from
// bl::Random when the shake starts, so a run repeats for a seed.
TweenHandle shakePosition(Transform& t, float duration, Vec3 strength, int vibrato = 10,
                          float randomness = 90, bool fadeOut = true);
TweenHandle shakeRotation(Transform& t, float duration, Vec3 strengthDegrees, int vibrato = 10,
                          float randomness = 90, bool fadeOut = true);
TweenHandle shakeScale(Transform& t, float duration, Vec3 strength, int vibrato = 10, float randomness = 90,
                       bool fadeOut = true);

// Moves the object from where it is through each waypoint in turn, at an even
// speed over the whole path, and ends exactly on the last one.
TweenHandle path(Transform& t, std::vector<Vec3> waypoints, float duration, PathOptions options = {});

// Calls `fn` after `seconds` of game time (or real time with ignoreTimeScale). Each
// loop calls it once more, so loops(-1) repeats it until cancelled.
TweenHandle delayedCall(float seconds, std::function<void()> fn);

// Cancelling stops tweens where they are without their completion callbacks; with
// complete, each is first set to its final value and its callback runs. All return
// how many tweens they ended.
int cancel(int id, bool complete = false);
// Every tween animating the object, its transform or any of its components.
int cancelTarget(SceneObject& object, bool complete = false);
int cancelTarget(Transform& t, bool complete = false);
int cancelTarget(Component& component, bool complete = false);
// Only the path tweens moving the object.
int cancelPaths(SceneObject& object, bool complete = false);
int cancelAll(bool complete = false);

// A tween with this id is running or waiting out its delay.
bool isTweening(int id);
bool isTweening(SceneObject& object);
bool isTweening(Component& component);
// Tweens of the current world that have not ended (0 without a world).
int count();

} // namespace tween
} // namespace bl
