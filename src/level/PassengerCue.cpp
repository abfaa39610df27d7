#include "level/PassengerCue.h"

#include "level/Passengers.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/SceneObject.h"
#include "platform/spline/SplineFollower.h"

namespace bl {

namespace {
// Walking out through the doorway must not count as going in again.
void setEntrances(SceneObject& body, bool on) {
    for (auto* e : body.getComponentsInChildren<PassengerEntrance>(true)) e->setEnabled(on);
}
} // namespace

PassengerCue::Stage PassengerCue::stage(int i) const {
    if (i < 0 || i >= int(watches_.size())) return Stage::Waiting;
    return watches_[size_t(i)].stage;
}

void PassengerCue::update() {
    // The list is made again when the number of controllers changes, which can only
    // happen when this object's components do (never version 0: this cue is one).
    if (listedAt_ != object().componentsVersion()) {
        listedAt_ = object().componentsVersion();
        auto controllers = object().getComponents<PassengerControllerScript>();
        if (watches_.size() != controllers.size()) {
            watches_.clear();
            for (auto* c : controllers) watches_.push_back({Ref<PassengerControllerScript>(c), nullptr, Stage::Waiting});
        }
    }
    for (Watch& w : watches_) {
        PassengerControllerScript* c = w.controller.get();
        SceneObject* body = c ? c->passenger.get() : nullptr;
        if (!body) continue;
        // The passenger's follower, looked up again only when its components change.
        if (body != w.lookedOn || body->componentsVersion() != w.lookedAt) {
            w.lookedOn = body;
            w.lookedAt = body->componentsVersion();
            w.found = body->getComponent<SplineFollower>();
        }
        SplineFollower* f = w.found;
        if (!f) {
            // The drop-off took the followers away: ready for the next bus.
            if (w.stage != Stage::Waiting) setEntrances(*body, true);
            w.stage = Stage::Waiting;
            w.follower = nullptr;
            continue;
        }
        if (f != w.follower) {
            if (w.stage != Stage::Waiting) setEntrances(*body, true);
            w.follower = f;
            w.stage = Stage::Waiting;
        }
        // The drop-off sends the passengers back along their paths (ping-pong).
        bool out = f->endBehavior == SplineFollower::EndBehavior::PingPong;
        switch (w.stage) {
        case Stage::Waiting:
            if (!out && !f->finished() && body->activeInHierarchy()) {
                c->isVehicleArrive = true;
                w.stage = Stage::Boarding;
            }
            break;
        case Stage::Boarding:
            // The back door took this one in, or the walk ended inside the bus.
            if (!out && (!body->activeSelf() || f->finished())) {
                c->isVehicleArrive = false;
                if (auto* rb = body->getComponent<RigidBody>()) rb->setKinematic(true);
                w.stage = Stage::Aboard;
            }
            if (!out) break;
            [[fallthrough]];
        case Stage::Aboard:
            if (out) {
                c->isVehicleArrive = false;
                if (auto* rb = body->getComponent<RigidBody>()) rb->setKinematic(true);
                setEntrances(*body, false);
                body->setActive(true); // the one the back door took steps out with the rest
                w.walkedOut = false;
                w.stage = Stage::Leaving;
            }
            break;
        case Stage::Leaving:
            // On the pavement the follower turns round to walk back: stop there instead.
            if (f->direction() < 0) w.walkedOut = true;
            else if (w.walkedOut) {
                f->setEnabled(false);
                c->isvehicleParked = true;
                w.stage = Stage::Arrived;
            }
            break;
        case Stage::Arrived: break;
        }
    }
}

} // namespace bl
