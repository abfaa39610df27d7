#pragma once
// Moves its object along a SplinePath at a constant speed (the passengers walking
// to and from the bus). Each physics tick it goes speed × the fixed step further and
// puts the object there, facing the way it walks.
//
//   - spline: the path; a follower without one does nothing. setPath() starts it
//     again from the beginning.
//   - endBehavior: at the end of an open path it stops there (finished() turns true)
//     or walks back, and forth again (PingPong). A closed path just goes round. A
//     follower that has stopped at an end and is then switched to PingPong turns
//     round and walks back.
//   - rotateYOnly: only the heading (the turn about the vertical axis) follows the
//     path; the object stays upright on slopes. Otherwise it pitches with the path.
//   - useRigidBody: an object with an active RigidBody is moved through it
//     (movePosition/moveRotation, so a kinematic passenger pushes what it meets);
//     otherwise, or when this is off, its Transform is set directly.
// Destroying the follower stops the object where it is.
//
// Scene data: "spline", "speed", "endBehavior" (0 Stop, 1 PingPong), "rotateYOnly",
// "useRigidBody", "distance".
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/spline/SplinePath.h"

namespace bl {

class RigidBody;

class SplineFollower : public Component {
public:
    enum class EndBehavior { Stop = 0, PingPong = 1 };

    Ref<SplinePath> spline;
    float speed = 1.4f; // m/s, a walking pace
    EndBehavior endBehavior = EndBehavior::Stop;
    bool rotateYOnly = true;
    bool useRigidBody = true;
    float distance = 0; // along the path, m

    void setPath(SplinePath* path);
    bool finished() const { return finished_; }
    // +1 walking toward the end, -1 walking back.
    int direction() const { return direction_; }

    void fixedUpdate() override;

    static void reflect(Reflection<SplineFollower>& r);

private:
    void place(const SplinePath& path);
    RigidBody* body();
    int direction_ = 1;
    bool finished_ = false;
    // The object's first RigidBody, as of its components' version.
    RigidBody* body_ = nullptr;
    uint64_t bodyVersion_ = 0;
};

} // namespace bl
