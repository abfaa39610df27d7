#pragma once
// The Bullet side of PhysicsWorld, for the engine's own physics and vehicle code.
// This header pulls in Bullet: game code and public headers never include it.
//
// Every enabled BoxCollider has a ColliderRec and every enabled RigidBody a BodyRec.
// A solid collider under a body is a child shape of the body's compound shape; any
// other collider (static, or a trigger riding on a body) is an object of its own.
// Bullet objects carry their record in the user pointer and what they are in the
// user index (RecKind); user index 2 holds the id of the body they belong to (0 for
// static ones), which keeps static-static and same-body pairs out of the broadphase.
// Bullet's btBoxShape::getPlane reads a vector it never filled; GCC sees it once our
// PaddedBox (a btBoxShape) makes it emit that inline function at -O2.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/Broadphase.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/physics/StaticGrid.h"

namespace bl {

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 toVec3(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat toQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

namespace detail {

enum RecKind : int { KindNone = 0, KindCollider = 1, KindBody = 2 };

struct BodyRec;

struct ColliderRec {
    BoxCollider* comp = nullptr;
    Transform* transform = nullptr; // its object's
    Handle handle{};
    bool needsBind = true;
    bool bound = false;
    BodyRec* owner = nullptr; // the body it belongs to, if any
    bool asChild = false;     // a child shape of owner's compound
    bool trigger = false;
    int layer = 0;
    uint64_t chainKey = 0; // the ancestors it was bound under
    // As a child shape: its pose relative to the body's centre of mass.
    Vec3 childPos{0, 0, 0};
    Quat childRot{1, 0, 0, 0};
    Vec3 halfExtents{0.5f, 0.5f, 0.5f};
    // As an object of its own.
    std::unique_ptr<btBoxShape> shape;
    std::unique_ptr<btRigidBody> object;
    // What it was last placed from: the local pose of its object and of each
    // ancestor. The physics watches each of these transforms, and looks at a box
    // again only when one of them was told to have moved.
    struct Link {
        const Transform* t;
        Vec3 p;
        Quat r;
        Vec3 s;
    };
    std::vector<Link> placedFrom;
    Vec3 placedCenter{0, 0, 0}, placedSize{0, 0, 0};
    bool stale = false;  // seen to have moved in this sync
    bool queued = false; // to be looked at in this sync
    uint64_t serial = 0; // the order boxes came in (kept by `colliders`)
};

struct BodyRec {
    RigidBody* comp = nullptr;
    Handle handle{};
    int id = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> shape; // compound, or a stand-in when it has no solid box
    std::vector<std::unique_ptr<btBoxShape>> childShapes;
    std::vector<ColliderRec*> children;  // index = child index in the compound
    std::vector<ColliderRec*> followers; // trigger boxes riding on it
    bool shapeDirty = true;
    bool inWorld = false;
    bool neverSleep = false;
    // What the Bullet body was built with.
    bool kinematic = false;
    float mass = 1;
    Vec3 com{0, 0, 0};    // scaled offset of the centre of mass from the object origin
    Vec3 comLocal{0, 0, 0};
    Vec3 scale{1, 1, 1};
    bool gravity = true;
    float drag = -1, angularDrag = -1;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    int group = 0;
    // The object's world pose as last synchronised with the simulation.
    Vec3 lastPos{0, 0, 0};
    Quat lastRot{1, 0, 0, 0};
    // Queued moves.
    bool movePos = false, moveRot = false;
    Vec3 targetPos{0, 0, 0};
    Quat targetRot{1, 0, 0, 0};
    btTransform before; // pose at the start of the step
    // The transforms its pose and its boxes' poses are made from (see Impl::watching),
    // and whether one of them was told to have moved since it was last looked at.
    std::vector<const Transform*> watchedFrom;
    bool told = true;
    // Actions (vehicles) that drive this body; they leave the world with it.
    std::vector<btActionInterface*> actions;
};

// Bullet's world without two of its loops over every object each step. Static
// objects never move on their own and are never awake (Bullet puts them to sleep
// as they come in, and nothing here wakes one), so bounds and kinematic states are
// brought up to date for the others only, in the world's order as before.
//
// The same holds for the island manager's two walks over every object each step:
// a static object always comes out of them with the same island tag (-1), companion
// (-2) and hit fraction (1), and nothing else writes those for a static object, so
// once every object has been through a whole walk, only the others are walked (in
// the world's order, so the islands are numbered as before). Any object coming or
// going makes the next walk a whole one.
class Dynamics : public btDiscreteDynamicsWorld {
public:
    Dynamics(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
             btCollisionConfiguration* config);
    void updateAabbs() override;
    void saveKinematicState(btScalar timeStep) override;
    // Every object in the world that is not static, in no particular order.
    const btAlignedObjectArray<btRigidBody*>& nonStatic() const { return m_nonStaticRigidBodies; }
    // The others in the world's order.
    const std::vector<btRigidBody*>& othersInOrder();

    // Bullet's addRigidBody comes here too.
    void addCollisionObject(btCollisionObject* o, int group, int mask) override;
    void removeRigidBody(btRigidBody* body) override;
    void removeCollisionObject(btCollisionObject* o) override;
    // Bumped whenever an object comes or goes.
    uint64_t objectsVersion = 1;
    bool staticShortcuts = true; // off: the island manager always walks every object

private:
    std::vector<btRigidBody*> order_;
    uint64_t orderVersion_ = 0;
};

class Islands : public btSimulationIslandManager {
public:
    explicit Islands(Dynamics& world) : world_(world) {}
    void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override;
    void storeIslandActivationState(btCollisionWorld* colWorld) override;

private:
    Dynamics& world_;
    uint64_t walkedVersion_ = 0; // the objects' version the last whole walk saw
    bool whole_ = true;          // this step's walks are whole ones
};

// Keeps pairs that can never report anything out of the broadphase.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct ContactKey {
    uint64_t pair = 0;
    bool trigger = false;
};

struct NewContact {
    Handle a, b;         // the colliders' objects
    Handle bodyA, bodyB; // the bodies' objects when they are other objects, else null
    bool trigger = false;
};

} // namespace detail

// Private members of the components, for the physics code.
struct PhysicsWorldAccess {
    static detail::BodyRec*& rec(RigidBody& rb) { return rb.rec_; }
    static detail::ColliderRec*& rec(BoxCollider& c) { return c.rec_; }
    static Vec3& velocity(RigidBody& rb) { return rb.velocity_; }
    static Vec3& angularVelocity(RigidBody& rb) { return rb.angularVelocity_; }
};

struct PhysicsWorld::Impl final : TransformWatcher {
    explicit Impl(World& w);
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    World& world;
    // Bullet keeps 4096 contact manifolds and collision algorithms ready by default,
    // 4 MB written through at start-up; a town needs a few dozen at once, and past
    // the pools Bullet allocates one at a time.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 256;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
        return info;
    }
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    detail::Broadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    detail::Dynamics dynamics{&dispatcher, &broadphase, &solver, &config};
    detail::PairFilter filter;

