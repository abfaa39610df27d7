#pragma once
// The cut-scene parts a bus carries: its three boarding paths, its side camera and
// its door. The water and pedestrian handlers live here too.
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class BusCameraConfig : public Component {
public:
    static inline Ref<BusCameraConfig> instance;

    Ref<SceneObject> splinesHolder; // children 0, 1, 2: the boarding path of passenger 0, 1, 2
    Ref<SceneObject> sideCamera;    // the cut-scene camera
    Ref<SceneObject> gate;          // the door, with an animator ("DoorOpen", "DoorClose")

    void awake() override;
    static void reflect(Reflection<BusCameraConfig>& r);
};

} // namespace bl
