#pragma once
// The HUD's camera button: steps the follow camera through a few views of the bus
// (close behind, high behind, far back) and round again.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <vector>

#include "level/SmoothFollowVista1.h"
#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class CameraSwitch : public Component {
public:
    Ref<SmoothFollowVista1> follow;
    std::vector<Vec3> views; // x = distance behind, y = height above; the first is the level's start view
    int current = 0;

    void NextView();
    static void reflect(Reflection<CameraSwitch>& r);
};

} // namespace bl
