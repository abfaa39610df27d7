#include "platform/physics/BoxCollider.h"

#include "platform/physics/PhysicsInternal.h"

namespace bl {

void BoxCollider::onEnable() { PhysicsWorld::of(world()).impl().colliderEnabled(*this); }

void BoxCollider::onDisable() {
    if (PhysicsWorld* p = PhysicsWorld::find(world())) p->impl().colliderDisabled(*this);
}

void BoxCollider::reflect(Reflection<BoxCollider>& r) {
    r.field("center", &BoxCollider::center);
    r.field("size", &BoxCollider::size);
    r.field("isTrigger", &BoxCollider::isTrigger);
}

} // namespace bl