    std::vector<std::unique_ptr<detail::ColliderRec>> colliders;
    std::vector<std::unique_ptr<detail::BodyRec>> bodies;
    bool rebindAll = false;  // a body came or went: every box looks for its body again
    bool anyPending = false; // some boxes need binding
    int nextBodyId = 1;
    bool stepping = false;
    uint64_t steps = 0;
    std::unordered_map<uint64_t, bool> touching; // pair → trigger, as of the last step
    // The static boxes in the world, for rays (see rayClosest).
    detail::StaticGrid still;
    bool gridRays = true;
    std::unordered_map<uint64_t, bool> touchingNext;

    // The transforms that boxes of their own were placed from and that bodies'
    // poses are made from, each with those boxes and bodies, and the transforms
    // told to have moved since the last sync.
    struct Watch {
        std::vector<detail::ColliderRec*> boxes;
        std::vector<detail::BodyRec*> bodies;
    };
    std::unordered_map<const Transform*, Watch> watching;
    std::vector<Transform*> chainScratch;
    std::vector<Transform*> moved;
    std::vector<Transform*> movedNow;          // the ones being looked at
    std::vector<detail::ColliderRec*> toCheck; // the boxes under them
    uint64_t nextColliderSerial = 1;
    void transformMoved(Transform& t) override { moved.push_back(&t); }
    void transformGone(Transform& t) override;

