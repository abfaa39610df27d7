#pragma once
// A smooth path (Catmull-Rom) through points given in the path object's local space,
// so a path that is a child of the bus moves, turns and scales with the bus.
// Distances along it are in world metres: the path is measured by arc length, so
// something moving a fixed distance per tick moves at a constant speed.
//
// An open path starts at the first point and ends at the last; a closed one also
// runs from the last point back to the first, and distances wrap around it.
//
// Scene data: "points" ([[x, y, z], ...]) and "closed".
#include <vector>

#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class SplinePath : public Component {
public:
    std::vector<Vec3> points;
    bool closed = false;

    // World position at a distance along the path (clamped to the ends of an open
    // path, wrapped on a closed one). Without points: the path object's position.
    Vec3 evaluate(float distance) const;
    // World direction of travel there (unit length).
    Vec3 tangent(float distance) const;
    // Both at once, exactly as evaluate() and tangent() give them, for less work.
    void pose(float distance, Vec3& position, Vec3& direction) const;
    // World length of the path.
    float length() const;

    static void reflect(Reflection<SplinePath>& r);

private:
    // The piece of the curve a parameter falls in: its four control points and how
    // far along it the parameter is.
    struct Span {
        int i = -1;
        float s = 0;
        Vec3 p0{0}, p1{0}, p2{0}, p3{0};
    };
    int segmentCount() const;
    Vec3 localAt(float u) const;    // u in [0, segments]
    // The span of u (keeping the control points of `span` when u is in the same one).
    void spanAt(float u, Span& span) const;
    static Vec3 at(const Span& span);
    static Vec3 slope(const Span& span);
    // The parameter at a distance, and its span.
    float paramAt(float distance, Span& span) const;
    void refresh() const;

    // Arc length table, rebuilt when the points or the path's scale change.
    mutable std::vector<float> lengths_;  // cumulative, one per sample
    mutable std::vector<Vec3> samples_;   // the local point at each sample
    mutable std::vector<Vec3> tablePoints_;
    mutable bool tableClosed_ = false;
    mutable Vec3 tableScale_{0, 0, 0};
    mutable bool tableValid_ = false;
};

// Registers "SplinePath" and "SplineFollower" for scene data.
void registerSplineTypes();

} // namespace bl
