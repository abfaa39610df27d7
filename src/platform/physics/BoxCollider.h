#pragma once
// A box that collides or, as a trigger, only reports what enters it.
//
// Scene data: "center" and "size" in the object's local space (the size is scaled
// by the object's lossy scale), "isTrigger", and the component's "enabled".
//
// Without a RigidBody on its object or a parent the box is static: it stays where
// its Transform is (if code moves it, the simulation follows at the next tick). With
// one, a solid box becomes part of that body (a bus with several boxes is one body),
// and a trigger box rides along with it. Contacts and rays name the box's own object.
// A disabled box, or one on an inactive object, is out of the simulation until it
// is enabled or activated again.
#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

namespace detail {
struct ColliderRec;
}

class BoxCollider : public Component {
public:
    const Vec3& center() const { return center_; }
    const Vec3& size() const { return size_; }
    bool isTrigger() const { return isTrigger_; }
    // The simulation follows at the next tick or query.
    void setCenter(Vec3 c);
    void setSize(Vec3 s);
    void setTrigger(bool trigger);

    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflection<BoxCollider>& r);

private:
    friend struct PhysicsWorldAccess;
    detail::ColliderRec* rec_ = nullptr; // set while the box is in the simulation
    Vec3 center_{0, 0, 0};
    Vec3 size_{1, 1, 1};
    bool isTrigger_ = false;
};

} // namespace bl
