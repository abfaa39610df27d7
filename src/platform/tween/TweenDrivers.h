#pragma once
// The kinds of tween: a plain value between two ends, and the punch, shake, path
// and delayed-call shapes built on top of the same loop.
#include <functional>
#include <memory>
#include <vector>

#include "platform/scene/SceneObject.h"
#include "platform/tween/TweenSystem.h"

namespace bl::detail {

// Reads and writes one value of the target; false once the target is gone.
template <typename V> using Getter = std::function<bool(V&)>;
template <typename V> using Setter = std::function<bool(const V&)>;

// A value of type float, Vec3, Color or Quat from start to end. Without a getter
// it needs an explicit start value.
template <typename V> std::unique_ptr<TweenDriver> makeValueDriver(Getter<V> get, Setter<V> set, V to);
extern template std::unique_ptr<TweenDriver> makeValueDriver<float>(Getter<float>, Setter<float>, float);
extern template std::unique_ptr<TweenDriver> makeValueDriver<Vec3>(Getter<Vec3>, Setter<Vec3>, Vec3);
extern template std::unique_ptr<TweenDriver> makeValueDriver<Color>(Getter<Color>, Setter<Color>, Color);
extern template std::unique_ptr<TweenDriver> makeValueDriver<Quat>(Getter<Quat>, Setter<Quat>, Quat);
std::unique_ptr<TweenDriver> makeValueDriver(float from, float to, std::function<void(float)> set);

enum class TransformChannel { Position, Rotation, Scale };

// Where an object's local position lives for a tween: an interface element's is the
// anchored position its layout reads (its Transform's is never drawn from); any
// other object's is its Transform's local position.
Vec3 localPlace(Transform& t);
void setLocalPlace(Transform& t, Vec3 p);

std::unique_ptr<TweenDriver> makePunchDriver(Ref<SceneObject> obj, TransformChannel channel, Vec3 punch,
                                             int vibrato, float elasticity);
std::unique_ptr<TweenDriver> makeShakeDriver(Ref<SceneObject> obj, TransformChannel channel, Vec3 strength,
                                             int vibrato, float randomness, bool fadeOut);
std::unique_ptr<TweenDriver> makePathDriver(Ref<SceneObject> obj, std::vector<Vec3> waypoints,
                                            PathOptions options);
std::unique_ptr<TweenDriver> makeCallDriver(std::function<void()> fn);

} // namespace bl::detail
