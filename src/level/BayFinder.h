#pragma once
// The HUD's pick-and-drop sign: tells the driver which bay comes next (pick-up or
// drop-off) and how far and which way it lies from the bus, e.g. "PICK-UP 120 m ahead".
#include <string>

#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/ui/Graphic.h"

namespace bl {

class BayFinder : public Component {
public:
    Ref<Text> label;

    void update() override;

    // Which way `to` lies for someone at `from` facing `forward`, in words.
    static const char* direction(Vec3 from, Vec3 forward, Vec3 to);
    static void reflect(Reflection<BayFinder>& r);
};

} // namespace bl
