#pragma once
// Sets the waiting passengers' flags from what the cut-scenes do to them. It sits
// on a parking point next to that point's passenger controllers and watches each
// passenger's path follower:
//   - a follower walking toward the bus: the bus has arrived (isVehicleArrive) until
//     the back door takes the passenger in or the walk ends inside the bus;
//   - a follower walking back out (the drop-off): the passenger steps out, also the
//     one the back door took, and, once on the pavement, stops and turns to face its
//     way off (isvehicleParked), after which its controller puts the group away.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <cstdint>
#include <vector>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class PassengerControllerScript;
class SplineFollower;

class PassengerCue : public Component {
public:
    enum class Stage { Waiting, Boarding, Aboard, Leaving, Arrived };

    void update() override;
    // The stage of the passenger of this object's controller `i` (Waiting if none).
    Stage stage(int i) const;

    static void reflect(Reflection<PassengerCue>&) {}

private:
    struct Watch {
        Ref<PassengerControllerScript> controller;
        const SplineFollower* follower = nullptr; // which walk this stage belongs to
        Stage stage = Stage::Waiting;
        bool walkedOut = false; // the drop-off walk has left the bus
        // The passenger's follower as last looked up, and on what.
        const SceneObject* lookedOn = nullptr;
        uint64_t lookedAt = 0;
        SplineFollower* found = nullptr;
    };
    std::vector<Watch> watches_;
    uint64_t listedAt_ = 0; // the components version the list was made at
};

} // namespace bl
