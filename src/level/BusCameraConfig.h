#pragma once
// The cut-scene parts a bus carries: its three boarding paths, its side camera and
// its door. The water and pedestrian handlers live here too: running into water or
// into a pedestrian fails the level after three seconds of real time, the world
// running in slow motion meanwhile.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <string>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class BusCameraConfig : public Component {
public:
    static inline Ref<BusCameraConfig> instance;

    // Slow motion while the failed panel shows, and how long it shows (real seconds).
    static constexpr float kSlowMotion = 0.15f;
    static constexpr float kFailDelay = 3.0f;
    // A bus this far below the road (metres) has fallen off the world.
    static constexpr float kFallenBelow = -5.0f;

    Ref<SceneObject> splinesHolder; // children 0, 1, 2: the boarding path of passenger 0, 1, 2
    Ref<SceneObject> sideCamera;    // the cut-scene camera
    Ref<SceneObject> gate;          // the door, with an animator ("DoorOpen", "DoorClose")
    std::string fallText = "Your bus fell off the road."; // the failed panel's text after a fall

    void awake() override;
    void onCollisionEnter(SceneObject& other) override;
    void onTriggerEnter(SceneObject& other) override;
    void fixedUpdate() override;

    // The delayed step of both hazards: panel out, normal speed, crash flag.
    void GameFailedWithPassengerKilled();

    static void reflect(Reflection<BusCameraConfig>& r);

private:
    bool fallen_ = false;
    void fail(const char* message);
};

} // namespace bl
