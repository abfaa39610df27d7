#pragma once
// A slow pulse of a HUD text's scale, used when a clock runs low. The first time
// the component is enabled it starts pulsing, and keeps on until its current tween
// is cancelled by id; disabling it later does not stop the pulse, and enabling it
// again does not start a second one.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class bubbleEffect : public Component {
public:
    static inline Ref<bubbleEffect> instance; // the pulse created last
    int id = 0;                               // tween that runs now

    static constexpr float kShrink = 0.92f;
    static constexpr float kGrow = 1.0869565f;
    static constexpr float kPhaseSeconds = 0.6f;

    void start() override;
    void bubbleEffect1();
    void bubbleEffect2();

    static void reflect(Reflection<bubbleEffect>& r);

private:
    void phase(float factor, bool shrinkNext);
};

} // namespace bl
