#include "level/MiniMap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "level/AutopilotDriver.h"
#include "level/BayFinder.h"
#include "level/GameManager.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/ui/RectTransform.h"

namespace bl {

namespace {
constexpr float kBusDot = 10;   // map units
constexpr float kBayDot = 12;
constexpr float kTickLength = 9;
// From a marker's centre to the farthest point of its art (the bus's tick, the
// corner of the turned bay square): how far inside the edge the centres stay.
constexpr float kMarkerReach = 12;

bool finite(Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.z); }

float degreesOf(float y, float x) { return std::atan2(y, x) * 180.0f / 3.14159265358979f; }
} // namespace

void MiniMap::start() {
    auto* rt = object().getComponent<RectTransform>();
    if (rt && rt->sizeDelta.x > 0 && rt->sizeDelta.y > 0) size_ = rt->sizeDelta;

    // The town's extent from its crossings; an empty or broken graph leaves a
    // 100 m square round the origin, so the markers still have somewhere to be.
    const AutopilotDriver* graph = roads.get();
    Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    if (graph)
        for (Vec3 n : graph->nodes)
            if (finite(n)) {
                lo = glm::min(lo, Vec2(n.x, n.z));
                hi = glm::max(hi, Vec2(n.x, n.z));
            }
    if (lo.x > hi.x) {
        lo = Vec2(-50);
        hi = Vec2(50);
    }
    // The crossings fit where a marker's centre may go, so a bus on the town's edge
    // streets is drawn where it is, not pinned; the streets' width spills into the margin.
    float width = std::max(roadWidth, 0.0f);
    Vec2 extent = glm::max(hi - lo, Vec2(1));
    Vec2 room = glm::max(size_ - Vec2(2 * std::max(margin, kMarkerReach)), Vec2(1));
    centre_ = 0.5f * (lo + hi);
    scale_ = std::min(room.x / extent.x, room.y / extent.y);

    World& w = world();
    SceneObject& streets = w.createObject("Roads", &object().transform);
    // Thin enough that the town's outer streets stay inside the map.
    float thick = std::clamp(width * scale_, 2.0f, std::max(margin, kMarkerReach));
    if (graph)
        for (const auto& e : graph->edges) {
            if (e.size() < 2 || e[0] < 0 || e[1] < 0 || size_t(e[0]) >= graph->nodes.size() ||
                size_t(e[1]) >= graph->nodes.size())
                continue;
            Vec3 a = graph->nodes[size_t(e[0])], b = graph->nodes[size_t(e[1])];
            if (!finite(a) || !finite(b)) continue;
            Vec2 d = scale_ * Vec2(b.x - a.x, b.z - a.z);
            float length = glm::length(d);
            if (length < 1e-3f) continue;
            Vec2 mid = scale_ * (0.5f * Vec2(a.x + b.x, a.z + b.z) - centre_);
            // Long enough to close the crossings; streets along an axis need no turn.
            bool eastWest = std::fabs(d.y) < 1e-3f * length, northSouth = std::fabs(d.x) < 1e-3f * length;
            Vec2 along = northSouth ? Vec2(thick, length + thick) : Vec2(length + thick, thick);
            float turn = eastWest || northSouth ? 0 : degreesOf(d.y, d.x);
            strip("Road", mid, along, turn, roadColor, streets.transform);
        }

    SceneObject& bay = strip("Bay", {0, 0}, Vec2(kBayDot), 45, pickUpColor, object().transform);
    bayDot_ = bay.getComponent<Image>();
    bay.setActive(false);
    bay_ = bay.ref();
    SceneObject& bus = strip("Bus", {0, 0}, Vec2(kBusDot), 0, busColor, object().transform);
    strip("Heading", {0, 0.5f * kBusDot + 0.5f * kTickLength - 2}, Vec2(4, kTickLength), 0, busColor,
          bus.transform);
    bus.setActive(false);
    bus_ = bus.ref();
    lateUpdate();
}

Vec2 MiniMap::toMap(Vec3 p) const {
    Vec2 half = glm::max(0.5f * size_ - Vec2(kMarkerReach), Vec2(0));
    if (!finite(p)) return {0, 0};
    Vec2 m = scale_ * (Vec2(p.x, p.z) - centre_);
    return glm::clamp(m, -half, half);
}

void MiniMap::lateUpdate() {
    GameManager* gm = GameManager::instance.get();
    SceneObject* bus = bus_.get();
    SceneObject* bayMark = bay_.get();
    SceneObject* vehicle = gm ? gm->Vehicle.get() : nullptr;
    if (bus) {
        bus->setActive(vehicle != nullptr);
        if (vehicle) {
            Vec3 f = vehicle->transform.forward();
            // The tick points up (north) untouched; turn it to the bus's heading.
            float turn = (f.x == 0 && f.z == 0) ? 0 : degreesOf(f.z, f.x) - 90;
            place(*bus, toMap(vehicle->transform.position()), turn);
        }
    }
    if (bayMark) {
        bool dropOff = false;
        Transform* bay = gm ? BayFinder::activeBay(*gm, &dropOff) : nullptr;
        bayMark->setActive(bay != nullptr);
        if (bay) {
            place(*bayMark, toMap(bay->position()), 45);
            if (Image* dot = bayDot_.get()) dot->color = dropOff ? dropOffColor : pickUpColor;
        }
    }
}

SceneObject& MiniMap::strip(const char* name, Vec2 at, Vec2 dims, float turnDegrees, Color c, Transform& parent) {
    SceneObject& o = world().createObject(name, &parent);
    auto* rt = o.addComponent<RectTransform>();
    rt->sizeDelta = dims;
    o.addComponent<Image>()->color = c;
    place(o, at, turnDegrees);
    return o;
}

void MiniMap::place(SceneObject& o, Vec2 at, float turnDegrees) {
    if (auto* rt = o.getComponent<RectTransform>()) rt->anchoredPosition = Vec3(at, 0);
    o.transform.setLocalRotation(eulerDegrees(Vec3(0, 0, turnDegrees)));
}

void MiniMap::reflect(Reflection<MiniMap>& r) {
    r.field("roads", &MiniMap::roads)
        .field("roadWidth", &MiniMap::roadWidth)
        .field("margin", &MiniMap::margin)
        .field("roadColor", &MiniMap::roadColor)
        .field("busColor", &MiniMap::busColor)
        .field("pickUpColor", &MiniMap::pickUpColor)
        .field("dropOffColor", &MiniMap::dropOffColor);
}

} // namespace bl
