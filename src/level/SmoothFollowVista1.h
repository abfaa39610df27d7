#pragma once
// Keeps the main camera behind the player's bus: follows its heading and height
// with damping, at a fixed distance behind, always looking at it. Runs on the late
// tick, after the bus has moved.
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class SmoothFollowVista1 : public Component {
public:
    Transform* target = nullptr; // refreshed from tempObj every late tick
    float distance = 6;          // metres behind the target
    float height = 1.5f;         // metres above the target
    float heightDamping = 2;     // per second
    float rotationDamping = 3;   // per second
    Ref<SceneObject> tempObj;    // the object tagged "Player"

    void start() override;
    void lateUpdate() override;

    // Angle interpolation the short way across 0/360, in degrees.
    static float lerpAngle(float from, float to, float t);

    static void reflect(Reflection<SmoothFollowVista1>& r);
};

} // namespace bl