    // Components coming and going.
    void colliderEnabled(BoxCollider& c);
    void colliderDisabled(BoxCollider& c);
    void bodyEnabled(RigidBody& rb);
    void bodyDisabled(RigidBody& rb);

    // Brings the simulation up to date with the scene. applyMoves also carries out
    // queued kinematic moves (only right before a step).
    void sync(bool applyMoves);
    // Only the bindings and bodies that are missing (cheap; for component calls).
    void syncStructure();
    void step(float h);

    // The Bullet body of a rigid body, built if it is not yet; nullptr when the body
    // is not in the simulation.
    btRigidBody* bodyOf(RigidBody& rb);
    detail::BodyRec* recOf(RigidBody& rb);

    // Actions driving a body: removed from the world (and forgotten) when the body
    // leaves the simulation.
    void addAction(detail::BodyRec& b, btActionInterface* action);
    void removeAction(btActionInterface* action);
    bool hasAction(const btActionInterface* action) const;

    // The collider a Bullet object (and child index, for compounds) stands for.
    detail::ColliderRec* colliderOf(const btCollisionObject* o, int childIndex) const;

    bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                 bool hitTriggers);
    bool sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                    uint32_t layerMask, bool staticOnly);

    // The closest box a ray meets, tested exactly (Bullet's own ray test against
    // boxes drifts by centimetres on boxes a few hundred metres long). Rays starting
    // inside a box do not see it. No syncing: callers bring the world up to date.
    struct RayQuery {
        uint32_t mask = kAllLayers; // objects' layers (a body's: any of its boxes')
        bool triggers = true;
        bool staticOnly = false;
        int excludeBody = 0; // the id of a body whose boxes are not seen
        float radius = 0;    // > 0: a ball swept along the ray (boxes grown by it, corners square)
    };
    struct RayResult {
        detail::ColliderRec* collider = nullptr;
        const btCollisionObject* object = nullptr;
        btScalar fraction = 0, distance = 0;
        btVector3 point{0, 0, 0}, normal{0, 1, 0};
    };
    bool rayClosest(const btVector3& from, const btVector3& to, const RayQuery& q, RayResult& out) const;
    // Rays answered from the grid and by Bullet's trees.
    mutable uint64_t gridAnswers = 0, treeAnswers = 0;

    // Mass, drag, gravity and constraints from the component (all of them when force).
    void applyProps(detail::BodyRec& b, bool force);
    void applyConstraints(detail::BodyRec& b);

private:
    void bind(detail::ColliderRec& c);
    // Files a box of its own in the grid when it is static and in the world (again
    // after it moved), else takes it out.
    void file(detail::ColliderRec& c);
    void unbind(detail::ColliderRec& c);
    void placeStandalone(detail::ColliderRec& c, bool force);
    // Forgets (never looking at the transforms, which may be gone) or records and
    // watches the chain a box was placed from.
    void unwatch(detail::ColliderRec& c);
    void watchChain(detail::ColliderRec& c);
    // The same for a body: its own chain and its solid boxes' chains up to it.
    void unwatch(detail::BodyRec& b);
    void watchChain(detail::BodyRec& b);
    Watch& watchOf(Transform& t);
    void buildStandalone(detail::ColliderRec& c);
    void rebuildBody(detail::BodyRec& b);
    void pollBody(detail::BodyRec& b, bool applyMoves);
    void removeBodyFromWorld(detail::BodyRec& b);
    void addBodyToWorld(detail::BodyRec& b);
    void writeBack(detail::BodyRec& b);
    // Wakes the sleeping bodies near an object that moves, changes or goes (a crate
    // resting on a box that disappears must fall).
    void wakeAround(const btCollisionObject& o);
    detail::BodyRec* findOwner(BoxCollider& c) const;
    void gatherContacts(std::vector<detail::NewContact>& began);
};

} // namespace bl
