#pragma once
// A showroom camera that glides between showcase points: the children of `parent`,
// in order. Every frame it closes part of the gap to the current point, a bigger
// part as the glide goes on, so it speeds up towards the point and settles on it
// exactly time2reach seconds after the glide began. The next and previous buttons
// start a new glide and stop at the first and the last point.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <cstdint>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class CamLerp : public Component {
public:
    Ref<SceneObject> parent; // holds the showcase points
    float t = 0;             // progress of the current glide, 0..1 and on

    void start() override;
    void update() override;

    // Buttons.
    void OnNext();
    void OnPrevious();

    int32_t currentPoint() const { return num; }
    float glideSeconds() const { return time2reach; }

    static void reflect(Reflection<CamLerp>& r);

private:
    int lastPoint() const;

    float time2reach = 5;
    int32_t num = 0;
};

} // namespace bl
