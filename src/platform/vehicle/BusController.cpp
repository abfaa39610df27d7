/*
 * Drives a bus as a Bullet raycast vehicle built around the object's RigidBody. A fixed step picks
 * a command from the player, setInput or both, turns the front wheels toward it, rebuilds the
 * Bullet vehicle if body or layout no longer match, and writes engine, brake, steering and spring
 * values to the wheels. Bullet applies them when the physics world runs its actions. That world
 * holds the vehicle by plain pointer, so dropVehicle must take it out before it is freed.
 */
#include "platform/vehicle/BusController.h"
#include "platform/vehicle/DriveControls.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/World.h"

namespace bl {

namespace {

constexpr float kG = 9.81f;
// Below this (m/s) a bus left alone holds still rather than creeping.
constexpr float kHoldBelowSpeed = 0.3f;

// The wheels' rays: static solid boxes only, never the bus itself.
class WheelRays : public btVehicleRaycaster {
public:
    WheelRays(const PhysicsWorld::Impl& physics, int chassisId, uint32_t mask) : physics_(physics) {
        query_.mask = mask;
        query_.triggers = false;
        query_.staticOnly = true;
        query_.excludeBody = chassisId;
    }

    // A null return tells Bullet that the wheel hangs in the air. The fraction runs from 0 at from
    // to 1 at to.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        PhysicsWorld::Impl::RayResult hit;
        if (!physics_.rayClosest(from, to, query_, hit)) return nullptr;
        result.m_hitPointInWorld = hit.point;
        result.m_hitNormalInWorld = hit.normal;
        result.m_distFraction = hit.fraction;
        return const_cast<btCollisionObject*>(hit.object);
    }

private:
    const PhysicsWorld::Impl& physics_;
    PhysicsWorld::Impl::RayQuery query_;
};

// The values baked into the Bullet wheels when they are added, so a change to any of them forces a
// rebuild. Stiffness, damping and grip are absent because fixedUpdate rewrites them on the live
// wheels.
struct Layout {
    int axles = 0;
    float wheelBase = 0, rearAxleSpacing = 0, track = 0, frontAxleZ = 0, wheelRadius = 0, suspensionRest = 0;
    Vec3 com{0}, scale{0};
    uint32_t mask = 0;
    bool operator==(const Layout&) const = default;
};

} // namespace

struct BusController::Vehicle {
    World* world = nullptr;
    PhysicsWorld* physics = nullptr;
    uint64_t serial = 0;
    btRigidBody* chassis = nullptr;
    Layout layout;
    // Declared before vehicle so that it is destroyed after it: the Bullet vehicle keeps a plain
    // pointer to its raycaster.
    std::unique_ptr<WheelRays> rays;
    std::unique_ptr<btRaycastVehicle> vehicle;

    // A new physics world could sit at the old one's address, so a matching pointer is not enough
    // and the serial must agree too.
    bool alive() const {
        PhysicsWorld* p = PhysicsWorld::find(*world);
        return p && p == physics && p->serial() == serial;
    }
};

BusController::BusController() = default;

BusController::~BusController() { dropVehicle(); }

void BusController::onDisable() { dropVehicle(); }

// The action is removed only while the same physics world still exists; otherwise the stored
// physics pointer may dangle and must not be followed.
void BusController::dropVehicle() {
    if (!vehicle_) return;
    if (vehicle_->alive()) vehicle_->physics->impl().removeAction(vehicle_->vehicle.get());
    vehicle_.reset();
}

// Infinities and NaN become 0 rather than the nearest limit: (inf, 2, -3) is stored as (0, 1, -1).
void BusController::setInput(float throttle, float brake, float steer) {
    auto clean = [](float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; };
    input_ = {clean(throttle, -1, 1), clean(brake, 0, 1), clean(steer, -1, 1)};
}

int BusController::wheelCount() const { return 2 * std::clamp(axles, 2, 3); }

// Even numbers are left wheels and odd ones right, two per axle. With the default sizes wheel 5 is
// on axle 2: x = 1.05, y = 0.5 + 0.3 = 0.8, z = 3.5 - 6 - 1.3 = -3.8.
Vec3 BusController::wheelLocal(int i) const {
    int axle = i / 2;
    float z = frontAxleZ;
    if (axle >= 1) z -= wheelBase;
    if (axle >= 2) z -= rearAxleSpacing;
    float x = (i % 2 == 0 ? -0.5f : 0.5f) * track;
    return {x, wheelRadius + suspensionRest, z};
}

float BusController::forwardSpeed() const {
    auto* rb = object().getComponent<RigidBody>();
    if (!rb) return 0;
    return glm::dot(rb->velocity(), transform().forward());
}

float BusController::speedKmh() const { return std::fabs(forwardSpeed()) * 3.6f; }

