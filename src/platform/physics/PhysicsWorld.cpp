/*
 * Keeps a Bullet world in step with scene components. Enabling a box or body only makes a record
 * and raises a flag; sync() later turns pending records into Bullet objects, and every query and
 * step calls it first. A solid box under a body becomes a child of that body's compound shape,
 * while boxes with no body, and triggers riding on one, get Bullet objects of their own. step()
 * syncs, simulates, writes poses back to the Transforms and only then sends contact events,
 * because handlers may change anything. Transforms report moves into a shared list, so a sync
 * looks closely only at records whose chain was touched.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "platform/log/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/scene/SceneManager.h"

namespace bl {

using detail::BodyRec;
using detail::ColliderRec;

namespace {

// A contact point this close (or overlapping) makes a pair touch; once touching, a
// pair stays so while Bullet keeps any point for it, so a body resting on the ground
// does not flicker in and out of contact.
constexpr float kTouchDistance = 0.005f;
// Used as the collision mask, so an object accepts every layer from its own side; what pairs up is
// then left to the groups and PairFilter.
constexpr int kAllGroups = -1;
// Floor for every half extent. It keeps a box with a zero size or zero scale on some axis from
// turning into a flat shape.
constexpr float kMinHalfExtent = 0.001f;
constexpr float kBoxMargin = 0.04f;
constexpr float kChildPad = 0.02f; // Bullet's contact breaking distance

int g_live = 0;
// Starts at 1 and only grows, so two worlds in one process do not share a serial and 0 is not
// handed out.
uint64_t g_nextSerial = 1;

// Folds the address of each ancestor, nearest first, into one number, leaving the transform itself
// out. bind() stores the result, and sync() compares it to notice that a box now hangs under
// different parents. A root transform gets the bare starting value.
uint64_t chainKeyOf(const Transform& t) {
    uint64_t h = 1469598103934665603ull;
    for (const Transform* p = t.parent(); p; p = p->parent()) {
        h ^= uint64_t(reinterpret_cast<uintptr_t>(p));
        h *= 1099511628211ull;
    }
    return h;
}

int groupOf(int layer) { return int(layerBit(layer)); }

// Drag per second as a fraction of the speed lost each step (Bullet's damping).
float dampingFromDrag(float drag) {
    // The negated test sends NaN to 0 along with zero and negative drag.
    if (!(drag > 0)) return 0;
    const float h = Clock::kFixedStep;
    // Bullet scales velocity by (1 - damping)^h each step, so the exponent -1/h makes the factor
    // per step come out as 1 / (1 + drag * h). If h were 0.02, a drag of 5 would give kept =
    // 1.1^-50, about 0.0085, hence damping of about 0.9915; raised back to the power 0.02 that
    // keeps 0.909 = 1 / 1.1 of the speed.
    float kept = std::pow(1.0f + drag * h, -1.0f / h);
    return std::clamp(1.0f - kept, 0.0f, 1.0f);
}

// A box whose bounds reach a little past it. Bullet drops the contact state of a
// compound's child as soon as the child's bounds stop overlapping the other object,
// with no tolerance at all, so a body resting on several boxes would lose and regain
// its contacts every few steps (and sag a little each time).
struct PaddedBox : btBoxShape {
    using btBoxShape::btBoxShape;
    // Only the reported bounds grow; the box itself keeps its size, so resting contacts and ray
    // hits are unaffected.
    void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override {
        btBoxShape::getAabb(t, aabbMin, aabbMax);
        const btVector3 pad(kChildPad, kChildPad, kChildPad);
        aabbMin -= pad;
        aabbMax += pad;
    }
};

// Builds a box whose margin shrinks with its thinnest side. A smallest half extent of 0.1 gets a
// margin of 0.02, and from 0.2 upwards the margin stays at 0.04. Padding is asked for only by
// rebuildBody(), for compound children.
std::unique_ptr<btBoxShape> makeBox(Vec3 half, bool padded = false) {
    half = glm::max(half, Vec3(kMinHalfExtent));
    auto box = padded ? std::make_unique<PaddedBox>(toBt(half)) : std::make_unique<btBoxShape>(toBt(half));
    float smallest = std::min({half.x, half.y, half.z});
    box->setMargin(std::min(kBoxMargin, smallest * 0.2f));
    return box;
}

// Bullet puts a body's origin at its centre of mass, so the pose is the Transform's position plus
// the rotated offset. com must already be scaled, as rebuildBody() does; writeBack() undoes this
// same sum.
btTransform poseOf(Vec3 p, Quat r, Vec3 com) {
    Quat n = glm::normalize(r);
    return btTransform(toBt(n), toBt(p + n * com));
}

// Half the scaled size on each axis, with the sign dropped so mirrored objects work. A size of (2,
// 1, 1) under a scale of (-1, 2, 0) gives (1, 1, 0.001), the last one held up by the floor.
Vec3 halfExtentsOf(const BoxCollider& c) {
    return glm::max(0.5f * glm::abs(c.size() * c.transform().lossyScale()), Vec3(kMinHalfExtent));
}

} // namespace

// ---------------------------------------------------------------- PhysicsWorld

PhysicsWorld& PhysicsWorld::get() { return of(World::current()); }

PhysicsWorld* PhysicsWorld::find(World& world) { return world.findSystem<PhysicsWorld>(); }
PhysicsWorld& PhysicsWorld::of(World& world) { return world.system<PhysicsWorld>(); }

int PhysicsWorld::liveCount() { return g_live; }

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(world)), serial_(g_nextSerial++) {
    ++g_live;
}

PhysicsWorld::~PhysicsWorld() { --g_live; }

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                           bool hitTriggers) {
    return impl_->raycast(origin, direction, hit, maxDistance, layerMask, hitTriggers);
}

uint64_t PhysicsWorld::stepCount() const { return impl_->steps; }
// The three switches go together: ray queries, the walks over objects in Dynamics and Islands, and
// the broadphase. Turning them off sends all three back to Bullet's own full paths.
void PhysicsWorld::setStaticShortcuts(bool on) {
    impl_->gridRays = on;
    impl_->dynamics.staticShortcuts = on;
    impl_->broadphase.gridOn = on;
}
uint64_t PhysicsWorld::gridQueries() const { return impl_->gridAnswers; }
uint64_t PhysicsWorld::treeQueries() const { return impl_->treeAnswers; }
uint64_t PhysicsWorld::gridMoves() const {
    return impl_->broadphase.gridAnswers;
}
uint64_t PhysicsWorld::treeMoves() const {
    return impl_->broadphase.treeAnswers;
}
// Lists the pairs by proxy uid in whatever order the cache holds them, so sort before comparing
// two worlds.
std::vector<std::pair<int, int>> PhysicsWorld::broadphasePairs() const {
    std::vector<std::pair<int, int>> out;
    const btBroadphasePairArray& pairs = impl_->broadphase.m_paircache->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i)
        out.emplace_back(pairs[i].m_pProxy0->getUid(), pairs[i].m_pProxy1->getUid());
    return out;
}
bool PhysicsWorld::stepping() const { return impl_->stepping; }

// Syncs first, so a body enabled a moment ago is already built and counted. Moves queued for the
// next step stay queued.
int PhysicsWorld::bodyCount() {
    impl_->sync(false);
    int n = 0;
    for (auto& b : impl_->bodies) n += b->inWorld ? 1 : 0;
    return n;
}

int PhysicsWorld::colliderCount() {
    impl_->sync(false);
    int n = 0;
    for (auto& c : impl_->colliders) n += c->bound ? 1 : 0;
    return n;
}

void PhysicsWorld::fixedStep(float h) { impl_->step(h); }

// Takes the same path as disabling. A component disabled earlier has no record left, so the call
// then does nothing.
void PhysicsWorld::componentDestroyed(Component& c) {
    if (auto* bc = dynamic_cast<BoxCollider*>(&c)) impl_->colliderDisabled(*bc);
    else if (auto* rb = dynamic_cast<RigidBody*>(&c)) impl_->bodyDisabled(*rb);
}

namespace Physics {
bool raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, uint32_t layerMask, bool hitTriggers) {
    return PhysicsWorld::get().raycast(origin, direction, hit, maxDistance, layerMask, hitTriggers);
}
bool sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                uint32_t layerMask, bool staticOnly) {
    return PhysicsWorld::get().impl().sphereCast(origin, radius, direction, hit, maxDistance, layerMask,
                                                 staticOnly);
}
} // namespace Physics

// ---------------------------------------------------------------- Bullet's world

const std::vector<btRigidBody*>& detail::Dynamics::othersInOrder() {
    // The list and the world's order change only as objects come and go.
    if (orderVersion_ == objectsVersion) return order_;
    // The order is valid for this version only. Objects have to enter and leave through the
    // overrides below, which raise objectsVersion; otherwise this list would keep pointers to
    // removed bodies.
    orderVersion_ = objectsVersion;
    order_.clear();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) order_.push_back(m_nonStaticRigidBodies[i]);
    // Sorting by world index makes the short walks visit bodies in the order Bullet's walk over
    // all objects would, which keeps island numbering the same either way.
    std::sort(order_.begin(), order_.end(), [](const btRigidBody* a, const btRigidBody* b) {
        return a->getWorldArrayIndex() < b->getWorldArrayIndex();
    });
    return order_;
}

detail::Dynamics::Dynamics(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                           btConstraintSolver* solver, btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config) {
    // Ours in place of the one the base made (which the base frees the same way).
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    // Allocated with Bullet's allocator because the base destructor destroys the manager in place
    // and releases it with btAlignedFree; plain new would not match.
    void* mem = btAlignedAlloc(sizeof(Islands), 16);
    m_islandManager = new (mem) Islands(*this);
    m_ownsIslandManager = true;
}

// Bullet's addRigidBody also ends up in this virtual call, so bodies and loose objects are both
// counted here.
void detail::Dynamics::addCollisionObject(btCollisionObject* o, int group, int mask) {
    ++objectsVersion;
    btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
}
// The base version removes the object through btCollisionWorld directly and skips our
// removeCollisionObject, so it needs its own increment.
void detail::Dynamics::removeRigidBody(btRigidBody* body) {
    ++objectsVersion;
    btDiscreteDynamicsWorld::removeRigidBody(body);
}
void detail::Dynamics::removeCollisionObject(btCollisionObject* o) {
    ++objectsVersion;
    btDiscreteDynamicsWorld::removeCollisionObject(o);
}

// Numbers the movable bodies for the union-find. After any object came or went, Bullet's full walk
// runs once so that static objects get their tags too; on later steps those tags cannot have
// changed and only the non-static bodies are walked. whole_ remembers the choice for
// storeIslandActivationState(), which has to follow in the same step.
void detail::Islands::updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) {
    whole_ = walkedVersion_ != world_.objectsVersion || !world_.staticShortcuts;
    if (whole_) {
        walkedVersion_ = world_.objectsVersion;
        btSimulationIslandManager::updateActivationState(colWorld, dispatcher);
        return;
    }
    int index = 0;
    for (btRigidBody* o : world_.othersInOrder()) {
        // Only dynamic bodies take a number, so the indices run without gaps from 0 to the count
        // given to initUnionFind().
        if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
        o->setCompanionId(-1);
        o->setHitFraction(btScalar(1));
    }
    initUnionFind(index);
    findUnions(dispatcher, colWorld);
}

// Second half of the pass: replaces each body's index by the root of its island. It must count in
// exactly the order used by updateActivationState(), or the bodies would read each other's
// islands.
void detail::Islands::storeIslandActivationState(btCollisionWorld* colWorld) {
    if (whole_) return btSimulationIslandManager::storeIslandActivationState(colWorld);
    int index = 0;
    for (btRigidBody* o : world_.othersInOrder()) {
        if (!o->isStaticOrKinematicObject()) {
            o->setIslandTag(getUnionFind().find(index));
            // Island building later uses this value to look the body up in the world's whole
            // object array, so it has to be the world index and not the position in this short
            // list.
            getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
            o->setCompanionId(-1);
            ++index;
        } else {
            o->setIslandTag(-1);
            o->setCompanionId(-2);
        }
    }
}

void detail::Dynamics::updateAabbs() {
    // Static boxes are left out of the short walk. Their bounds stay right because
    // placeStandalone() refreshes them whenever it moves one.
    if (m_forceUpdateAllAabbs) return btDiscreteDynamicsWorld::updateAabbs();
    for (btRigidBody* o : othersInOrder())
        if (o->isActive()) updateSingleAabb(o);
}

// Bullet works out a kinematic body's velocity here, from its interpolation pose to its world pose
// over the step. That is why code moving a kinematic object sets only the world pose.
void detail::Dynamics::saveKinematicState(btScalar timeStep) {
    for (btRigidBody* o : othersInOrder())
        if (o->getActivationState() != ISLAND_SLEEPING && o->isKinematicObject()) o->saveKinematicState(timeStep);
}

// ---------------------------------------------------------------- filter

bool detail::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    // With a filter callback installed, Bullet no longer applies its own group and mask test, so
    // it is repeated here, in both directions.
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    // The second user index is the body's id, shared by the body and the boxes riding on it, and 0
    // for a static box. Ids 3 and 3 are rejected, 0 and 0 are rejected, 3 and 0 or 3 and 5 may
    // collide.
    int ba = a->getUserIndex2(), bb = b->getUserIndex2();
    if (ba == 0 && bb == 0) return false; // two static colliders
    return ba != bb;                      // parts of one body
}

// ---------------------------------------------------------------- Impl

PhysicsWorld::Impl::Impl(World& w) : world(w) {
    dynamics.setGravity(btVector3(0, PhysicsWorld::kGravity, 0));
    // Static colliders are re-boxed only when they move.
    dynamics.setForceUpdateAllAabbs(false);
    dynamics.getPairCache()->setOverlapFilterCallback(&filter);
}

PhysicsWorld::Impl::~Impl() {
    // Components are gone by now (the world frees its objects first); only the
    // Bullet side is left to take apart, objects out of the world before they go.
    for (auto& b : bodies) {
        // Actions leave first, while the body they were added for is still in the world.
        for (btActionInterface* a : b->actions) dynamics.removeAction(a);
        b->actions.clear();
        if (b->inWorld) dynamics.removeRigidBody(b->body.get());
        b->inWorld = false;
    }
    for (auto& c : colliders)
        if (c->object) dynamics.removeRigidBody(c->object.get());
    // Whatever is still watched is alive (gone transforms leave `watching`).
    for (auto& w : watching) const_cast<Transform*>(w.first)->watch(nullptr);
}

// Called as a transform goes away. Each list that holds its address is cleaned: the chains of
// boxes and bodies, the watch table, and the list of reported moves, which the next sync would
// otherwise read through a dead pointer.
void PhysicsWorld::Impl::transformGone(Transform& t) {
    // What was placed from it lets go of it too (it was re-parented away first, so
    // it is looked at in the next sync anyway), so no kept chain names a gone one.
    auto it = watching.find(&t);
    if (it != watching.end()) {
        for (ColliderRec* c : it->second.boxes) {
            auto& from = c->placedFrom;
            from.erase(std::remove_if(from.begin(), from.end(), [&](auto& l) { return l.t == &t; }), from.end());
        }
        for (BodyRec* b : it->second.bodies) {
            auto& from = b->watchedFrom;
            from.erase(std::remove(from.begin(), from.end(), &t), from.end());
        }
        watching.erase(it);
    }
    moved.erase(std::remove(moved.begin(), moved.end(), &t), moved.end());
}

// Registers with the transform only when its entry is first made. Entries stay when their lists
// run empty, so a later watcher finds the transform still reporting.
PhysicsWorld::Impl::Watch& PhysicsWorld::Impl::watchOf(Transform& t) {
    auto [it, fresh] = watching.try_emplace(&t);
    if (fresh) t.watch(this);
    return it->second;
}

// A transform may occur several times in watchedFrom. Removing all matches on the first visit is
// fine, since the repeats then find nothing to remove.
void PhysicsWorld::Impl::unwatch(BodyRec& b) {
    for (const Transform* t : b.watchedFrom) {
        auto it = watching.find(t);
        if (it == watching.end()) continue;
        auto& list = it->second.bodies;
        list.erase(std::remove(list.begin(), list.end(), &b), list.end());
    }
    b.watchedFrom.clear();
}

// Watches every transform the body's shape and pose depend on: the body and its ancestors, then
// the path from each child box up to the body. Two boxes below one shared parent list that parent
// twice, which only marks the body as told twice.
void PhysicsWorld::Impl::watchChain(BodyRec& b) {
    std::vector<Transform*>& chain = chainScratch;
    chain.clear();
    Transform& bt = b.comp->transform();
    for (Transform* x = &bt; x; x = x->parent()) chain.push_back(x);
    for (ColliderRec* c : b.children)
        for (Transform* x = c->transform; x && x != &bt; x = x->parent()) chain.push_back(x);
    // The usual case after a plain move: same transforms in the same order, so no list is touched.
    if (std::equal(chain.begin(), chain.end(), b.watchedFrom.begin(), b.watchedFrom.end())) return;
    unwatch(b);
    for (Transform* x : chain) {
        watchOf(*x).bodies.push_back(&b);
        b.watchedFrom.push_back(x);
    }
}

void PhysicsWorld::Impl::unwatch(ColliderRec& c) {
    for (const ColliderRec::Link& l : c.placedFrom) {
        auto it = watching.find(l.t);
        if (it == watching.end()) continue;
        auto& list = it->second.boxes;
        list.erase(std::remove(list.begin(), list.end(), &c), list.end());
    }
    c.placedFrom.clear();
}

// Records the local pose of the box's transform and all its ancestors, which samePlace() later
// compares against, and registers the box with each of them. If the chain holds the same
// transforms as before, only the stored poses are refreshed.
void PhysicsWorld::Impl::watchChain(ColliderRec& c) {
    size_t k = 0;
    bool same = true;
    for (const Transform* x = c.transform; x && same; x = x->parent(), ++k)
        same = k < c.placedFrom.size() && c.placedFrom[k].t == x;
    // The length check catches a chain that got shorter: with three links stored and two walked,
    // all compared links match but k is 2, so it is registered anew.
    if (same && k == c.placedFrom.size()) {
        for (ColliderRec::Link& l : c.placedFrom) {
            l.p = l.t->localPosition();
            l.r = l.t->localRotation();
            l.s = l.t->localScale();
        }
        return;
    }
    unwatch(c);
    for (Transform* x = c.transform; x; x = x->parent()) {
        c.placedFrom.push_back({x, x->localPosition(), x->localRotation(), x->localScale()});
        watchOf(*x).boxes.push_back(&c);
    }
}

// Only makes the record; the Bullet object is built by bind() in the next sync. A second call
// without a disable in between changes nothing.
void PhysicsWorld::Impl::colliderEnabled(BoxCollider& c) {
    ColliderRec*& rec = PhysicsWorldAccess::rec(c);
    if (rec) return;
    auto r = std::make_unique<ColliderRec>();
    r->comp = &c;
    r->transform = &c.transform();
    r->handle = c.handle();
    r->needsBind = true;
    // Keeps the order of creation, by which sync() sorts the boxes it has to check.
    r->serial = nextColliderSerial++;
    rec = r.get();
    colliders.push_back(std::move(r));
    anyPending = true;
}

void PhysicsWorld::Impl::colliderDisabled(BoxCollider& c) {
    ColliderRec*& rec = PhysicsWorldAccess::rec(c);
    if (!rec) return;
    ColliderRec* r = rec;
    // The component's pointer is cleared before the record is destroyed, so it never refers to
    // freed memory.
    rec = nullptr;
    unbind(*r);
    colliders.erase(std::remove_if(colliders.begin(), colliders.end(), [&](auto& p) { return p.get() == r; }),
                    colliders.end());
}

void PhysicsWorld::Impl::bodyEnabled(RigidBody& rb) {
    BodyRec*& rec = PhysicsWorldAccess::rec(rb);
    if (rec) return;
    auto b = std::make_unique<BodyRec>();
    b->comp = &rb;
    b->handle = rb.handle();
    b->id = nextBodyId++;
    // Marks the body for its first build, which syncStructure() or pollBody() carries out.
    b->shapeDirty = true;
    rec = b.get();
    bodies.push_back(std::move(b));
    rebindAll = true; // boxes below it now belong to it
}

// Takes the body out and leaves its boxes alive but unbound, so the next sync gives them to an
// outer body or makes them static.
void PhysicsWorld::Impl::bodyDisabled(RigidBody& rb) {
    BodyRec*& rec = PhysicsWorldAccess::rec(rb);
    if (!rec) return;
    BodyRec* b = rec;
    rec = nullptr;
    if (b->body) {
        // The velocities are kept in the component; rebuildBody() reads them back if the body is
        // enabled again, so it goes on at the same speed.
        PhysicsWorldAccess::velocity(rb) = toVec3(b->body->getLinearVelocity());
        PhysicsWorldAccess::angularVelocity(rb) = toVec3(b->body->getAngularVelocity());
    }
    for (btActionInterface* a : b->actions) dynamics.removeAction(a);
    b->actions.clear();
    removeBodyFromWorld(*b);
    unwatch(*b);
    // Does not use unbind(), because that erases from the owner's lists, which are being walked
    // here. The lists are cleared afterwards instead.
    auto release = [&](ColliderRec* c) {
        unwatch(*c);
        if (c->object) {
            still.remove(*c->object);
            dynamics.removeRigidBody(c->object.get());
        }
        c->object.reset();
        c->shape.reset();
        c->bound = false;
        c->owner = nullptr;
        c->asChild = false;
        c->needsBind = true;
        anyPending = true;
    };
    for (ColliderRec* c : b->children) release(c);
    for (ColliderRec* c : b->followers) release(c);
    b->children.clear();
    b->followers.clear();
    bodies.erase(std::remove_if(bodies.begin(), bodies.end(), [&](auto& p) { return p.get() == b; }), bodies.end());
}

// Finds the nearest body at or above the box. A RigidBody without a record, that is a disabled
// one, is passed over, so the box can belong to a body further up.
BodyRec* PhysicsWorld::Impl::findOwner(BoxCollider& c) const {
    for (Transform* t = &c.transform(); t; t = t->parent())
        for (auto& comp : t->object().components())
            if (auto* rb = dynamic_cast<RigidBody*>(comp.get()))
                if (BodyRec* r = PhysicsWorldAccess::rec(*rb)) return r;
    return nullptr;
}

// Decides what the box is in Bullet. Without a body it is a static object; solid under a body it
// is a child of the compound; a trigger under a body is an object of its own that follows along.
// If owner and kind are unchanged, only the chain key is refreshed.
void PhysicsWorld::Impl::bind(ColliderRec& c) {
    BodyRec* owner = findOwner(*c.comp);
    bool trigger = c.comp->isTrigger();
    bool asChild = owner && !trigger;
    c.chainKey = chainKeyOf(c.comp->transform());
    if (c.bound && owner == c.owner && asChild == c.asChild && trigger == c.trigger) return;
    unbind(c);
    c.owner = owner;
    c.asChild = asChild;
    c.trigger = trigger;
    c.layer = c.comp->object().layer();
    c.bound = true;
    if (asChild) {
        owner->children.push_back(&c);
        // The compound is not touched here. The flag lets several boxes join first and be built in
        // one go.
        owner->shapeDirty = true;
    } else {
        if (owner) owner->followers.push_back(&c);
        buildStandalone(c);
    }
}

// Wakes dynamic bodies near an object about to change, since a sleeping body would not notice that
// its support has gone. It reads the bounds stored in the proxy, so it must run while the object
// is in the world, and it does nothing otherwise.
void PhysicsWorld::Impl::wakeAround(const btCollisionObject& o) {
    const btBroadphaseProxy* proxy = o.getBroadphaseHandle();
    if (!proxy) return;
    struct Waker : btBroadphaseAabbCallback {
        const btCollisionObject* self;
        bool process(const btBroadphaseProxy* p) override {
            auto* other = static_cast<btCollisionObject*>(p->m_clientObject);
            if (other != self && other->getUserIndex() == detail::KindBody && !other->isStaticOrKinematicObject())
                other->activate(true);
            return true;
        }
    } waker;
    waker.self = &o;
    // Slightly wider than the bounds, so that bodies merely resting against the object are reached
    // too.
    btVector3 pad(0.05f, 0.05f, 0.05f);
    broadphase.aabbTest(proxy->m_aabbMin - pad, proxy->m_aabbMax + pad, waker);
}

// Undoes bind() and leaves the record ready for another. The neighbours are woken before removal
// because the proxy goes away with it.
void PhysicsWorld::Impl::unbind(ColliderRec& c) {
    if (!c.bound) return;
    if (c.owner) {
        auto& list = c.asChild ? c.owner->children : c.owner->followers;
        list.erase(std::remove(list.begin(), list.end(), &c), list.end());
        if (c.asChild) c.owner->shapeDirty = true;
    }
    if (c.object) {
        wakeAround(*c.object);
        still.remove(*c.object);
        dynamics.removeRigidBody(c.object.get());
    }
    unwatch(c);
    // The object goes before the shape, as it holds a plain pointer to it.
    c.object.reset();
    c.shape.reset();
    c.bound = false;
    c.owner = nullptr;
    c.asChild = false;
}

void PhysicsWorld::Impl::buildStandalone(ColliderRec& c) {
    c.halfExtents = halfExtentsOf(*c.comp);
    c.shape = makeBox(c.halfExtents);
    // Mass 0 and no motion state: Bullet takes the pose from the world transform set by
    // placeStandalone().
    btRigidBody::btRigidBodyConstructionInfo ci(0, nullptr, c.shape.get());
    c.object = std::make_unique<btRigidBody>(ci);
    btRigidBody& o = *c.object;
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    // A box riding on a body is kinematic because its pose is dictated by the Transform but does
    // change; static objects are skipped by the walks each step.
    if (c.owner) flags = btCollisionObject::CF_KINEMATIC_OBJECT; // rides on a body
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    o.setUserPointer(&c);
    o.setUserIndex(detail::KindCollider);
    o.setUserIndex2(c.owner ? c.owner->id : 0);
    // Placed before it is added, so it enters the broadphase at its real position and not at the
    // origin.
    placeStandalone(c, true);
    dynamics.addRigidBody(&o, groupOf(c.layer), kAllGroups);
    // Kept awake, because updateAabbs() passes over inactive objects and the bounds would lag
    // behind the body.
    if (c.owner) o.forceActivationState(DISABLE_DEACTIVATION);
    dynamics.updateSingleAabb(&o);
    file(c);
}

// The grid holds only static objects that are in the world, so this comes after adding and after
// each move. rayClosest() relies on that count being complete.
void PhysicsWorld::Impl::file(ColliderRec& c) {
    btRigidBody* o = c.object.get();
    if (o && o->getBroadphaseHandle() && o->isStaticObject()) still.place(*o);
    else if (o) still.remove(*o);
}

namespace {
// Compares the stored local poses link by link, exactly and without tolerance, so the smallest
// move counts. It avoids computing a world matrix and also notices a changed parent or a chain of
// another length.
bool samePlace(const ColliderRec& c) {
    if (c.comp->center() != c.placedCenter || c.comp->size() != c.placedSize) return false;
    size_t k = 0;
    for (const Transform* t = c.transform; t; t = t->parent(), ++k) {
        if (k >= c.placedFrom.size()) return false;
        const ColliderRec::Link& l = c.placedFrom[k];
        if (l.t != t || l.p != t->localPosition() || l.r != t->localRotation() || l.s != t->localScale())
            return false;
    }
    return k == c.placedFrom.size();
}
} // namespace

// Moves a box with its own Bullet object to where its Transform puts it, resizing it if needed.
// force skips the comparison, for callers that already know it moved or is new.
void PhysicsWorld::Impl::placeStandalone(ColliderRec& c, bool force) {
    Transform& t = *c.transform;
    if (!force && samePlace(c)) return;
    watchChain(c);
    glm::mat4 m = t.worldMatrix();
    c.placedCenter = c.comp->center();
    c.placedSize = c.comp->size();
    Vec3 half = halfExtentsOf(*c.comp);
    if (half != c.halfExtents && c.object) {
        c.halfExtents = half;
        auto box = makeBox(half);
        // The new shape is set before the old one is freed by the move below. The proxy's cached
        // pairs are cleaned in between, as their collision data was made for the old shape.
        c.object->setCollisionShape(box.get());
        if (btBroadphaseProxy* p = c.object->getBroadphaseHandle())
            dynamics.getPairCache()->cleanProxyFromPairs(p, &dispatcher);
        c.shape = std::move(box);
    }
    // The centre goes through the whole world matrix, so scale anywhere in the chain shifts it: a
    // local centre of (0, 1, 0) under a scale of 2 lies 2 units up.
    Vec3 centre = Vec3(m * glm::vec4(c.comp->center(), 1));
    btTransform pose(toBt(glm::normalize(t.rotation())), toBt(centre));
    bool inWorld = c.object->getBroadphaseHandle() != nullptr;
    if (inWorld && !c.owner) wakeAround(*c.object); // what rested on it
    c.object->setWorldTransform(pose);
    // A static box jumps without any speed. For one riding on a body the interpolation pose is
    // left behind, so that Bullet sees the movement.
    if (!c.owner) c.object->setInterpolationWorldTransform(pose);
    if (inWorld) {
        // Bounds are refreshed before the second wake, which searches around the proxy's current
        // bounds.
        dynamics.updateSingleAabb(c.object.get());
        file(c);
        if (!c.owner) wakeAround(*c.object); // what it moved into
    }
}

void PhysicsWorld::Impl::removeBodyFromWorld(BodyRec& b) {
    if (!b.inWorld) return;
    wakeAround(*b.body);
    dynamics.removeRigidBody(b.body.get());
    b.inWorld = false;
}

// Expects body, shape and group to be set already. A body with no solid box gets mask 0 and
// collides with nothing.
void PhysicsWorld::Impl::addBodyToWorld(BodyRec& b) {
    if (b.inWorld) return;
    int mask = b.children.empty() ? 0 : kAllGroups;
    dynamics.addRigidBody(b.body.get(), b.group, mask);
    b.inWorld = true;
    // After addRigidBody, which may assign the world's gravity itself and would overwrite this
    // value.
    b.body->setGravity(b.gravity && !b.kinematic ? dynamics.getGravity() : btVector3(0, 0, 0));
    // Forced, because Bullet's plain setter refuses to leave DISABLE_DEACTIVATION, and a body that
    // stops being kinematic has to be able to sleep again.
    if (b.kinematic || b.neverSleep) b.body->forceActivationState(DISABLE_DEACTIVATION);
    else b.body->forceActivationState(ACTIVE_TAG);
    b.body->setDeactivationTime(0);
    dynamics.updateSingleAabb(b.body.get());
}

namespace {
// A solid box's pose relative to its body's centre of mass, from the local
// transforms between them (independent of where the body is, so it stays exact).
void childPose(ColliderRec& c, const BodyRec& b, Vec3& pos, Quat& rot, Vec3& half) {
    Transform& ct = c.comp->transform();
    const Transform& bt = b.comp->transform();
    glm::mat4 rel(1.0f);
    Quat rq(1, 0, 0, 0);
    // Stops just below the body, so the body's own transform is not included. A box on the body's
    // own object leaves both at identity.
    for (Transform* x = &ct; x && x != &bt; x = x->parent()) {
        rel = x->localMatrix() * rel;
        rq = x->localRotation() * rq;
    }
    Vec3 inBody = Vec3(rel * glm::vec4(c.comp->center(), 1));
    // Body scale is applied here, then the centre of mass, which is already scaled. A centre of
    // (1, 0, 0) with scale (2, 1, 1) and com (0.5, 0, 0) ends at (1.5, 0, 0).
    pos = inBody * b.scale - b.com;
    rot = glm::normalize(rq);
    half = halfExtentsOf(*c.comp);
}
} // namespace

// Builds the compound, mass and flags afresh from the components. The btRigidBody is kept if there
// is one, so pointers to it stay valid and a dynamic body keeps its velocity; it is out of the
// world meanwhile, so Bullet never sees half a change.
void PhysicsWorld::Impl::rebuildBody(BodyRec& b) {
    RigidBody& rb = *b.comp;
    Transform& t = rb.transform();
    removeBodyFromWorld(b);

    b.kinematic = rb.isKinematic;
    b.scale = t.lossyScale();
    b.comLocal = rb.centerOfMass;
    b.com = rb.centerOfMass * b.scale;

    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::unique_ptr<btCollisionShape> shape;
    int group = groupOf(rb.object().layer());
    if (b.children.empty()) {
        // No solid box: a small stand-in that collides with nothing and no ray sees.
        shape = std::make_unique<btSphereShape>(0.1f);
        group = 0;
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, int(b.children.size()));
        // Compound children are added in the order of b.children. colliderOf(), pollBody() and the
        // ray test use the same index for both, so the two lists must stay parallel.
        for (ColliderRec* c : b.children) {
            childPose(*c, b, c->childPos, c->childRot, c->halfExtents);
            c->layer = c->comp->object().layer();
            // The body's group is the union of its own layer and those of its boxes, so ray
            // queries must check each box's layer again.
            group |= groupOf(c->layer);
            auto box = makeBox(c->halfExtents, true);
            compound->addChildShape(btTransform(toBt(c->childRot), toBt(c->childPos)), box.get());
            shapes.push_back(std::move(box));
        }
        shape = std::move(compound);
    }
    b.group = group;

    // Bullet reads mass 0 as immovable, so a zero or negative mass on a dynamic body is raised to
    // a tiny positive one.
    float mass = std::max(rb.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!b.kinematic) shape->calculateLocalInertia(mass, inertia);
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo ci(b.kinematic ? 0 : mass, nullptr, shape.get(), inertia);
        b.body = std::make_unique<btRigidBody>(ci);
        b.body->setUserPointer(&b);
        b.body->setUserIndex(detail::KindBody);
        b.body->setUserIndex2(b.id);
        b.body->setSleepingThresholds(0.05f, 0.05f);
        if (!b.kinematic) {
            b.body->setLinearVelocity(toBt(PhysicsWorldAccess::velocity(rb)));
            b.body->setAngularVelocity(toBt(PhysicsWorldAccess::angularVelocity(rb)));
        }
    } else {
        b.body->setCollisionShape(shape.get());
        b.body->setMassProps(b.kinematic ? 0 : mass, inertia);
    }
    b.shape = std::move(shape); // the old one goes after the body let go of it
    b.childShapes = std::move(shapes);
    b.mass = rb.mass;

    // Has to follow the mass: giving a body mass 0 makes Bullet flag it as static, and a kinematic
    // body must not keep that flag.
    int flags = b.body->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b.kinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
    }
    b.body->setCollisionFlags(flags);
    b.body->updateInertiaTensor();

    Vec3 p = t.position();
    Quat r = t.rotation();
    btTransform pose = poseOf(p, r, b.com);
    b.body->setWorldTransform(pose);
    // Both poses agree, so a rebuild by itself does not look like movement.
    b.body->setInterpolationWorldTransform(pose);
    b.lastPos = p;
    b.lastRot = r;

    applyProps(b, true);
    addBodyToWorld(b);
    // Their offset may have changed with the body's scale, so the boxes riding on it are placed
    // again without comparing.
    for (ColliderRec* f : b.followers) placeStandalone(*f, true);
    b.shapeDirty = false;
    watchChain(b);
}

// Polls the component's plain fields against the copies in the record and passes on what differs.
// force is used after a rebuild, when those copies cannot be relied on to match the Bullet body.
void PhysicsWorld::Impl::applyProps(BodyRec& b, bool force) {
    RigidBody& rb = *b.comp;
    btRigidBody& body = *b.body;
    if (force || rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
        body.setDamping(dampingFromDrag(rb.drag), dampingFromDrag(rb.angularDrag));
    }
    if (force || rb.useGravity != b.gravity) {
        b.gravity = rb.useGravity;
        int f = body.getFlags();
        // The flag keeps Bullet from giving the body the world's gravity again when it is added to
        // the world.
        body.setFlags(b.gravity ? (f & ~BT_DISABLE_WORLD_GRAVITY) : (f | BT_DISABLE_WORLD_GRAVITY));
        if (b.inWorld)
            body.setGravity(b.gravity && !b.kinematic ? dynamics.getGravity() : btVector3(0, 0, 0));
        // A sleeping body would otherwise hang where it is after gravity is switched on.
        body.activate(true);
    }
    if (!b.kinematic && rb.mass != b.mass) {
        b.mass = rb.mass;
        float mass = std::max(rb.mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        body.getCollisionShape()->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
        body.updateInertiaTensor();
        // setMassProps drops gravity's force scale; keep it as it was.
        body.setGravity(b.gravity ? dynamics.getGravity() : btVector3(0, 0, 0));
    }
    if (force || rb.constraints != b.constraints) applyConstraints(b);
}

// Turns the freeze bits into factors of 0 or 1 per axis. The factors act on later impulses only,
// so the present velocity is multiplied as well: with Y frozen, (3, -2, 1) becomes (3, 0, 1).
void PhysicsWorld::Impl::applyConstraints(BodyRec& b) {
    using C = RigidbodyConstraints;
    C c = b.comp->constraints;
    b.constraints = c;
    btRigidBody& body = *b.body;
    auto free = [&](C bit) { return hasAll(c, bit) ? btScalar(0) : btScalar(1); };
    btVector3 lf(free(C::FreezePositionX), free(C::FreezePositionY), free(C::FreezePositionZ));
    btVector3 af(free(C::FreezeRotationX), free(C::FreezeRotationY), free(C::FreezeRotationZ));
    body.setLinearFactor(lf);
    body.setAngularFactor(af);
    body.setLinearVelocity(body.getLinearVelocity() * lf);
    body.setAngularVelocity(body.getAngularVelocity() * af);
}

// Brings one body up to date: a full rebuild if its structure changed, otherwise adjusted boxes
// and properties, then its pose. applyMoves is true only from step(), so a query between steps
// does not use up queued moves.
void PhysicsWorld::Impl::pollBody(BodyRec& b, bool applyMoves) {
    RigidBody& rb = *b.comp;
    Transform& t = rb.transform();
    // Its pose, scale, boxes and layers can only have changed when one of the
    // transforms they are made from was told to have moved (or the body is new).
    bool told = b.told;
    b.told = false;
    bool rebuilt = false;
    if (!b.body || b.shapeDirty || rb.isKinematic != b.kinematic || rb.centerOfMass != b.comLocal ||
        (told && t.lossyScale() != b.scale)) {
        rebuildBody(b);
        rebuilt = true;
    } else if (!told) {
        applyProps(b, false);
    } else {
        // Boxes moved, resized or re-layered relative to the body.
        bool groupChanged = false;
        int group = groupOf(rb.object().layer());
        for (size_t i = 0; i < b.children.size(); ++i) {
            ColliderRec& c = *b.children[i];
            Vec3 pos, half;
            Quat rot;
            childPose(c, b, pos, rot, half);
            int layer = c.comp->object().layer();
            if (layer != c.layer) {
                c.layer = layer;
                groupChanged = true;
            }
            group |= groupOf(c.layer);
            if (half != c.halfExtents) {
                // A box of another size needs new shapes and inertia, so the partial pass is
                // dropped and the body is rebuilt as a whole.
                b.shapeDirty = true;
                break;
            }
            if (pos != c.childPos || rot != c.childRot) {
                c.childPos = pos;
                c.childRot = rot;
                static_cast<btCompoundShape*>(b.shape.get())
                    ->updateChildTransform(int(i), btTransform(toBt(rot), toBt(pos)), true);
                dynamics.updateSingleAabb(b.body.get());
            }
        }
        if (b.shapeDirty) {
            rebuildBody(b);
            rebuilt = true;
        } else {
            if (b.children.empty()) group = 0;
            if (groupChanged || group != b.group) {
                b.group = group;
                // Written straight into the proxy, which changes the layers without taking the
                // body out of the world.
                if (btBroadphaseProxy* p = b.body->getBroadphaseHandle()) p->m_collisionFilterGroup = group;
            }
            applyProps(b, false);
        }
    }

    if (told && !rebuilt) watchChain(b); // re-parented somewhere in the chain?

    // Where the body is: moved by code, or queued moves.
    btRigidBody& body = *b.body;
    // The flags stay set here; writeBack() clears them after the step, when the Transform has
    // taken over the target.
    bool queued = applyMoves && (b.movePos || b.moveRot);
    if (!told && !queued) return; // (a body just rebuilt is where its transform is)
    Vec3 p = t.position();
    Quat r = t.rotation();
    // Compared with the pose last written or read here, so the simulation's own write-back is not
    // mistaken for a move made by game code.
    bool moved = p != b.lastPos || r != b.lastRot;
    if (queued) {
        // An axis of the pose that was not queued keeps its current value, so a queued position
        // alone leaves the rotation as it is.
        Vec3 tp = b.movePos ? b.targetPos : p;
        Quat tr = b.moveRot ? glm::normalize(b.targetRot) : r;
        btTransform pose = poseOf(tp, tr, b.com);
        body.setWorldTransform(pose);
        // For a kinematic body the old interpolation pose stays, and Bullet derives the velocity
        // of the move from the difference.
        if (!b.kinematic) {
            // A dynamic body is placed there, at rest; the Transform follows after the step.
            body.setInterpolationWorldTransform(pose);
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.activate(true);
        }
        dynamics.updateSingleAabb(&body);
    } else if (moved) {
        btTransform pose = poseOf(p, r, b.com);
        body.setWorldTransform(pose);
        // Unlike a queued move, a Transform set by code carries a dynamic body along without
        // clearing its velocity.
        if (!b.kinematic) {
            body.setInterpolationWorldTransform(pose);
            body.activate(true);
        }
        dynamics.updateSingleAabb(&body);
        b.lastPos = p;
        b.lastRot = r;
    }
}

// Copies the result of a step to the Transform. A kinematic body takes its queued target, a
// dynamic one its simulated pose.
void PhysicsWorld::Impl::writeBack(BodyRec& b) {
    Transform& t = b.comp->transform();
    btRigidBody& body = *b.body;
    if (b.kinematic) {
        if (!b.movePos && !b.moveRot) return;
        if (b.moveRot) t.setRotation(glm::normalize(b.targetRot));
        if (b.movePos) t.setPosition(b.targetPos);
        b.movePos = b.moveRot = false;
        // Read back and not copied from the target, because going through parent transforms can
        // round; otherwise the next poll would see a move.
        b.lastPos = t.position();
        b.lastRot = t.rotation();
        return;
    }
    b.movePos = b.moveRot = false;

    using C = RigidbodyConstraints;
    C c = b.constraints;
    if ((c & C::FreezeAll) != C::None) {
        // Frozen axes stay exactly where they were, whatever rounding the solver did.
        btTransform w = body.getWorldTransform();
        btVector3 o = w.getOrigin();
        const btVector3& o0 = b.before.getOrigin();
        if (hasAll(c, C::FreezePositionX)) o.setX(o0.x());
        if (hasAll(c, C::FreezePositionY)) o.setY(o0.y());
        if (hasAll(c, C::FreezePositionZ)) o.setZ(o0.z());
        w.setOrigin(o);
        // The rotation is restored as a whole, and only with the complete FreezeRotation set. With
        // single axes frozen, the angular factor alone holds them.
        if (hasAll(c, C::FreezeRotation)) w.setBasis(b.before.getBasis());
        body.setWorldTransform(w);
        body.setInterpolationWorldTransform(w);
        body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
        body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
    }

    const btTransform& w = body.getWorldTransform();
    // A body that did not move, such as a sleeping one, leaves its Transform untouched and so
    // causes no work in the next sync.
    if (w == b.before) return;
    Quat r = glm::normalize(toQuat(w.getRotation()));
    // Reverses poseOf(): the Transform sits at the body's origin, not at its centre of mass.
    Vec3 p = toVec3(w.getOrigin()) - r * b.com;
    t.setRotation(r);
    t.setPosition(p);
    b.lastPos = t.position();
    b.lastRot = t.rotation();
}

// Settles which box belongs to which body, then builds. The bodies come last, so one that gained
// ten boxes is rebuilt once and not ten times.
void PhysicsWorld::Impl::syncStructure() {
    if (rebindAll) {
        rebindAll = false;
        for (auto& c : colliders) c->needsBind = true;
        anyPending = true;
    }
    if (anyPending) {
        anyPending = false;
        for (size_t i = 0; i < colliders.size(); ++i) {
            ColliderRec& c = *colliders[i];
            if (!c.needsBind) continue;
            c.needsBind = false;
            bind(c);
        }
    }
    for (auto& b : bodies)
        if (!b->body || b->shapeDirty) rebuildBody(*b);
}

// Brings Bullet up to date with the scene. The order matters: first find boxes that changed kind
// or parent, then rebind and rebuild, then poll the bodies, and last place the separate boxes that
// moved.
void PhysicsWorld::Impl::sync(bool applyMoves) {
    // The boxes of their own under transforms told to have moved (or whose box or
    // layer changed) since the last sync, in the order the boxes came in.
    toCheck.clear();
    if (!moved.empty()) {
        // Swapped out before the walk, so moves reported while this runs are kept for the next
        // sync.
        movedNow.swap(moved);
        for (Transform* t : movedNow) {
            t->rearm();
            auto it = watching.find(t);
            if (it == watching.end()) continue;
            for (BodyRec* b : it->second.bodies) b->told = true;
            // A box is listed under each transform of its chain, so moving it and its parent would
            // enter it twice without this mark.
            for (ColliderRec* c : it->second.boxes)
                if (!c->queued) {
                    c->queued = true;
                    toCheck.push_back(c);
                }
        }
        movedNow.clear();
        // Reports come in the order game code moved things; sorting by serial makes the handling
        // independent of that.
        std::sort(toCheck.begin(), toCheck.end(),
                  [](const ColliderRec* a, const ColliderRec* b) { return a->serial < b->serial; });
    }
    // Boxes re-parented, switched between solid and trigger, or moved to another layer.
    for (ColliderRec* c : toCheck) {
        c->queued = false;
        c->stale = false;
        // Solid boxes of a body have no object of their own; the loop over told bodies below deals
        // with them.
        if (!c->bound || !c->object) continue;
        // (A box of its own that has not moved at all cannot have been re-parented.)
        c->stale = !samePlace(*c);
        bool reparented = c->stale && chainKeyOf(*c->transform) != c->chainKey;
        if (c->comp->isTrigger() != c->trigger || reparented) {
            c->needsBind = true;
            anyPending = true;
            continue;
        }
        int layer = c->comp->object().layer();
        if (layer != c->layer) {
            c->layer = layer;
            if (btBroadphaseProxy* p = c->object->getBroadphaseHandle())
                p->m_collisionFilterGroup = groupOf(layer);
        }
    }
    // Boxes that are parts of a body (whose chains the body watches).
    for (auto& b : bodies)
        if (b->told)
            for (ColliderRec* c : b->children)
                if (c->comp->isTrigger() != c->trigger || chainKeyOf(*c->transform) != c->chainKey) {
                    c->needsBind = true;
                    anyPending = true;
                }
    syncStructure();
    for (auto& b : bodies) pollBody(*b, applyMoves);
    for (ColliderRec* c : toCheck)
        if (c->object && c->stale) placeStandalone(*c, true);
}

// Returns the Bullet body, building it first if it is still pending, so code may use a body right
// after enabling it. The result is null for a disabled one.
btRigidBody* PhysicsWorld::Impl::bodyOf(RigidBody& rb) {
    BodyRec* b = PhysicsWorldAccess::rec(rb);
    if (!b) return nullptr;
    if (!b->body || b->shapeDirty || anyPending || rebindAll) syncStructure();
    b = PhysicsWorldAccess::rec(rb);
    return b ? b->body.get() : nullptr;
}

// Calls bodyOf() for its effect: the record returned then has its Bullet body built.
BodyRec* PhysicsWorld::Impl::recOf(RigidBody& rb) {
    bodyOf(rb);
    return PhysicsWorldAccess::rec(rb);
}

// Adding the same action twice has no effect. The record holds plain pointers and does not own
// them; they are kept so that disabling the body can take its actions out of the world.
void PhysicsWorld::Impl::addAction(BodyRec& b, btActionInterface* action) {
    if (std::find(b.actions.begin(), b.actions.end(), action) != b.actions.end()) return;
    b.actions.push_back(action);
    dynamics.addAction(action);
}

void PhysicsWorld::Impl::removeAction(btActionInterface* action) {
    for (auto& b : bodies) {
        auto it = std::find(b->actions.begin(), b->actions.end(), action);
        if (it == b->actions.end()) continue;
        b->actions.erase(it);
        dynamics.removeAction(action);
        return;
    }
}

bool PhysicsWorld::Impl::hasAction(const btActionInterface* action) const {
    for (auto& b : bodies)
        if (std::find(b->actions.begin(), b->actions.end(), action) != b->actions.end()) return true;
    return false;
}

// Maps a Bullet object and child index back to a box. An index that fits no child still works for
// a body with a single box; with several boxes the answer is null, and callers skip that contact.
ColliderRec* PhysicsWorld::Impl::colliderOf(const btCollisionObject* o, int childIndex) const {
    switch (o->getUserIndex()) {
    case detail::KindCollider: return static_cast<ColliderRec*>(o->getUserPointer());
    case detail::KindBody: {
        auto* b = static_cast<BodyRec*>(o->getUserPointer());
        if (childIndex >= 0 && size_t(childIndex) < b->children.size()) return b->children[size_t(childIndex)];
        if (b->children.size() == 1) return b->children[0];
        return nullptr;
    }
    default: return nullptr;
    }
}

// Collects the pairs that began to touch in this step by comparing Bullet's contact points with
// the pairs of the step before. Pairs that were touching already are carried over without an
// event.
void PhysicsWorld::Impl::gatherContacts(std::vector<detail::NewContact>& began) {
    std::unordered_map<uint64_t, bool>& now = touchingNext;
    now.clear();
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* oa = m->getBody0();
        const btCollisionObject* ob = m->getBody1();
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderRec* ca = colliderOf(oa, pt.m_index0);
            ColliderRec* cb = colliderOf(ob, pt.m_index1);
            if (!ca || !cb || ca == cb) continue;
            if (ca->owner && ca->owner == cb->owner) continue;
            bool trigger = ca->trigger || cb->trigger;
            if (trigger) {
                // A trigger is reported only if at least one side belongs to a body; two boxes
                // standing on their own are ignored.
                if (!ca->owner && !cb->owner) continue;
            } else {
                // Solid pairs need a dynamic body on one side, so kinematic against static or
                // kinematic reports nothing.
                bool dynamicA = ca->owner && !ca->owner->kinematic;
                bool dynamicB = cb->owner && !cb->owner->kinematic;
                if (!dynamicA && !dynamicB) continue;
            }
            uint64_t ga = ca->handle.gen, gb = cb->handle.gen;
            // The smaller generation goes into the high half, so 7 with 3 and 3 with 7 give the
            // same key. This needs generations that differ between boxes and fit in 32 bits.
            uint64_t key = ga < gb ? (ga << 32 | gb) : (gb << 32 | ga);
            auto before = touching.find(key);
            // The kind must match as well: a pair whose box switched from solid to trigger counts
            // as new and is reported again.
            bool wasTouching = before != touching.end() && before->second == trigger;
            // With a gap of 0.01 a new pair is ignored, while a pair that touched in the last step
            // stays in the set.
            if (pt.getDistance() > kTouchDistance && !wasTouching) continue;
            // Several points, or several manifolds, can belong to one pair; the first to get here
            // records it and the others are dropped.
            if (!now.emplace(key, trigger).second) continue;
            if (wasTouching) continue;
            detail::NewContact e;
            e.trigger = trigger;
            SceneObject& a = ca->comp->object();
            SceneObject& b = cb->comp->object();
            e.a = a.handle();
            e.b = b.handle();
            // Filled only if the body sits on another object than the box, so an object holding
            // both is told once.
            if (ca->owner && &ca->owner->comp->object() != &a) e.bodyA = ca->owner->comp->object().handle();
            if (cb->owner && &cb->owner->comp->object() != &b) e.bodyB = cb->owner->comp->object().handle();
            began.push_back(e);
        }
    }
    std::swap(touching, touchingNext);
}

// Runs one fixed step from start to end. Contact events are gathered completely before the first
// is sent.
void PhysicsWorld::Impl::step(float h) {
    sync(true);
    // Taken after the sync, so poses set by code or by queued moves are the baseline that frozen
    // axes return to.
    for (auto& b : bodies)
        if (b->inWorld) b->before = b->body->getWorldTransform();
    stepping = true;
    // Zero substeps makes Bullet advance by exactly h in one step, without its own time
    // accumulator.
    dynamics.stepSimulation(h, 0, h);
    stepping = false;
    ++steps;
    for (auto& b : bodies)
        if (b->inWorld) writeBack(*b);

    std::vector<detail::NewContact> began;
    gatherContacts(began);
    // Game code from here on: it may destroy, disable or move anything.
    for (const detail::NewContact& e : began) {
        // Handles are resolved again for every message, since an earlier handler may have
        // destroyed either object; the message is then dropped. For a box on a child of body R
        // hitting the ground, the box, R and the ground are each told once.
        auto send = [&](Handle to, Handle other) {
            if (!to) return;
            SceneObject* x = world.resolve(to);
            SceneObject* y = world.resolve(other);
            if (!x || !y) return;
            if (e.trigger) world.dispatchTriggerEnter(*x, *y);
            else world.dispatchCollisionEnter(*x, *y);
        };
        send(e.a, e.b);
        send(e.bodyA, e.b);
        send(e.b, e.a);
        send(e.bodyB, e.a);
    }
}

namespace {

// Where a ray (from + dir·t, dir of unit length) enters a box given by its pose and
// half extents: t and the outward normal there. Misses, and rays starting inside
// the box, return false.
bool rayBox(const btVector3& from, const btVector3& dir, const btTransform& pose, const btVector3& half, btScalar& t,
            btVector3& normal) {
    const btMatrix3x3& basis = pose.getBasis();
    // The ray is turned into the box's own axes, where the box is a pair of planes per axis. The
    // transpose serves as the inverse because the basis is a pure rotation.
    btVector3 o = basis.transpose() * (from - pose.getOrigin());
    btVector3 d = basis.transpose() * dir;
    btScalar tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
        // Nearly parallel to this pair of planes: dividing would blow up, and the ray either lies
        // between them throughout or misses.
        if (std::fabs(d[i]) < btScalar(1e-9)) {
            if (std::fabs(o[i]) > half[i]) return false;
            continue;
        }
        btScalar inv = btScalar(1) / d[i];
        // Distances to the two planes. From (-5, 0, 0) along +X into a box with half extents of 1
        // they are 4 and 6, so the entry is at 4 with normal (-1, 0, 0).
        btScalar t1 = (-half[i] - o[i]) * inv, t2 = (half[i] - o[i]) * inv;
        btScalar sgn = -1;
        if (t1 > t2) {
            std::swap(t1, t2);
            sgn = 1;
        }
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            side = sgn;
        }
        tmax = std::min(tmax, t2);
        // Entered one pair of planes only after leaving another, so the ray passes by the box.
        if (tmin > tmax) return false;
    }
    // A negative entry means that the start is inside the box or the box lies behind it.
    if (axis < 0 || tmin < 0) return false;
    btVector3 n(0, 0, 0);
    n[axis] = side;
    t = tmin;
    normal = basis * n;
    return true;
}

// Keeps the nearest box among the objects offered to it. The grid path and Bullet's tree walk both
// feed it through process(), so they judge hits by the same rules.
struct ClosestBox : btBroadphaseRayCallback {
    ClosestBox(const PhysicsWorld::Impl& impl, const PhysicsWorld::Impl::RayQuery& q, const btVector3& from,
               const btVector3& dir, btScalar length)
        : impl(impl), q(q), from(from), dir(dir), best(length) {
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        // Stays at the full length even after a hit, so which objects are offered does not depend
        // on their order.
        m_lambda_max = length;
    }
    const PhysicsWorld::Impl& impl;
    const PhysicsWorld::Impl::RayQuery& q;
    btVector3 from, dir;
    btScalar best;
    PhysicsWorld::Impl::RayResult result;
    // The closest hit so far is as close as an earlier, different one: which of the
    // two is kept depends on the order the boxes were looked at.
    bool tie = false;

    // Tests one box, with its own layer, since a compound's group mixes the layers of all its
    // boxes.
    void consider(ColliderRec* c, const btCollisionObject* o, const btTransform& pose, const btBoxShape& box) {
        if (!c || !(layerBit(c->layer) & q.mask)) return;
        btScalar t;
        btVector3 n;
        // A ball is cast as a ray against a box grown by its radius on every side: half extents of
        // 0.5 and a radius of 0.3 are tested as 0.8, with square corners.
        btVector3 half = box.getHalfExtentsWithMargin() + btVector3(q.radius, q.radius, q.radius);
        if (!rayBox(from, dir, pose, half, t, n) || t > best) return;
        // Worked out before best changes. A strictly closer hit sets it back to false, so only a
        // draw for the final place counts.
        tie = t == best && result.collider && (result.collider != c || result.object != o);
        best = t;
        result.collider = c;
        result.object = o;
        result.distance = t;
        result.normal = n;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!(uint32_t(proxy->m_collisionFilterGroup) & q.mask)) return true;
        if (!q.triggers && !o->hasContactResponse()) return true;
        if (q.staticOnly && !o->isStaticObject()) return true;
        // The id covers the body and the boxes riding on it; 0 excludes nothing.
        if (q.excludeBody && o->getUserIndex2() == q.excludeBody) return true;
        const btTransform& pose = o->getWorldTransform();
        if (o->getUserIndex() == detail::KindCollider) {
            auto* c = static_cast<ColliderRec*>(o->getUserPointer());
            if (c->shape) consider(c, o, pose, *c->shape);
        } else if (o->getUserIndex() == detail::KindBody && o->getCollisionShape()->isCompound()) {
            auto* b = static_cast<const BodyRec*>(o->getUserPointer());
            auto* compound = static_cast<const btCompoundShape*>(o->getCollisionShape());
            int n = std::min(compound->getNumChildShapes(), int(b->children.size()));
            for (int i = 0; i < n; ++i)
                consider(b->children[size_t(i)], o, pose * compound->getChildTransform(i),
                         *static_cast<const btBoxShape*>(compound->getChildShape(i)));
        }
        return true;
    }
};

} // namespace

// Tries the grid of static boxes first and falls back to Bullet's tree. out is written only on a
// hit.
bool PhysicsWorld::Impl::rayClosest(const btVector3& from, const btVector3& to, const RayQuery& q,
                                    RayResult& out) const {
    btVector3 d = to - from;
    btScalar length = d.length();
    // Catches a ray of no length, and NaN too, before the division by length.
    if (!(length > btScalar(0))) return false;
    ClosestBox cb(*this, q, from, d / length, length);
    btVector3 r(q.radius, q.radius, q.radius);
    const btVector3 aabbMin = -r, aabbMax = r;
    // Bullet's ray test walks its broadphase trees and offers every object whose
    // leaf bounds the ray meets (a tree node's bounds hold its children's, and the
    // test gives a wider box no fewer hits, so a leaf is reached exactly when its
    // own test passes). Here the same leaf test is put to the static boxes the grid
    // picks and to every other object (a few: bodies and what rides on them), so
    // the same objects are offered. Only the order differs, which matters only when
    // two different boxes are met at exactly the same distance: then Bullet's own
    // walk decides. Long rays across the town and a world the grid does not account
    // for go to Bullet straight away.
    bool answered = false;
    const btAlignedObjectArray<btRigidBody*>& others = dynamics.nonStatic();
    // The grid is used only if it accounts for everything: 200 boxes in it and 5 other bodies must
    // make up all 205 objects. One static object not filed there sends the ray to the tree.
    if (gridRays && still.size() + size_t(others.size()) == size_t(dynamics.getNumCollisionObjects())) {
        btVector3 lo = from, hi = from;
        lo.setMin(to);
        hi.setMax(to);
        auto offer = [&](const btCollisionObject& o) {
            const auto* proxy = static_cast<const btDbvtProxy*>(o.getBroadphaseHandle());
            if (!proxy) return;
            // Widened by the cast's radius, the way Bullet's own ray test widens a leaf.
            btVector3 bounds[2] = {proxy->leaf->volume.Mins() - aabbMax, proxy->leaf->volume.Maxs() - aabbMin};
            btScalar tmin = 1;
            if (btRayAabb2(from, cb.m_rayDirectionInverse, cb.m_signs, bounds, tmin, 0, cb.m_lambda_max))
                cb.process(proxy);
        };
        answered = still.visit(lo - r, hi + r, offer);
        if (answered) {
            // None of these objects is static, so a static-only query need not offer them.
            if (!q.staticOnly)
                for (int i = 0; i < others.size(); ++i) offer(*others[i]);
            answered = !cb.tie;
        }
    }
    std::optional<ClosestBox> tree;
    if (answered) {
        ++gridAnswers;
    } else {
        ++treeAnswers;
        // Starts with a fresh collector, so nothing found on the grid path carries over into the
        // tree's answer.
        tree.emplace(*this, q, from, d / length, length);
        const_cast<detail::Broadphase&>(broadphase).rayTest(from, to, *tree, aabbMin, aabbMax);
    }
    const ClosestBox& best = answered ? cb : *tree;
    if (!best.result.collider) return false;
    out = best.result;
    out.fraction = best.result.distance / length;
    out.point = from + best.dir * best.result.distance;
    return true;
}

bool PhysicsWorld::Impl::sphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                                    float maxDistance, uint32_t layerMask, bool staticOnly) {
    float len = glm::length(direction);
    // Written as negated comparisons so that NaN fails them too. A zero direction, or a distance
    // of zero or less, is a miss, and hit stays untouched.
    if (!(len > 1e-12f) || !std::isfinite(len) || !(maxDistance > 0)) return false;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return false;
    if (!(radius >= 0) || !std::isfinite(radius)) return false;
    float dist = std::min(maxDistance, kMaxRayDistance);
    Vec3 dir = direction / len;
    // Puts Transforms moved since the last step in place first, without applying queued body
    // moves.
    sync(false);
    RayQuery q;
    q.mask = layerMask;
    // A ball never stops at triggers; raycast() leaves that choice to its caller.
    q.triggers = false;
    q.staticOnly = staticOnly;
    q.radius = radius;
    RayResult r;
    if (!rayClosest(toBt(origin), toBt(origin + dir * dist), q, r)) return false;
    hit.point = toVec3(r.point); // the ball's centre where it touches
    hit.normal = toVec3(r.normal);
    hit.distance = r.distance;
    hit.collider = r.collider->comp;
    hit.object = &r.collider->comp->object();
    return true;
}

bool PhysicsWorld::Impl::raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
                                 uint32_t layerMask, bool hitTriggers) {
    float len = glm::length(direction);
    if (!(len > 1e-12f) || !std::isfinite(len) || !(maxDistance > 0)) return false;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return false;
    float dist = std::min(maxDistance, kMaxRayDistance);
    // Unit length, so the distance reported is in world units however long the direction passed in
    // was.
    Vec3 dir = direction / len;
    sync(false);
    RayQuery q;
    q.mask = layerMask;
    q.triggers = hitTriggers;
    RayResult r;
    if (!rayClosest(toBt(origin), toBt(origin + dir * dist), q, r)) return false;
    hit.point = toVec3(r.point);
    hit.normal = toVec3(r.normal);
    hit.distance = r.distance;
    hit.collider = r.collider->comp;
    hit.object = &r.collider->comp->object();
    return true;
}

} // namespace bl
