#pragma once
// The bus: a rigid body on raycast wheels (Bullet's raycast vehicle). It goes on the
// bus's root object, next to its RigidBody; the body's BoxColliders may sit on the
// root or on its children. The controller sets the RigidBody's mass and centre of
// mass from its own fields.
//
// Layout, in the bus's local space (+Z forward, +X right, +Y up), with the bus's
// origin at road level when the springs are at their rest length (under its weight
// the bus sits lower by the springs' compression):
//   - axles: 2 or 3. The front axle is at z = frontAxleZ, the (first) rear axle
//     wheelBase behind it, a third axle rearAxleSpacing behind that.
//   - each axle has a wheel at x = -track/2 (left) and +track/2 (right), so the
//     wheels are numbered front left, front right, rear left, rear right, ...
//   - the suspension is mounted at y = wheelRadius + suspensionRest.
// Front wheels steer; rear wheels drive (both rear axles on a three-axle bus); all
// wheels brake. The wheels' rays see static solid colliders on the layers a ray sees
// by default, never the bus itself nor anything on its own layer (unless that is
// layer 0).
//
// Suspension units are Bullet's: stiffness and damping are per unit of the bus's
// mass (20 is a firm bus spring; critical damping is about 2·sqrt(stiffness)/wheels
// per wheel). frictionSlip is the tyres' grip (the friction impulse a wheel can take
// per unit of its load). rollInfluence (0..1) scales how much the tyres' side forces
// roll the body; low keeps the bus from leaning into a flip.
//
// Driving, on every physics tick (fixedUpdate):
//   - With the autopilot on, the bus does what setInput last said; the player's
//     controls are not read at all.
//   - With it off, the player's controls (VehicleInput: the global mode's source and
//     the keyboard) drive; a command given through setInput counts too, each of
//     throttle, brake and steer taking whichever of the two is larger, so scripts and
//     tests can drive without touching the player's state. steerSensitivity (the bus's own)
//     and the player's sensitivity setting (VehicleInput) scale the player's
//     steering (how far and how fast the wheels turn), not the autopilot's.
//   - throttle drives at motorForce per driven wheel, fading out over the last tenth
//     of topSpeed (reverseSpeed backwards), so the bus settles just below it. Braking
//     takes the engine off and brakes every wheel at brake·brakeForce. With neither,
//     the tyres roll with a little resistance, and a bus that is nearly stopped holds
//     still.
//   - The wheels turn toward steer·maxSteerAngle at steerSpeed degrees per second.
//   - A RigidBody with every position axis frozen (the bus parked in its bay) keeps
//     the bus exactly where it is whatever the input; a kinematic body is not driven.
#include <memory>

#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/vehicle/VehicleInput.h"

namespace bl {

class BusController : public Component {
public:
    // Body.
    float mass = 12000;                 // kg
    Vec3 centerOfMass{0, 0.6f, 0};      // low, so the bus does not tip in turns
    // Engine and brakes.
    float topSpeed = 50;                // km/h
    float reverseSpeed = 12;            // km/h
    float motorForce = 9000;            // N per driven wheel
    float brakeForce = 15000;           // N per wheel at a full brake
    float rollingResistance = 0.015f;   // fraction of the weight, when coasting
    // Steering.
    float maxSteerAngle = 35;           // degrees
    float steerSpeed = 70;              // degrees per second
    float steerSensitivity = 1;         // the settings scale the player's steering
    // Wheels and suspension.
    float wheelRadius = 0.5f;
    float wheelWidth = 0.3f;            // for the wheels' looks only
    float suspensionRest = 0.3f;        // m
    float suspensionStiffness = 20;
    float suspensionDamping = 2.3f;     // while the spring extends
    float suspensionCompression = 4.4f; // while it compresses
    float frictionSlip = 2.0f;
    float rollInfluence = 0.1f;
    // Layout.
    int axles = 2;
    float wheelBase = 6.0f;
    float rearAxleSpacing = 1.3f;
    float track = 2.1f;
    float frontAxleZ = 3.5f;

    BusController();
    ~BusController() override;

    // The command the autopilot (or a script) gives; it stays until the next call.
    void setInput(float throttle, float brake, float steer);
    DriveCommand input() const { return input_; }
    void setAutopilot(bool on) { autopilot_ = on; }
    bool autopilot() const { return autopilot_; }
    // What the bus did on its last tick, after combining the sources.
    DriveCommand lastCommand() const { return last_; }

    float speedKmh() const;     // how fast, whichever way
    float forwardSpeed() const; // m/s along the bus's forward, negative when reversing
    int wheelCount() const;
    // Centre of wheel i as the suspension holds it.
    Vec3 wheelWorldPosition(int i) const;
    bool wheelOnGround(int i) const;
    // Steering angle of the front wheels in degrees, right positive.
    float currentSteerAngle() const { return steerAngle_; }

    void fixedUpdate() override;
    void onDisable() override;

    static void reflect(Reflection<BusController>& r);

    struct Vehicle;

private:
    void dropVehicle();
    Vec3 wheelLocal(int i) const; // suspension mount, bus local space
    DriveCommand command();

    std::unique_ptr<Vehicle> vehicle_;
    DriveCommand input_{};
    DriveCommand last_{};
    bool autopilot_ = false;
    float steerAngle_ = 0;
};

// Registers "BusController" and the on-screen driving controls (DriveControls.h)
// for scene data.
void registerVehicleTypes();

} // namespace bl
