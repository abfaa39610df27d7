#pragma once
// A camera on a scene object. The renderer draws through every enabled camera on an
// active object, lowest depth first; the game switches cameras by enabling and
// disabling them (the main chase camera and a bus's side camera in cut-scenes).
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class Camera : public Component {
public:
    float fieldOfView = 60; // vertical, degrees
    float nearClip = 0.3f;  // metres
    float farClip = 1000;   // metres
    int depth = 0;          // draw order; higher draws later, on top
    // Views narrower than this shape (width over height) see as far to the sides as
    // a view of this shape does, their vertical angle widened to match: a showroom
    // keeps its subject in frame in a tall window. 0 (the default): fieldOfView
    // holds at every shape.
    float minAspect = 0;
    static void reflect(Reflection<Camera>& r);
};

void registerCameraTypes();

} // namespace bl
