#pragma once
// A quick pulse of a button: while the object is active its scale breathes in to
// 98 % and back out in 0.2 s steps, in real time so it pulses in a paused menu too.
// Each activation starts from scale 1; deactivation stops the pulse.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <cstdint>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class BubbleFast : public Component {
public:
    int32_t id1 = 0, id2 = 0; // the shrinking and the growing tween

    static constexpr float kShrink = 0.98f;
    static constexpr float kGrow = 1.0204f; // about 1 / 0.98
    static constexpr float kStepSeconds = 0.2f;

    void onEnable() override;
    void onDisable() override;
    void bubbleEffect1();
    void bubbleEffect2();

    static void reflect(Reflection<BubbleFast>& r);
};

} // namespace bl
