#pragma once
// A rigid body: its object (and the box colliders on it and its children) moves
// under gravity, forces and contacts, or, when kinematic, only where code puts it.
//
// Scene data: "mass" (kg), "isKinematic", "useGravity", "drag" and "angularDrag"
// (per second: 1 takes away about 1/50 of the speed each physics tick),
// "centerOfMass" (in the object's local space; it is not derived from the
// colliders), "constraints" (the RigidbodyConstraints bits as a number).
//
// The public fields may be changed at any time; the change takes effect at the next
// physics tick (or the next ray cast). Velocities are in world space, angular
// velocity in radians per second.
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

namespace detail {
struct BodyRec;
}

// World axes a body may not move along or turn about.
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint32_t(a) | uint32_t(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(uint32_t(a) & uint32_t(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return RigidbodyConstraints(~uint32_t(a) & uint32_t(RigidbodyConstraints::FreezeAll));
}
// True when every bit of `what` is set in `c`.
constexpr bool hasAll(RigidbodyConstraints c, RigidbodyConstraints what) { return (c & what) == what; }

enum class ForceMode {
    Force,          // N, over the next physics step
    Impulse,        // N·s, at once
    VelocityChange, // m/s, at once, whatever the mass
    Acceleration,   // m/s², over the next physics step, whatever the mass
};

class RigidBody : public Component {
public:
    float mass = 1;
    bool isKinematic = false;
    bool useGravity = true;
    float drag = 0;
    float angularDrag = 0.05f;
    Vec3 centerOfMass{0, 0, 0};
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    // Frozen axes stop at once (their velocity is zeroed) and stay exactly where they are.
    void setConstraints(RigidbodyConstraints c);
    void setKinematic(bool kinematic);

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);

    // Where the body goes in the next physics step. A kinematic body moves there
    // smoothly (pushing what it meets); a dynamic one is placed there, at rest.
    void movePosition(Vec3 worldPosition);
    void moveRotation(Quat worldRotation);

    void wakeUp();
    bool isSleeping() const;
    // World position of the centre of mass.
    Vec3 worldCenterOfMass() const;

    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflection<RigidBody>& r);

private:
    friend struct PhysicsWorldAccess;
    detail::BodyRec* rec_ = nullptr; // set while the body is in the simulation
    Vec3 velocity_{0, 0, 0};         // kept while it is not
    Vec3 angularVelocity_{0, 0, 0};
};

} // namespace bl
