#pragma once
// The HUD's pick-and-drop sign: tells the driver which bay comes next (pick-up or
// drop-off) and how far and which way it lies from the bus, e.g. "PICK-UP 120 m ahead".
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <string>

#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/ui/Graphic.h"

namespace bl {

class GameManager;

class BayFinder : public Component {
public:
    Ref<Text> label;

    void update() override;

    // The bay the driver should head for now: the first shown of the current parking
    // point's pick-up and drop-off, or none. `dropOff` tells which it is.
    static Transform* activeBay(const GameManager& gm, bool* dropOff = nullptr);

    // Which way `to` lies for someone at `from` facing `forward`, in words.
    static const char* direction(Vec3 from, Vec3 forward, Vec3 to);
    static void reflect(Reflection<BayFinder>& r);
};

} // namespace bl
