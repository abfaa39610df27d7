/*
 * Drives the bus by itself from bay to bay. Each frame update takes control of the vehicle and
 * calls drive, which looks up the active bay, has plan build a route when that bay has changed,
 * and turns the route into throttle, brake and steering. route_ and next_ carry the progress from
 * frame to frame, and the two timers handle a bus that is stuck. When the autopilot is switched
 * off, release gives the controls back once.
 */
#include "level/AutopilotDriver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "level/GameManager.h"
#include "level/HoodScript.h"
#include "platform/log/Log.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/World.h"
#include "platform/services/Autopilot.h"
#include "platform/vehicle/BusController.h"

namespace bl {

namespace {
Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
float flatLength(Vec3 v) { return glm::length(flat(v)); }
// A vector with almost no horizontal length yields +z, which avoids dividing by zero.
Vec3 flatDir(Vec3 v) {
    Vec3 f = flat(v);
    float l = glm::length(f);
    return l > 1e-6f ? f / l : Vec3(0, 0, 1);
}
// Signed angle in degrees from a to b about +y (positive: b is to the right of a).
float signedYaw(Vec3 a, Vec3 b) {
    // From +z to +x the cross term is 1 and the dot 0, which gives +90 degrees.
    a = flatDir(a);
    b = flatDir(b);
    float cross = a.z * b.x - a.x * b.z;
    float dot = glm::dot(a, b);
    return glm::degrees(std::atan2(cross, dot));
}
} // namespace

// The first child of the point's marker, where picDone selects marker 1 over marker 0. Null if a
// link is missing or inactive, which makes drive hold the brake.
SceneObject* AutopilotDriver::activeBay() const {
    GameManager* gm = GameManager::instance.get();
    HoodScript* hood = HoodScript::instance.get();
    if (!gm || !hood) return nullptr;
    SceneObject* point = gm->currentParkingPoint();
    if (!point || !point->activeInHierarchy()) return nullptr;
    Transform* marker = point->transform.child(hood->picDone ? 1 : 0);
    if (!marker || !marker->object().activeInHierarchy() || marker->childCount() == 0) return nullptr;
    SceneObject& bay = marker->child(0)->object();
    return bay.activeInHierarchy() ? &bay : nullptr;
}

std::vector<Vec3> AutopilotDriver::plan(Vec3 pos, Vec3 heading, Vec3 bay, Vec3 forward) const {
    forward = flatDir(forward);
    heading = flatDir(heading);
    std::vector<Vec3> route;
    // For a bay at z = 100 facing +z these points lie at 78, 92, 100 and 125. The one beyond the
    // bay keeps the aim ahead, so the bus stays straight while it crosses the bay.
    auto finalRun = [&] {
        route.push_back(bay - forward * 22.0f);
        route.push_back(bay - forward * 8.0f);
        route.push_back(bay);
        route.push_back(bay + forward * 25.0f);
    };
    // Already lined up behind the bay: straight in.
    Vec3 toBay = flat(bay - pos);
    float along = glm::dot(toBay, forward);
    float lateral = std::fabs(glm::dot(toBay, Vec3(forward.z, 0, -forward.x)));
    // More than 12 m before the bay, under 3 m to the side and within about 20 degrees of its
    // direction (cos 20° is about 0.94). The 8 m point is then still ahead.
    if (along > 12 && lateral < 3 && glm::dot(heading, forward) > 0.94f) {
        route.push_back(bay - forward * 8.0f);
        route.push_back(bay);
        route.push_back(bay + forward * 25.0f);
        return route;
    }
    if (nodes.empty()) {
        finalRun();
        return route;
    }
    size_t n = nodes.size();
    std::vector<std::vector<size_t>> adj(n);
    // Streets run both ways. Entries that are not pairs, or that name a node outside the list, are
    // ignored.
    for (auto& e : edges)
        if (e.size() == 2 && e[0] >= 0 && e[1] >= 0 && size_t(e[0]) < n && size_t(e[1]) < n) {
            adj[size_t(e[0])].push_back(size_t(e[1]));
            adj[size_t(e[1])].push_back(size_t(e[0]));
        }
    // The closest node at least minAhead metres along dir, or n if there is none. A minimum of
    // -1e9 in effect lifts the direction limit.
    auto nearest = [&](Vec3 p, Vec3 dir, float minAhead) {
        size_t best = n;
        float bestD = std::numeric_limits<float>::max();
        for (size_t i = 0; i < n; ++i) {
            Vec3 d = flat(nodes[i] - p);
            if (glm::dot(d, dir) < minAhead) continue;
            float l = glm::length(d);
            if (l < bestD) bestD = l, best = i;
        }
        return best;
    };
    // The intersection behind the bay, from which the run through it starts.
    size_t goal = nearest(bay - forward * 30.0f, -forward, -1e9f);
    // A node at least 6 m ahead is preferred, so the bus need not turn round at once; failing
    // that, the closest in any direction serves.
    size_t start = nearest(pos, heading, 6.0f);
    if (start == n) start = nearest(pos, heading, -1e9f);
    // Used as the node the bus came from, which stops the first step of the search from leading
    // back there. It is n, the same as none, if nothing lies behind.
    size_t behind = nearest(pos, -heading, 0.0f);
    // Shortest path over (node, came-from) so the bus never turns back on itself,
    // and arrives at the goal from any street but the bay's own far end.
    const size_t none = n;
    // Packs both indices into one number. With n = 4, node 2 reached from node 1 is 2 * 5 + 1 =
    // 11, and 11 / 5 and 11 % 5 give them back. The extra column stands for none.
    auto key = [&](size_t node, size_t prev) { return node * (n + 1) + prev; };
    std::vector<float> dist((n + 1) * n, std::numeric_limits<float>::max());
    std::vector<size_t> from((n + 1) * n, SIZE_MAX);
    using Item = std::pair<float, size_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    size_t s0 = key(start, behind == start ? none : behind);
    dist[s0] = flatLength(nodes[start] - pos);
    open.push({dist[s0], s0});
    size_t found = SIZE_MAX;
    while (!open.empty()) {
        auto [d, k] = open.top();
        open.pop();
        // The queue cannot lower an entry in place, so a shorter path is pushed as a second one
        // and the outdated entry is skipped here.
        if (d > dist[k]) continue;
        size_t node = k / (n + 1), prev = k % (n + 1);
        if (node == goal) {
            // A street more than 120 degrees off the bay's direction comes from the bay's side.
            // Such an arrival is not accepted, but the search goes on through the goal and may
            // return by another street.
            bool arrivesBackwards = prev != none && glm::dot(flatDir(nodes[node] - nodes[prev]), forward) < -0.5f;
            if (!arrivesBackwards) {
                found = k;
                break;
            }
        }
        for (size_t next : adj[node]) {
            if (next == prev) continue;
            size_t nk = key(next, node);
            float nd = d + flatLength(nodes[next] - nodes[node]);
            if (nd < dist[nk]) {
                dist[nk] = nd;
                from[nk] = k;
                open.push({nd, nk});
            }
        }
    }
    std::vector<size_t> chain;
    // Follows the predecessors back to the start, whose own entry stays SIZE_MAX. If nothing was
    // found the chain is empty and the route is the final run alone.
    for (size_t k = found; k != SIZE_MAX; k = from[k]) chain.push_back(k / (n + 1));
    std::reverse(chain.begin(), chain.end());
    for (size_t node : chain) route.push_back(nodes[node]);
    finalRun();
    return route;
}

void AutopilotDriver::release() {
    // Acts once, on the change from driving to not driving; otherwise it would overwrite the
    // player's own input each frame.
    if (!driving_) return;
    driving_ = false;
    if (GameManager* gm = GameManager::instance.get(); gm && gm->Vehicle)
        if (auto* bus = gm->Vehicle->getComponent<BusController>()) {
            bus->setInput(0, 0, 0);
            bus->setAutopilot(false);
        }
}

void AutopilotDriver::update() {
    if (!Autopilot::enabled()) {
        release();
        return;
    }
    GameManager* gm = GameManager::instance.get();
    if (!gm || !gm->Vehicle) return;
    auto* bus = gm->Vehicle->getComponent<BusController>();
    if (!bus) return;
    // Repeated each frame, so a different Vehicle is taken over as well.
    bus->setAutopilot(true);
    driving_ = true;
    drive(*bus);
}

void AutopilotDriver::drive(BusController& bus) {
    HoodScript* hood = HoodScript::instance.get();
    SceneObject* bay = activeBay();
    if (!hood || hood->isPause || !bay) {
        bus.setInput(0, 1, 0);
        return;
    }
    Transform& t = bus.transform();
    Vec3 pos = t.position(), heading = t.forward();
    // One plan per bay. After a pause or cut-scene the same handle continues the old route, while
    // a new bay starts from its first point.
    if (bay->handle() != plannedFor_) {
        plannedFor_ = bay->handle();
        route_ = plan(pos, heading, bay->transform.position(), bay->transform.forward());
        next_ = 0;
        BL_DEBUG("autopilot: route of ", route_.size(), " points to '", bay->transform.parent()->object().name, "'");
    }
    if (route_.empty()) return;
    // Drop the points we have reached or passed.
    while (next_ + 1 < route_.size()) {
        // Besides points within 7 m, this drops one the bus has gone by at a distance. With the
        // next leg along +z, a point 10 m aside and 3 m back is 10.4 m away but counts as passed.
        // The last point is kept as a target.
        Vec3 to = flat(route_[next_] - pos);
        bool reached = glm::length(to) < 7.0f;
        bool passed = glm::dot(to, flatDir(route_[next_ + 1] - route_[next_])) < 0 && glm::length(to) < 20.0f;
        if (!reached && !passed) break;
        ++next_;
    }
    float speed = bus.forwardSpeed(); // m/s
    float dt = Time::deltaTime();

    // Look ahead along the route by a distance that grows with speed.
    float look = std::clamp(4.0f + 0.6f * std::fabs(speed), 5.0f, 14.0f);
    // The look-ahead is 10 m at 10 m/s and stays between 5 and 14 m. If the next point is 6 m
    // away, the aim lies 4 m into the following leg, which rounds the corner. A route shorter than
    // that ends at its last point.
    Vec3 aim = route_[next_];
    {
        Vec3 from = pos;
        float left = look;
        for (size_t i = next_; i < route_.size(); ++i) {
            float seg = flatLength(route_[i] - from);
            if (seg >= left) {
                aim = from + flatDir(route_[i] - from) * left;
                break;
            }
            left -= seg;
            from = route_[i];
            aim = route_[i];
        }
    }
    float yawErr = signedYaw(heading, aim - pos);
    float maxSteer = std::max(1.0f, bus.maxSteerAngle);
    // Proportional up to full lock: 20 degrees off with a maxSteerAngle of 40 gives 0.5. The
    // minimum of 1 above prevents a division by zero.
    float steer = std::clamp(yawErr / maxSteer, -1.0f, 1.0f);

    // Speed: slow for the bay run and before corners.
    float bayDist = flatLength(route_.back() - pos);
    // The last three points are 8 m before the bay, the bay, and 25 m past it. Since bayDist runs
    // to the last one, 45 m means about 20 m before the bay.
    bool finalRun = route_.size() >= 3 && next_ >= route_.size() - 3;
    float want = cruiseKmh;
    if (next_ + 1 < route_.size()) {
        // The angle between the leg into the next point and the leg out of it; for the first point
        // the leg in starts at the bus.
        float corner = std::fabs(signedYaw(route_[next_] - (next_ ? route_[next_ - 1] : pos),
                                           route_[next_ + 1] - route_[next_]));
        if (corner > 30 && flatLength(route_[next_] - pos) < 28) want = turnKmh;
    }
    if (std::fabs(yawErr) > 35) want = std::min(want, turnKmh);
    // Comes last so that the bay speed overrides both cruising and turning speed.
    if (finalRun || bayDist < 45) want = bayKmh;
    float wantMs = want / 3.6f;

    // Steering is mirrored because a bus rolling backwards turns the other way, so its nose still
    // swings towards the aim.
    if (reverseSeconds_ > 0) {
        reverseSeconds_ -= dt;
        bus.setInput(-0.6f, 0, -steer);
        return;
    }
    float throttle = 0, brake = 0;
    float err = wantMs - speed;
    // At 1 m/s too slow the throttle is 0.75, and it is full from 1.5. At 2 m/s too fast the brake
    // is 0.5; up to 1 m/s too fast the bus coasts.
    if (err > 0) throttle = std::clamp(err * 0.5f + 0.25f, 0.0f, 1.0f);
    else if (err < -1.0f) brake = std::clamp(-err * 0.25f, 0.0f, 1.0f);
    // Stuck against something: back off a little, then try again.
    if (throttle > 0.2f && std::fabs(speed) < 0.3f) stuckSeconds_ += dt;
    else stuckSeconds_ = 0;
    // After more than 4 s of throttle without movement, the next frames reverse for 2 s.
    if (stuckSeconds_ > 4) {
        stuckSeconds_ = 0;
        reverseSeconds_ = 2;
    }
    bus.setInput(throttle, brake, steer);
}

void AutopilotDriver::reflect(Reflection<AutopilotDriver>& r) {
    r.field("nodes", &AutopilotDriver::nodes);
    r.field("edges", &AutopilotDriver::edges);
    r.field("cruiseKmh", &AutopilotDriver::cruiseKmh);
    r.field("turnKmh", &AutopilotDriver::turnKmh);
    r.field("bayKmh", &AutopilotDriver::bayKmh);
}

} // namespace bl
