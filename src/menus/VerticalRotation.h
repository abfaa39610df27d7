#pragma once
// Swings its object along one local axis, like a sign on a spring: see AxisLoop.
#include "menus/AxisLoop.h"

namespace bl {

class VerticalRotation : public AxisLoop {
public:
    static void reflect(Reflection<VerticalRotation>& r);
};

} // namespace bl
