#pragma once
// The physics of one World: rigid bodies and box colliders simulated by Bullet at
// the fixed step of the clock, one simulation step per physics tick.
//
// Each physics tick (after every component's fixedUpdate) it
//   1. brings the simulation up to date with the scene: colliders and bodies that
//      were enabled, disabled, re-parented, resized or switched to/from trigger;
//      static colliders and kinematic bodies that code moved; dynamic bodies that
//      code teleported; queued movePosition/moveRotation of kinematic bodies;
//   2. steps the simulation once;
//   3. writes the dynamic bodies' poses back to their Transforms (world pose, so a
//      body may be a child of another object);
//   4. finds the contacts that began in this step and only then tells the game:
//      onTriggerEnter for pairs where either side is a trigger, onCollisionEnter for
//      solid pairs. Both objects hear it; when a collider belongs to a body on
//      another object (a part of the bus), the body's object hears it too. The
//      "other" object passed is always the other collider's own object.
//
// Which contacts count:
//   - trigger pairs need a rigid body (dynamic or kinematic) on at least one side;
//   - solid pairs need a dynamic body on at least one side;
//   - two colliders that belong to the same body never touch each other.
// A contact that began is reported once; it has to end (the objects part) before it
// can begin again. Switching a collider between solid and trigger starts a new kind
// of contact with whatever it touches.
//
// The world is made on first use and lives exactly as long as its World.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/physics/Physics.h"
#include "platform/scene/World.h"

namespace bl {

class PhysicsWorld : public System {
public:
    static constexpr float kGravity = -9.81f;

    // The physics of World::current(), made and added to that world on first use.
    static PhysicsWorld& get();
    static PhysicsWorld& of(World& world);
    // nullptr until something made one for this world.
    static PhysicsWorld* find(World& world);
    // Physics worlds alive in the process (each dies with its World).
    static int liveCount();

    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                 bool hitTriggers);

    // Simulation steps taken so far.
    uint64_t stepCount() const;
    // True only while the simulation itself runs (never while game code is called).
    bool stepping() const;
    // What is in the simulation right now (after bringing it up to date).
    int bodyCount();
    int colliderCount();
    // Rays and swept balls find the static boxes they can meet through a grid of
    // them, and each step leaves out the static objects where nothing about them can
    // change; switched off, Bullet's own ways: its trees for every query, its walks
    // over every object. Both give the same answers and the same simulation, to the
    // bit (the tests compare them); the counts say how many queries each answered.
    void setStaticShortcuts(bool on);
    uint64_t gridQueries() const;
    uint64_t treeQueries() const;
    // The same for the still boxes a moving object comes to meet: how many moves the
    // grid answered and how many Bullet's tree did; and the broadphase's pairs in
    // its order (which decides the order of contacts), each as the two objects'
    // broadphase numbers.
    uint64_t gridMoves() const;
    uint64_t treeMoves() const;
    std::vector<std::pair<int, int>> broadphasePairs() const;
    // A number no other physics world in this process has had.
    uint64_t serial() const { return serial_; }

    void fixedStep(float h) override;
    void componentDestroyed(Component& c) override;

    // The Bullet side; see PhysicsInternal.h (engine code only).
    struct Impl;
    Impl& impl() { return *impl_; }

private:
    friend class World; // world.system<PhysicsWorld>() makes the world's one
    explicit PhysicsWorld(World& world);
    std::unique_ptr<Impl> impl_;
    uint64_t serial_ = 0;
};

} // namespace bl
