#pragma once
// Physics queries for game code: ray casts against the colliders of the current
// world. A ray sees colliders the moment their objects are created (no physics step
// needed) and follows them wherever code or the simulation has moved them.
#include <cstdint>
#include <limits>

#include "platform/core/Math.h"

namespace bl {

class SceneObject;
class BoxCollider;

// Collision layers are the objects' `layer` (0..31); as ray filters they are bits.
inline constexpr uint32_t layerBit(int layer) { return layer >= 0 && layer < 32 ? 1u << layer : 0u; }
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
// What a ray sees unless told otherwise: every layer but 2, where the bus's own body sits.
inline constexpr uint32_t kDefaultRaycastLayers = kAllLayers & ~layerBit(2);
// An "endless" ray is this long.
inline constexpr float kMaxRayDistance = 1e5f;

struct RaycastHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
    float distance = 0;
    SceneObject* object = nullptr;  // the collider's own object (a bus part, not the bus root)
    BoxCollider* collider = nullptr;
};

namespace Physics {
// The closest collider along the ray, from `origin` along `direction` (any length,
// not zero) up to maxDistance, among objects whose layer bit is in layerMask.
// Trigger colliders (the bays) are hit unless hitTriggers is false; a box the ray
// starts inside is not hit. Fills `hit` and returns true on a hit; leaves `hit`
// alone otherwise.
bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit,
             float maxDistance = std::numeric_limits<float>::infinity(),
             uint32_t layerMask = kDefaultRaycastLayers, bool hitTriggers = true);
// A ball of `radius` swept from `origin` along `direction`: the first solid box it
// touches (triggers are never seen; with staticOnly, only boxes without a body, the
// town itself). The boxes count as grown by the radius with square corners, so the
// ball stops a little early beside an edge, never late. `hit.point` is the ball's
// centre where it stops. A box the ball starts inside is not hit.
bool sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                uint32_t layerMask = kDefaultRaycastLayers, bool staticOnly = true);
} // namespace Physics

// Registers "RigidBody" and "BoxCollider" for scene data.
void registerPhysicsTypes();

} // namespace bl
