#include "platform/physics/BoxCollider.h"

#include "platform/physics/PhysicsInternal.h"

namespace bl {

void BoxCollider::onEnable() { PhysicsWorld::of(world()).impl().colliderEnabled(*this); }

void BoxCollider::onDisable() {
    if (PhysicsWorld* p = PhysicsWorld::find(world())) p->impl().colliderDisabled(*this);
}

// A change to the box is told to the physics as a move of its object would be.
void BoxCollider::setCenter(Vec3 c) {
    if (c != center_) transform().markMoved();
    center_ = c;
}

void BoxCollider::setSize(Vec3 s) {
    if (s != size_) transform().markMoved();
    size_ = s;
}

void BoxCollider::setTrigger(bool trigger) {
    if (trigger != isTrigger_) transform().markMoved();
    isTrigger_ = trigger;
}

void BoxCollider::reflect(Reflection<BoxCollider>& r) {
    r.field("center", &BoxCollider::center_);
    r.field("size", &BoxCollider::size_);
    r.field("isTrigger", &BoxCollider::isTrigger_);
}

} // namespace bl
