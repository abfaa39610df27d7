#pragma once
// Slides its object from side to side along one local axis: see AxisLoop.
#include "menus/AxisLoop.h"

namespace bl {

class HorizontalMovement : public AxisLoop {
public:
    static void reflect(Reflection<HorizontalMovement>& r);
};

} // namespace bl
