#pragma once
// Turns its object about the vertical axis to `value` degrees over one second each
// time it is activated. The turn runs in real time, so it also plays in a menu that
// has stopped the clock. It has the fields of the bobbing effects so that the
// scenes can swap one for the other; only `value` is used.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <string>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/tween/Ease.h"
#include "platform/tween/EaseField.h"
#include "platform/tween/Tween.h"

namespace bl {

class HorizontalRotation : public Component {
public:
    std::string axis = "y";
    float value = 0; // degrees about the vertical axis
    float time = 1;
    float delay = 0;
    Ease easeType = Ease::Linear;

    static constexpr float kTurnSeconds = 1.0f;

    void onEnable() override;

    static void reflect(Reflection<HorizontalRotation>& r);

private:
    TweenHandle turn_;
};

} // namespace bl
