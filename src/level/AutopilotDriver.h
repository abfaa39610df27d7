#pragma once
// The built-in driver (--autopilot, or "autopilot on" in a script). It follows the
// level's road graph to the active bay, enters it straight and aligned, waits
// through the cut-scenes and goes on to the next bay until the level ends. It only
// works the bus's pedals and steering, exactly as a player does.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <vector>

#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class BusController;

class AutopilotDriver : public Component {
public:
    std::vector<Vec3> nodes;             // road graph: intersections
    std::vector<std::vector<int>> edges; // streets, as pairs of node indices
    float cruiseKmh = 45;
    float turnKmh = 14;
    float bayKmh = 9;

    void update() override;
    static void reflect(Reflection<AutopilotDriver>& r);

    // The route to the bay at `bay` facing `forward`, from a bus at `pos` facing
    // `heading`: intersections, then the straight run through the bay. Public for tests.
    std::vector<Vec3> plan(Vec3 pos, Vec3 heading, Vec3 bay, Vec3 forward) const;

private:
    SceneObject* activeBay() const;
    void drive(BusController& bus);
    void release();

    Handle plannedFor_{};
    std::vector<Vec3> route_;
    size_t next_ = 0;
    bool driving_ = false;
    float stuckSeconds_ = 0;
    float reverseSeconds_ = 0;
};

} // namespace bl