Vec3 BusController::wheelWorldPosition(int i) const {
    if (i < 0 || i >= wheelCount()) return transform().position();
    if (vehicle_ && vehicle_->alive() && i < vehicle_->vehicle->getNumWheels()) {
        const btWheelInfo& w = vehicle_->vehicle->getWheelInfo(i);
        const btTransform& chassis = vehicle_->chassis->getCenterOfMassTransform();
        // Bullet keeps the mount relative to the centre of mass, so it goes through that transform
        // and not the object's own.
        btVector3 hard = chassis(w.m_chassisConnectionPointCS);
        btVector3 down = chassis.getBasis() * w.m_wheelDirectionCS;
        return toVec3(hard + down * w.m_raycastInfo.m_suspensionLength);
    }
    return transform().transformPoint(wheelLocal(i) - Vec3(0, suspensionRest, 0));
}

bool BusController::wheelOnGround(int i) const {
    if (!vehicle_ || !vehicle_->alive() || i < 0 || i >= vehicle_->vehicle->getNumWheels()) return false;
    return vehicle_->vehicle->getWheelInfo(i).m_raycastInfo.m_groundObject != nullptr;
}

DriveCommand BusController::command() {
    if (autopilot_) return input_;
    DriveCommand p = VehicleInput::read(forwardSpeed());
    // Sensitivity is applied before the merge below, so a steer value given through setInput is
    // not scaled by it.
    p.steer = std::clamp(p.steer * steerSensitivity * VehicleInput::steeringGain(), -1.0f, 1.0f);
    auto larger = [](float a, float b) { return std::fabs(a) >= std::fabs(b) ? a : b; };
    return {larger(p.throttle, input_.throttle), std::max(p.brake, input_.brake), larger(p.steer, input_.steer)};
}

