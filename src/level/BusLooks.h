#pragma once
// The moving parts of a bus's body, on the bus's root object beside its
// BusController (or on a display model without one):
//   - wheels: the wheel objects in the controller's order (front left, front right,
//     rear left, rear right, ...). Each rolls with the bus's speed over the road and
//     the front pair turns with the steering. Without a controller they stand still.
//   - gate: the door object whose Animator the cut-scenes drive ("DoorOpen");
//     doorLeaves: the leaves on it, each swinging about its own origin (its hinge)
//     by doorAngle degrees, alternating the direction leaf by leaf, while the door
//     is open, and back when it closes, doorSpeed degrees a second.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <vector>

#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class BusController;

class BusLooks : public Component {
public:
    std::vector<Ref<SceneObject>> wheels;
    float wheelRadius = 0.5f;
    Ref<SceneObject> gate;
    std::vector<Ref<SceneObject>> doorLeaves;
    float doorAngle = 80;
    float doorSpeed = 200;

    void start() override;
    void lateUpdate() override;

    // Where the parts are now: degrees the wheels have rolled (0..360), of steering,
    // and of the door's opening (0 closed .. doorAngle open).
    float rollDegrees() const { return roll_; }
    float steerDegrees() const { return steer_; }
    float doorDegrees() const { return door_; }

    static void reflect(Reflection<BusLooks>& r);

private:
    BusController* controller_ = nullptr;
    std::vector<Quat> leafRest_;
    float roll_ = 0, steer_ = 0, door_ = 0;
};

} // namespace bl
