#pragma once
// Bobs its object up and down (or along any axis the scene names): see AxisLoop.
#include "menus/AxisLoop.h"

namespace bl {

class VerticalMovement : public AxisLoop {
public:
    static void reflect(Reflection<VerticalMovement>& r);
};

} // namespace bl