void BusController::fixedUpdate() {
    RigidBody* rb = object().getComponent<RigidBody>();
    if (!rb || !rb->isActiveAndEnabled()) {
        dropVehicle();
        return;
    }
    rb->mass = mass;
    rb->centerOfMass = centerOfMass;

    PhysicsWorld& physics = PhysicsWorld::of(world());
    PhysicsWorld::Impl& impl = physics.impl();
    detail::BodyRec* rec = impl.recOf(*rb);
    if (!rec || !rec->body) return;

    DriveCommand cmd = command();
    last_ = cmd;
    const float h = Clock::kFixedStep;

    // The wheels turn toward where the driver points them, at the steering's speed.
    float rate = steerSpeed * (autopilot_ ? 1.0f : std::max(steerSensitivity, 0.1f) * VehicleInput::steeringRate());
    // The angle may change by at most turn in one step; at 70 degrees per second a step of 0.02 s
    // would allow 1.4 degrees. turn must not be negative, or std::clamp would get its bounds
    // reversed.
    float target = cmd.steer * maxSteerAngle;
    float turn = std::max(rate, 0.0f) * h;
    steerAngle_ += std::clamp(target - steerAngle_, -turn, turn);

    // Tested only after the steering has moved, so lastCommand and currentSteerAngle keep
    // following the input on a kinematic body.
    if (rb->isKinematic) {
        dropVehicle();
        return;
    }

    // (Re)build the vehicle when the body or the layout changed.
    int layer = rb->object().layer();
    Layout layout{std::clamp(axles, 2, 3), wheelBase, rearAxleSpacing, track, frontAxleZ, wheelRadius, suspensionRest,
                  rec->com, rec->scale,
                  kDefaultRaycastLayers & ~(layer != 0 ? layerBit(layer) : 0u)};
    // hasAction catches the case where the physics world no longer runs this vehicle although the
    // world and the body are still the same.
    if (!vehicle_ || !vehicle_->alive() || vehicle_->chassis != rec->body.get() ||
        !impl.hasAction(vehicle_->vehicle.get()) || !(vehicle_->layout == layout)) {
        dropVehicle();
        auto v = std::make_unique<Vehicle>();
        v->world = &world();
        v->physics = &physics;
        v->serial = physics.serial();
        v->chassis = rec->body.get();
        v->layout = layout;
        v->rays = std::make_unique<WheelRays>(impl, rec->id, layout.mask);
        btRaycastVehicle::btVehicleTuning tuning;
        v->vehicle = std::make_unique<btRaycastVehicle>(tuning, v->chassis, v->rays.get());
        v->vehicle->setCoordinateSystem(0, 1, 2);
        for (int i = 0; i < 2 * layout.axles; ++i) {
            Vec3 mount = wheelLocal(i) * rec->scale - rec->com; // relative to the centre of mass
            // With the wheel pointing down and the axle toward -X, up crossed with the axle gives
            // +Z, so a positive engine force pushes the bus forward. The 0.01 floors keep a zero
            // spring length or radius out of Bullet.
            v->vehicle->addWheel(toBt(mount), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                 std::max(suspensionRest, 0.01f), std::max(wheelRadius, 0.01f), tuning, i < 2);
        }
        v->vehicle->resetSuspension();
        impl.addAction(*rec, v->vehicle.get());
        // Bullet's wheel impulses do not wake a sleeping body, so a bus that had gone to sleep
        // would ignore the throttle.
        rec->neverSleep = true;
        rec->body->forceActivationState(DISABLE_DEACTIVATION);
        vehicle_ = std::move(v);
    }
    btRaycastVehicle& car = *vehicle_->vehicle;

    using C = RigidbodyConstraints;
    bool parked = hasAll(rb->constraints, C::FreezePosition);

    float v = forwardSpeed();
    float engine = 0, brake = 0;
    float throttle = parked ? 0.0f : cmd.throttle;
    float pedal = parked ? 1.0f : cmd.brake;
    // Gives full force up to nine tenths of the limit, then falls in a straight line: with
    // topSpeed 50 the factor is 1 at 45 km/h, 0.5 at 47.5 and 0 at 50. The 0.1 floor avoids a
    // division by zero.
    auto fade = [](float speed, float limitKmh) {
        float limit = std::max(limitKmh, 0.1f) / 3.6f;
        return std::clamp((limit - speed) / (0.1f * limit), 0.0f, 1.0f);
    };
    if (pedal > 0) {
        // Bullet takes a brake as the largest impulse per step, hence the factor h; the engine
        // force is passed in plain newtons.
        brake = pedal * brakeForce * h;
    } else if (throttle > 0) {
        engine = motorForce * throttle * fade(v, topSpeed);
    } else if (throttle < 0) {
        engine = motorForce * throttle * fade(-v, reverseSpeed);
    } else if (std::fabs(v) < kHoldBelowSpeed) {
        brake = brakeForce * h; // left alone nearly stopped: hold
    } else {
        // The share of the weight is split over the wheels: 0.015 * 12000 * 9.81 is about 1766 N,
        // or 441 N for each of four wheels.
        brake = rollingResistance * mass * kG / float(car.getNumWheels()) * h;
    }

    float steer = glm::radians(steerAngle_);
    // One spring may push with up to twice the bus's weight, which leaves room for hard landings
    // and uneven load.
    float maxForce = std::max(mass, 1.0f) * kG * 2;
    // Bullet keeps a wheel's last engine force, brake and steering, so they are written on every
    // tick, zeros included; a released pedal would otherwise go on acting.
    for (int i = 0; i < car.getNumWheels(); ++i) {
        btWheelInfo& w = car.getWheelInfo(i);
        w.m_suspensionStiffness = suspensionStiffness;
        w.m_wheelsDampingRelaxation = suspensionDamping;
        w.m_wheelsDampingCompression = suspensionCompression;
        w.m_frictionSlip = frictionSlip;
        w.m_rollInfluence = rollInfluence;
        w.m_maxSuspensionForce = maxForce;
        // Metres to centimetres: a rest length of 0.3 gives 30, so the spring can range from 0 to
        // 0.6 m.
        w.m_maxSuspensionTravelCm = std::max(suspensionRest, 0.01f) * 100;
        bool front = i < 2;
        car.setSteeringValue(front ? steer : 0.0f, i);
        car.applyEngineForce(front ? 0.0f : engine, i);
        car.setBrake(engine != 0 ? 0.0f : brake, i);
    }
}

void BusController::reflect(Reflection<BusController>& r) {
    r.field("mass", &BusController::mass);
    r.field("centerOfMass", &BusController::centerOfMass);
    r.field("topSpeed", &BusController::topSpeed);
    r.field("reverseSpeed", &BusController::reverseSpeed);
    r.field("motorForce", &BusController::motorForce);
    r.field("brakeForce", &BusController::brakeForce);
    r.field("rollingResistance", &BusController::rollingResistance);
    r.field("maxSteerAngle", &BusController::maxSteerAngle);
    r.field("steerSpeed", &BusController::steerSpeed);
    r.field("steerSensitivity", &BusController::steerSensitivity);
    r.field("wheelRadius", &BusController::wheelRadius);
    r.field("wheelWidth", &BusController::wheelWidth);
    r.field("suspensionRest", &BusController::suspensionRest);
    r.field("suspensionStiffness", &BusController::suspensionStiffness);
    r.field("suspensionDamping", &BusController::suspensionDamping);
    r.field("suspensionCompression", &BusController::suspensionCompression);
    r.field("frictionSlip", &BusController::frictionSlip);
    r.field("rollInfluence", &BusController::rollInfluence);
    r.field("axles", &BusController::axles);
    r.field("wheelBase", &BusController::wheelBase);
    r.field("rearAxleSpacing", &BusController::rearAxleSpacing);
    r.field("track", &BusController::track);
    r.field("frontAxleZ", &BusController::frontAxleZ);
}

void registerVehicleTypes() {
    Registry::get().add<BusController>("BusController");
    registerDriveControlTypes();
}

} // namespace bl
