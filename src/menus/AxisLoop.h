#pragma once
// Base of the effects that bob an object back and forth for as long as it lives:
// once, before its first frame, one tween moves the local coordinate named by
// `axis` (x, y or z) to `value` and back, each leg `time` seconds along `easeType`,
// starting after `delay` seconds. On a widget the coordinate is its anchored
// position inside the parent's rectangle. VerticalMovement, VerticalRotation and
// HorizontalMovement are this same effect under the names the scenes use.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <string>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/tween/Ease.h"
#include "platform/tween/EaseField.h"

namespace bl {

class AxisLoop : public Component {
public:
    std::string axis = "y";
    float value = 0;
    float time = 1;
    float delay = 0;
    Ease easeType = Ease::Linear;

    void start() override;

protected:
    template <typename T> static void reflectLoop(Reflection<T>& r) {
        r.field("axis", static_cast<std::string T::*>(&T::axis));
        r.field("value", static_cast<float T::*>(&T::value));
        r.field("time", static_cast<float T::*>(&T::time));
        r.field("delay", static_cast<float T::*>(&T::delay));
        r.field("easeType", static_cast<Ease T::*>(&T::easeType));
    }
};

} // namespace bl
