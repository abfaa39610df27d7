/*
 * Carries calls on a rigid body over to its Bullet body, reached through rec_, which is set while
 * the body is in the simulation. Without a record, velocities are kept in the component, moves go
 * straight to the Transform and forces are dropped. With one, velocity and force calls get the
 * Bullet body through bodyOf and must cope with null, while the velocity getters read the record
 * directly.
 */
#include "platform/physics/RigidBody.h"

#include "platform/physics/PhysicsInternal.h"
#include "platform/reflect/Registry.h"

namespace bl {

namespace {
// Uses find rather than of, so a call such as onDisable never makes a physics world just to talk
// to it; null means there is none.
PhysicsWorld::Impl* physicsOf(const Component& c) {
    PhysicsWorld* p = PhysicsWorld::find(c.world());
    return p ? &p->impl() : nullptr;
}
} // namespace

void RigidBody::onEnable() { PhysicsWorld::of(world()).impl().bodyEnabled(*this); }

void RigidBody::onDisable() {
    if (auto* p = physicsOf(*this)) p->bodyDisabled(*this);
}

void RigidBody::setConstraints(RigidbodyConstraints c) {
    constraints = c;
    if (!rec_) return;
    // rec_ is tested again because the check above was made before bodyOf ran.
    if (auto* p = physicsOf(*this))
        if (p->bodyOf(*this) && rec_) p->applyConstraints(*rec_);
}

void RigidBody::setKinematic(bool kinematic) { isKinematic = kinematic; }

Vec3 RigidBody::velocity() const {
    if (rec_ && rec_->body) return toVec3(rec_->body->getLinearVelocity());
    return velocity_;
}

Vec3 RigidBody::angularVelocity() const {
    if (rec_ && rec_->body) return toVec3(rec_->body->getAngularVelocity());
    return angularVelocity_;
}

void RigidBody::setVelocity(Vec3 v) {
    auto* p = rec_ ? physicsOf(*this) : nullptr;
    btRigidBody* b = p ? p->bodyOf(*this) : nullptr;
    if (!b) {
        velocity_ = v;
        return;
    }
    if (isKinematic) return;
    // The factor scales each axis: with (1, 0, 1), a velocity of (3, 4, 5) becomes (3, 0, 5).
    // Setting a velocity does not wake a sleeping Bullet body, hence activate.
    b->setLinearVelocity(toBt(v) * b->getLinearFactor());
    b->activate(true);
}

void RigidBody::setAngularVelocity(Vec3 w) {
    auto* p = rec_ ? physicsOf(*this) : nullptr;
    btRigidBody* b = p ? p->bodyOf(*this) : nullptr;
    if (!b) {
        angularVelocity_ = w;
        return;
    }
    if (isKinematic) return;
    b->setAngularVelocity(toBt(w) * b->getAngularFactor());
    b->activate(true);
}

void RigidBody::addForce(Vec3 force, ForceMode mode) {
    auto* p = rec_ ? physicsOf(*this) : nullptr;
    btRigidBody* b = p ? p->bodyOf(*this) : nullptr;
    if (!b || isKinematic || b->getInvMass() == 0) return;
    btScalar m = b->getMass();
    btVector3 f = toBt(force);
    switch (mode) {
    case ForceMode::Force: b->applyCentralForce(f); break;
    // Bullet divides by mass, so multiplying first cancels it: 3 m/s² on 2 kg becomes 6 N, which
    // gives 3 m/s² again.
    case ForceMode::Acceleration: b->applyCentralForce(f * m); break;
    case ForceMode::Impulse: b->applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: b->applyCentralImpulse(f * m); break;
    }
    b->activate(true);
}

void RigidBody::movePosition(Vec3 p) {
    if (!rec_) {
        transform().setPosition(p);
        return;
    }
    // Only queued: a later call before the step replaces the target, and rotation has its own
    // flag.
    rec_->movePos = true;
    rec_->targetPos = p;
}

void RigidBody::moveRotation(Quat r) {
    if (!rec_) {
        transform().setRotation(r);
        return;
    }
    rec_->moveRot = true;
    rec_->targetRot = r;
}

void RigidBody::wakeUp() {
    auto* p = rec_ ? physicsOf(*this) : nullptr;
    if (btRigidBody* b = p ? p->bodyOf(*this) : nullptr) b->activate(true);
}

bool RigidBody::isSleeping() const {
    return rec_ && rec_->body && rec_->body->getActivationState() == ISLAND_SLEEPING;
}

Vec3 RigidBody::worldCenterOfMass() const {
    if (rec_ && rec_->body && rec_->inWorld) return toVec3(rec_->body->getCenterOfMassPosition());
    // Scale, then rotate, then translate: centre (0, 1, 0), scale 2, no rotation, position (5, 0,
    // 0) gives (5, 2, 0).
    return transform().position() + transform().rotation() * (centerOfMass * transform().lossyScale());
}

void RigidBody::reflect(Reflection<RigidBody>& r) {
    r.field("mass", &RigidBody::mass);
    r.field("isKinematic", &RigidBody::isKinematic);
    r.field("useGravity", &RigidBody::useGravity);
    r.field("drag", &RigidBody::drag);
    r.field("angularDrag", &RigidBody::angularDrag);
    r.field("centerOfMass", &RigidBody::centerOfMass);
    r.field("constraints", &RigidBody::constraints);
    r.method("WakeUp", &RigidBody::wakeUp);
}

void registerPhysicsTypes() {
    auto& r = Registry::get();
    r.add<RigidBody>("RigidBody");
    r.add<BoxCollider>("BoxCollider");
}

} // namespace bl
