#pragma once
// The showroom's turntable: turns its object about the vertical axis at `speed`
// degrees a second for as long as it is active, in real time, so it keeps turning
// in a menu that has stopped the clock.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class Turntable : public Component {
public:
    float speed = 12; // degrees a second; negative turns the other way

    void update() override;

    static void reflect(Reflection<Turntable>& r);
};

} // namespace bl
