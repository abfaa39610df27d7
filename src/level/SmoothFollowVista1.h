#pragma once
// Keeps the main camera behind the player's bus: follows its heading and height
// with damping, at a fixed distance behind, always looking at it. Runs on the late
// tick, after the bus has moved.
//
// Two things bend that rule, both so the player sees what matters:
//   - a wall (any solid box of the town) between the bus and the camera pulls the
//     camera in front of it, so the view is never from inside a building;
//   - as the bus slows near the bay it is heading for, the camera rises and pulls
//     back and looks a little ahead, so the bay is not hidden behind the bus.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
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

    // Walls: the camera is a ball of this radius (m), kept clear of the town's
    // boxes along the line from a point this high above the bus (m).
    float clearance = 0.4f;
    float pivotHeight = 2.0f;
    // Boxes narrower than this (m) both ways on the ground (posts, trunks, bins) do
    // not pull the camera in.
    float seeThrough = 1.5f;
    // The bay view: within bayRange metres of the active bay and below bayFullSpeed
    // km/h it is fully on (fading out by bayNoSpeed km/h and by bayRange from the
    // closest bayNear metres); it adds bayRise metres of height and bayPullBack of
    // distance, and looks bayLookAhead of the way from the bus to the bay.
    float bayRange = 32;
    float bayNear = 16;
    float bayFullSpeed = 8;
    float bayNoSpeed = 25;
    float bayRise = 9;
    float bayPullBack = 5;
    float bayLookAhead = 0.4f;
    float bayDamping = 1.5f; // per second

    void start() override;
    void lateUpdate() override;

    // Angle interpolation the short way across 0/360, in degrees.
    static float lerpAngle(float from, float to, float t);
    // How much of the bay view a bus `metres` from its bay at `kmh` wants (0..1).
    float bayWanted(float metres, float kmh) const;
    // 0..1: how far the bay view is on right now.
    float bayBlend() const { return bayBlend_; }

    static void reflect(Reflection<SmoothFollowVista1>& r);

private:
    bool started_ = false;
    float dampedHeight_ = 0; // the height the damping follows, before any wall pulled the camera in
    float heading_ = 0;      // the heading the damping follows, before the bay view turned the camera
    float bayBlend_ = 0;
};

} // namespace bl
