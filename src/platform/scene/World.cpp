/*
 * Runs the life of scene objects and their components, from creation through the frame loop to
 * destruction. Both sit in slots reached by a handle of index and generation; freeing a slot
 * renews its generation, so old handles resolve to null. Objects are built staged, without hooks,
 * then activated as a tree, which wakes components and queues their starts. Each frame runs
 * starts, fixed steps, updates, routines, delayed calls and late updates, and only then frees what
 * was marked for destruction. Hooks may change almost anything, so loops here work on copies,
 * fixed counts or handles resolved again.
 */
#include "platform/scene/World.h"

#include <algorithm>
#include <atomic>
#include <cassert>

#include "platform/log/Log.h"
#include "platform/scene/SceneManager.h"

namespace bl {

namespace {
// The newest living world, head of a chain linked through previous_. The free resolve functions
// ask this one alone, so handles of an older world read as null while a newer one exists.
World* g_current = nullptr;
uint64_t g_componentChanges = 0; // see SceneObject::componentsVersion
// Process-wide, so a handle from a world that is gone never matches a new slot.
std::atomic<uint32_t> g_nextGen{1};
uint32_t nextGen() {
    uint32_t g = g_nextGen.fetch_add(1);
    // When the 32-bit counter wraps, 0 is passed over, so no slot in use is given generation 0.
    if (g == 0) g = g_nextGen.fetch_add(1);
    return g;
}
} // namespace

SceneObject* resolveObject(Handle h) { return g_current ? g_current->resolve(h) : nullptr; }
Component* resolveComponent(Handle h) { return g_current ? g_current->resolveC(h) : nullptr; }

// The scene manager is built before g_current is set, so during its constructor World::current()
// is still the previous world, if there is one.
World::World() : scenes_(std::make_unique<SceneManager>(*this)) {
    previous_ = g_current;
    g_current = this;
}

World::~World() {
    // Tear down without hooks: game code must not run while the world dies.
    for (auto& e : routines_) destroyRoutine(*e);
    routines_.clear();
    // Starting from roots is enough, as freeTree takes everything below them. It empties slots but
    // never resizes objects_, so the loop stays valid. Systems are still told of each freed
    // component and object, which is why they must outlive this step.
    for (auto& s : objects_)
        if (s.obj && !s.obj->transform.parent()) freeTree(*s.obj, false);
    scenes_.reset();
    // The world's own systems go last, newest first: nothing is left for them to step.
    systems_.clear();
    while (!ownedSystems_.empty()) ownedSystems_.pop_back();
    // Worlds may end in any order (a world replaced in place ends after its successor
    // was made): take this one out of the chain wherever it is.
    if (g_current == this) g_current = previous_;
    else
        for (World* w = g_current; w; w = w->previous_)
            if (w->previous_ == this) {
                w->previous_ = previous_;
                break;
            }
}

World& World::current() {
    assert(g_current && "no World exists");
    return *g_current;
}
bool World::exists() { return g_current != nullptr; }

// Objects that are staged or waiting to be destroyed still resolve; callers that must not touch
// them check the flags themselves.
SceneObject* World::resolve(Handle h) const {
    if (!h || h.index >= objects_.size()) return nullptr;
    auto& s = objects_[h.index];
    return s.gen == h.gen ? s.obj.get() : nullptr;
}

Component* World::resolveC(Handle h) const {
    if (!h || h.index >= components_.size()) return nullptr;
    auto& s = components_[h.index];
    return s.gen == h.gen ? s.comp : nullptr;
}

// ---------------------------------------------------------------- objects


SceneObject& World::createStaged(std::string name, int sceneId) {
    // A freed slot is used again before the array grows, so slot order is not creation order.
    uint32_t index;
    if (!freeObjects_.empty()) {
        index = freeObjects_.back();
        freeObjects_.pop_back();
    } else {
        index = uint32_t(objects_.size());
        objects_.emplace_back();
    }
    auto& slot = objects_[index];
    slot.obj.reset(makeSceneObject(*this, std::move(name)));
    slot.gen = nextGen();
    slot.obj->handle_ = {index, slot.gen};
    slot.obj->sceneId_ = sceneId;
    slot.obj->staged_ = true;
    return *slot.obj;
}

SceneObject& World::createObject(std::string name, Transform* parent) {
    SceneObject& o = createStaged(std::move(name), scenes_->activeSceneId());
    if (parent) {
        // The object is still staged, so parentChanged ignores this call and the scene id has to
        // be copied by hand below. The local pose is kept, which puts the new object at the
        // parent's origin.
        o.transform.setParent(parent, false);
        o.sceneId_ = parent->object().sceneId_;
    }
    activateStaged(o);
    return o;
}

void World::activateStaged(SceneObject& root) {
    // Unstage the whole tree first so that creation steps can see their siblings.
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->staged_ = false;
        for (Transform* c : o->transform.children()) stack.push_back(&c->object());
    }
    // Under an inactive parent, or with its own flag off, the tree is left unstaged but asleep; a
    // later setActive wakes it.
    Transform* p = root.transform.parent();
    bool parentActive = !p || p->object().activeInHierarchy_;
    if (root.activeSelf_ && parentActive) activateTree(root);
}

void World::discardStaged(SceneObject& root) { freeTree(root, false); }

// Frees the topmost staged objects of one scene, their descendants going with them. Handles are
// gathered first and resolved again before each free, so one that has gone in the meantime is
// skipped.
void World::discardStagedOfScene(int sceneId) {
    std::vector<Handle> roots;
    for (auto& s : objects_) {
        SceneObject* o = s.obj.get();
        if (!o || !o->staged_ || o->sceneId_ != sceneId) continue;
        Transform* p = o->transform.parent();
        if (!p || !p->object().staged_) roots.push_back(o->handle_);
    }
    for (Handle h : roots)
        if (SceneObject* o = resolve(h)) freeTree(*o, false);
}

// Wakes an object and its active descendants, parents first. Each component gets awake and then
// onEnable before the next one is touched, and a hook that turns the object off again ends the
// walk at once.
void World::activateTree(SceneObject& obj) {
    if (obj.pendingDestroy_ && obj.live_) return;
    obj.activeInHierarchy_ = true;
    obj.live_ = true;
    // Index loop: awake may add components to its own object.
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        Component& c = *obj.components_[i];
        // A disabled component is woken too; only onEnable waits until it is enabled.
        if (!c.awoken_) awakeComponent(c);
        if (!obj.activeInHierarchy_) return; // awake deactivated it
        if (c.enabled_ && !c.destroyed_) enableComponent(c);
        if (!obj.activeInHierarchy_) return;
    }
    // A copy, because hooks may reparent or add children. A child that awake created under this
    // object has already been activated by createObject, and the activeInHierarchy_ test below
    // keeps it from being entered twice.
    std::vector<Transform*> kids = obj.transform.children();
    for (Transform* t : kids) {
        SceneObject& ch = t->object();
        if (resolve(ch.handle()) && ch.activeSelf_ && !ch.activeInHierarchy_ && obj.activeInHierarchy_)
            activateTree(ch);
    }
}

void World::deactivateTree(SceneObject& obj) {
    if (!obj.activeInHierarchy_) return;
    // Cleared before the hooks, so that onDisable already sees the object as inactive and
    // startRoutine refuses new routines on it.
    obj.activeInHierarchy_ = false;
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        Component& c = *obj.components_[i];
        disableComponent(c);
        // Routines and delayed calls end here for good; activating the object again does not bring
        // them back.
        stopRoutines(c);
        cancelInvoke(c, {});
    }
    // The children's activeSelf_ is left alone, so those that were on come back with their parent.
    std::vector<Transform*> kids = obj.transform.children();
    for (Transform* t : kids) deactivateTree(t->object());
}

void World::awakeComponent(Component& c) {
    // Set before the hook so that awake cannot be entered twice. The lists are joined once in a
    // component's life and in waking order, which is therefore the order its hooks run in; while
    // disabled it stays listed and runList skips it.
    c.awoken_ = true;
    uint32_t h = c.type_->hooks;
    if (h & HookUpdate) updates_.push_back(c.handle_);
    if (h & HookLateUpdate) lateUpdates_.push_back(c.handle_);
    if (h & HookFixedUpdate) fixedUpdates_.push_back(c.handle_);
    if (h & HookAwake) c.awake();
}

void World::enableComponent(Component& c) {
    if (c.enabledCalled_ || c.destroyed_) return;
    c.enabledCalled_ = true;
    // Switching a component off and on before its start queues it twice; runStarts drops the
    // second entry because started_ is set by then.
    if (!c.started_) starts_.push_back(c.handle_);
    if (c.type_->hooks & HookOnEnable) c.onEnable();
}

void World::disableComponent(Component& c) {
    // enabledCalled_ pairs the hooks: onDisable runs only after a matching onEnable.
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    if (c.type_->hooks & HookOnDisable) c.onDisable();
}

void World::setObjectActive(SceneObject& obj, bool active) {
    if (obj.activeSelf_ == active) return;
    obj.activeSelf_ = active;
    // On a staged object only the flag is recorded; activateStaged reads it later.
    if (obj.staged_) return;
    Transform* p = obj.transform.parent();
    bool parentActive = !p || p->object().activeInHierarchy_;
    // Under an inactive parent nothing wakes now, and activateTree picks the object up when the
    // parent becomes active.
    if (active && parentActive) activateTree(obj);
    else if (!active) deactivateTree(obj);
}

void World::setComponentEnabled(Component& c, bool enabled) {
    if (c.enabled_ == enabled) return;
    c.enabled_ = enabled;
    if (!c.object_->activeInHierarchy_ || c.object_->staged_) return;
    if (enabled) {
        // Happens when one component's awake enables a later component of the same object that has
        // not been woken yet; activateTree then finds it awake and does not repeat the hook.
        if (!c.awoken_) awakeComponent(c);
        enableComponent(c);
    } else {
        disableComponent(c);
    }
}

void World::parentChanged(SceneObject& obj) {
    // Staged objects and those never activated keep their scene id and active state when
    // reparented.
    if (obj.staged_ || !obj.live_) return;
    Transform* p = obj.transform.parent();
    bool shouldBeActive = obj.activeSelf_ && (!p || p->object().activeInHierarchy_);
    // A child takes its new parent's scene. An object detached to the root keeps the scene it had.
    if (p) moveToScene(obj, p->object().sceneId_);
    if (shouldBeActive && !obj.activeInHierarchy_) activateTree(obj);
    else if (!shouldBeActive && obj.activeInHierarchy_) deactivateTree(obj);
}

void World::moveToScene(SceneObject& root, int sceneId) {
    root.sceneId_ = sceneId;
    for (Transform* c : root.transform.children()) moveToScene(c->object(), sceneId);
}

void World::dontDestroyOnLoad(SceneObject& obj) {
    // Only whole trees survive; a child is carried by its root.
    SceneObject& root = obj.transform.root()->object();
    moveToScene(root, kSurvivingScene);
}

Component* World::attach(SceneObject& obj, const TypeInfo& type, std::unique_ptr<Component> c) {
    uint32_t index;
    if (!freeComponents_.empty()) {
        index = freeComponents_.back();
        freeComponents_.pop_back();
    } else {
        index = uint32_t(components_.size());
        components_.emplace_back();
    }
    auto& slot = components_[index];
    slot.gen = nextGen();
    // The slot holds a bare pointer while the object owns the component. The type is kept by
    // address too, so it must outlive the component.
    slot.comp = c.get();
    c->object_ = &obj;
    c->type_ = &type;
    c->handle_ = {index, slot.gen};
    Component* raw = c.get();
    obj.components_.push_back(std::move(c));
    // Makes kept getComponent answers out of date. It comes before awake, so a look-up made there
    // already finds the new component.
    obj.componentsVersion_ = ++g_componentChanges;
    // A component added to a live active object wakes at once.
    if (!obj.staged_ && obj.activeInHierarchy_) {
        awakeComponent(*raw);
        if (raw->enabled_ && obj.activeInHierarchy_ && !raw->destroyed_) enableComponent(*raw);
    }
    return raw;
}

// Only marks and queues. The objects still resolve until the end of the frame, but updates,
// starts, routines and delayed calls pass them over.
void World::destroy(SceneObject& obj) {
    if (obj.pendingDestroy_) return;
    // Descendants go with it and are skipped from now on, like the root.
    std::vector<SceneObject*> stack{&obj};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (!o->pendingDestroy_) {
            o->pendingDestroy_ = true;
            pendingDestroy_.push_back(o->handle_);
        }
        for (Transform* c : o->transform.children()) stack.push_back(&c->object());
    }
}

void World::destroy(Component& c) {
    if (c.destroyed_) return;
    c.destroyed_ = true;
    pendingComponentDestroy_.push_back(c.handle_);
}

void World::destroyImmediate(SceneObject& obj) { freeTree(obj, true); }

// Takes a component out of routines, delayed calls, systems and its slot, but does not delete it:
// the caller still owns it and must drop it afterwards.
void World::freeComponent(Component& c, bool runHooks) {
    if (runHooks) {
        disableComponent(c);
        if (c.awoken_ && (c.type_->hooks & HookOnDestroy)) c.onDestroy();
    }
    stopRoutines(c);
    // Marked rather than erased, as runInvokes may be in the middle of this vector.
    for (auto& e : invokes_)
        if (e.owner == c.handle_) e.cancelled = true;
    // Told while the component's handle still resolves.
    for (System* s : systems_) s->componentDestroyed(c);
    auto& slot = components_[c.handle_.index];
    slot.comp = nullptr;
    slot.gen = nextGen(); // stale from now on
    freeComponents_.push_back(c.handle_.index);
    listsDirty_ = true;
}

void World::freeTree(SceneObject& root, bool runHooks) {
    // Everything below root, parents before children.
    std::vector<SceneObject*> all;
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        all.push_back(o);
        auto& kids = o->transform.children();
        // Pushed in reverse so that they are popped in order: with children A and B, B goes on
        // first and A with all its descendants is handled before B.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->object());
    }
    // The hooks run in two full passes, onDisable over the whole tree and then onDestroy, before
    // anything is freed, so an onDestroy can still reach the other objects of the tree.
    if (runHooks) {
        for (SceneObject* o : all) {
            o->pendingDestroy_ = true;
            if (o->activeInHierarchy_) {
                o->activeInHierarchy_ = false;
                for (size_t i = 0; i < o->components_.size(); ++i) disableComponent(*o->components_[i]);
            }
        }
        for (SceneObject* o : all)
            for (size_t i = 0; i < o->components_.size(); ++i) {
                Component& c = *o->components_[i];
                if (c.awoken_ && (c.type_->hooks & HookOnDestroy)) {
                    c.awoken_ = false; // once
                    c.onDestroy();
                }
            }
    }
    // Every component leaves its slot before the first object is deleted, so a system told of one
    // object can still read the others.
    for (SceneObject* o : all) {
        for (auto& c : o->components_) freeComponent(*c, false);
        for (System* s : systems_) s->objectDestroyed(*o);
    }
    // Unlinked by hand instead of through setParent, whose parentChanged call could activate the
    // dying object when it is freed without hooks.
    if (Transform* p = root.transform.parent()) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &root.transform), sib.end());
        root.transform.parent_ = nullptr;
        root.transform.version_ = Transform::nextStamp();
    }
    for (SceneObject* o : all) {
        uint32_t index = o->handle_.index;
        auto& slot = objects_[index];
        // Renewed before the delete, so anything that looks the object up while it is being
        // destroyed gets null.
        slot.gen = nextGen();
        freeObjects_.push_back(index);
        slot.obj.reset(); // deletes o
    }
}

void World::endOfFrame() {
    // Pending objects go first, so the scene manager does not meet them. The lists are compacted
    // last, after both rounds have emptied slots.
    destroyPending();
    scenes_->endOfFrame();
    destroyPending(); // what the new scene's creation steps destroyed goes this frame too
    compactLists();
}

void World::destroyPending() {
    // onDestroy may destroy more; keep going until nothing is left.
    while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
        // Taken out of the member so that hooks can queue more while this batch is walked; the
        // outer loop then picks those up.
        auto comps = std::move(pendingComponentDestroy_);
        pendingComponentDestroy_.clear();
        for (Handle h : comps) {
            Component* c = resolveC(h);
            if (!c) continue;
            SceneObject& o = *c->object_;
            c->destroyed_ = false; // let the hooks run once
            freeComponent(*c, true);
            auto& v = o.components_;
            // This erase deletes the component, so it has to follow freeComponent, which still
            // uses it.
            v.erase(std::remove_if(v.begin(), v.end(), [&](auto& p) { return p.get() == c; }), v.end());
            o.componentsVersion_ = ++g_componentChanges;
        }
        auto objs = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (Handle h : objs) {
            // A destroyed parent queued its descendants as well. Freeing the parent's tree renews
            // their slots, so their own handles give null here and nothing is freed twice.
            SceneObject* o = resolve(h);
            if (o) freeTree(*o, true);
        }
    }
}

void World::compactLists() {
    // Only freeing a component makes a handle stale, so most of the work is skipped in frames that
    // free none. Pruning keeps the order of what remains.
    if (!listsDirty_) return;
    listsDirty_ = false;
    auto prune = [&](std::vector<Handle>& v) {
        v.erase(std::remove_if(v.begin(), v.end(), [&](Handle h) { return !resolveC(h); }), v.end());
    };
    prune(updates_);
    prune(lateUpdates_);
    prune(fixedUpdates_);
    prune(starts_);
}

// ---------------------------------------------------------------- frame

void World::frame(float realDelta) {
    // May be 0, and then no fixed step runs this frame. Starts come before every other hook
    // because runList skips components that have not started; one enabled later in the frame
    // therefore gets its first update in the next.
    int steps = clock_.beginFrame(realDelta);
    runStarts();
    for (int i = 0; i < steps; ++i) {
        clock_.inFixedStep = true;
        clock_.fixedTime += Clock::kFixedStep;
        runList(fixedUpdates_, &Component::fixedUpdate);
        // Copied on each step, since a system may add or remove systems while it runs.
        auto systems = systems_;
        for (System* s : systems) s->fixedStep(Clock::kFixedStep);
        clock_.inFixedStep = false;
    }
    runList(updates_, &Component::update);
    runRoutines();
    runInvokes();
    {
        auto systems = systems_;
        for (System* s : systems) s->frameStep();
    }
    runList(lateUpdates_, &Component::lateUpdate);
    {
        auto systems = systems_;
        for (System* s : systems) s->lateStep();
    }
    endOfFrame();
}

void World::runStarts() {
    // Moved out, so a component enabled by one of these starts waits for the next frame's call.
    auto pending = std::move(starts_);
    starts_.clear();
    for (Handle h : pending) {
        Component* c = resolveC(h);
        // Dropping the entry of an inactive component loses nothing: enableComponent queues it
        // again, as started_ is still false.
        if (!c || c->started_ || !c->isActiveAndEnabled() || c->object_->pendingDestroy_) continue;
        c->started_ = true;
        if (c->type_->hooks & HookStart) c->start();
    }
}

void World::runList(std::vector<Handle>& list, void (Component::*hook)()) {
    // A copy, as hooks may add to or take from the list (a hook that runs a nested
    // list gets the next copy).
    size_t depth = snapshotDepth_++;
    // Gives the level back on every way out, an exception from a hook included.
    struct Leave {
        size_t& d;
        ~Leave() { --d; }
    } leave{snapshotDepth_};
    if (snapshots_.size() <= depth) snapshots_.resize(depth + 1);
    snapshots_[depth].assign(list.begin(), list.end());
    // (A nested list may move this copy to a new place in snapshots_, never its elements.)
    const Handle* copy = snapshots_[depth].data();
    size_t n = snapshots_[depth].size();
    for (size_t i = 0; i < n; ++i) {
        // Resolved one at a time, because an earlier hook in this pass may have freed the
        // component.
        Component* c = resolveC(copy[i]);
        if (!c || !c->started_ || c->destroyed_ || c->object_->pendingDestroy_ || !c->isActiveAndEnabled())
            continue;
        (c->*hook)();
    }
}

// Tells a's components about b, and not the other way round. Handles are taken up front because a
// hook may free either object: the loop ends if b is gone, or if a is gone, before its component
// list is read again.
void World::dispatchTriggerEnter(SceneObject& a, SceneObject& b) {
    Handle ha = a.handle(), hb = b.handle();
    for (size_t i = 0; i < a.components_.size(); ++i) {
        Component& c = *a.components_[i];
        if ((c.type_->hooks & HookTriggerEnter) && c.isActiveAndEnabled() && !c.destroyed_) {
            SceneObject* other = resolve(hb);
            if (!other) return;
            c.onTriggerEnter(*other);
            if (!resolve(ha)) return;
        }
    }
}

// Keeps the same rules as dispatchTriggerEnter, for the collision hook.
void World::dispatchCollisionEnter(SceneObject& a, SceneObject& b) {
    Handle ha = a.handle(), hb = b.handle();
    for (size_t i = 0; i < a.components_.size(); ++i) {
        Component& c = *a.components_[i];
        if ((c.type_->hooks & HookCollisionEnter) && c.isActiveAndEnabled() && !c.destroyed_) {
            SceneObject* other = resolve(hb);
            if (!other) return;
            c.onCollisionEnter(*other);
            if (!resolve(ha)) return;
        }
    }
}

// ---------------------------------------------------------------- routines

void Routine::promise_type::unhandled_exception() {
    // Not rethrown, so the routine counts as ended and an awaiting caller is resumed as after a
    // normal end.
    BL_ERROR("routine ended by an exception");
}

std::coroutine_handle<> Routine::await_suspend(Handle caller) noexcept {
    // The two links serve opposite directions: innermost follows child down to the routine to
    // resume, and driveRoutine follows parent up when one ends. The Child wait keeps the caller
    // asleep meanwhile.
    caller.promise().child = h_;
    caller.promise().wait = {RoutineWait::Kind::Child, 0, 0, {}};
    h_.promise().parent = caller;
    return h_; // the awaited routine starts now
}

void WaitForSeconds::await_suspend(Routine::Handle h) const noexcept {
    Clock& c = World::current().clock();
    // The target is an absolute time: 0.5 seconds asked for at time 10 gives 10.5. The frame
    // number is kept as well, so a wait of 0 still lasts until the next frame.
    h.promise().wait = {RoutineWait::Kind::Scaled, c.time + double(seconds), c.frameCount, {}};
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
    Clock& c = World::current().clock();
    // Measured on unscaledTime instead of the scaled clock.
    h.promise().wait = {RoutineWait::Kind::Real, c.unscaledTime + double(seconds), c.frameCount, {}};
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = {RoutineWait::Kind::Frame, 0, World::current().clock().frameCount, {}};
}

void WaitUntil::await_suspend(Routine::Handle h) noexcept {
    // The condition moves into the promise, where driveRoutine tests it from the next frame on.
    h.promise().wait = {RoutineWait::Kind::Until, 0, World::current().clock().frameCount, std::move(pred)};
}

RoutineId World::startRoutine(Component& owner, Routine routine) {
    // From here on this function owns the coroutine, so each way out must store or destroy it.
    Routine::Handle h = routine.release();
    if (!h) return 0;
    if (!owner.object_->activeInHierarchy_ || owner.destroyed_) {
        BL_WARN("routine not started: '", owner.object_->name, "' is inactive");
        h.destroy();
        return 0;
    }
    auto e = std::make_unique<RoutineEntry>();
    e->owner = owner.handle_;
    e->id = nextRoutineId_++;
    e->root = h;
    // The entry lives on the heap, so this reference holds even if the first run starts more
    // routines and routines_ grows.
    RoutineEntry& ref = *e;
    routines_.push_back(std::move(e));
    RoutineId id = ref.id;
    // The part up to the first wait runs right here, inside the caller. A routine that ends at
    // once is freed now, its entry stays until runRoutines sweeps it, and its id is returned all
    // the same.
    if (driveRoutine(ref, true) || ref.stopped) destroyRoutine(ref);
    return id;
}

static Routine::Handle innermost(Routine::Handle h) {
    while (h.promise().child) h = h.promise().child;
    return h;
}

// Resumes the routine's innermost awaited routine if its wait is over, then lets
// every routine that ended hand control back to its caller. Returns true when the
// whole routine has ended.
bool World::driveRoutine(RoutineEntry& e, bool firstRun) {
    // While this is set, stopping the routine only marks it, as a coroutine cannot be destroyed
    // while it is executing.
    e.running = true;
    Routine::Handle h = innermost(e.root);
    bool resume = firstRun;
    if (!firstRun && !h.done()) {
        auto& w = h.promise().wait;
        // No timed or conditional wait ends in the frame it began in.
        bool laterFrame = clock_.frameCount > w.frame;
        switch (w.kind) {
        case RoutineWait::Kind::None: resume = true; break;
        case RoutineWait::Kind::Frame: resume = laterFrame; break;
        // The small margin absorbs rounding in the summed time: 1.4999999995 already counts as
        // having reached 1.5.
        case RoutineWait::Kind::Scaled: resume = laterFrame && clock_.time + 1e-9 >= w.target; break;
        case RoutineWait::Kind::Real: resume = laterFrame && clock_.unscaledTime + 1e-9 >= w.target; break;
        case RoutineWait::Kind::Until: resume = laterFrame && w.until && w.until(); break;
        case RoutineWait::Kind::Child: resume = false; break;
        }
    }
    if (resume && !h.done()) {
        // Cleared before resuming, since the routine writes its next wait while it runs.
        h.promise().wait = {};
        h.resume();
    }
    // If A awaits B and B awaits C, the end of C resumes B at once, and should B end too, A goes
    // on in the same frame. A caller may also await something new that ends immediately, hence the
    // fresh innermost search on each turn.
    while (!e.stopped) {
        h = innermost(e.root);
        if (!h.done()) break;
        Routine::Handle parent = h.promise().parent;
        if (!parent) break; // the root ended
        // Without this, innermost would find the ended routine again and the caller would be
        // resumed over and over.
        parent.promise().child = {};
        parent.promise().wait = {};
        parent.resume();
    }
    e.running = false;
    return e.root.done();
}

void World::destroyRoutine(RoutineEntry& e) {
    if (e.root) e.root.destroy(); // destroys awaited routines with the frame
    // Emptied so that a second call does nothing; the entry itself stays until the sweep in
    // runRoutines.
    e.root = {};
    e.stopped = true;
}

void World::runRoutines() {
    // Routines started during this pass have already had their first run and wait for the next
    // frame. Entries are erased only after the loop, so the indexes hold.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& e = *routines_[i];
        if (e.stopped) continue;
        Component* c = resolveC(e.owner);
        if (!c) {
            destroyRoutine(e);
            continue;
        }
        if (c->destroyed_ || c->object_->pendingDestroy_) continue; // ends with it at the end of the frame
        // Also frees a routine that was stopped from within its own run.
        if (driveRoutine(e, false) || e.stopped) destroyRoutine(e);
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& e) { return e->stopped; }),
                    routines_.end());
}

void World::stopRoutine(Component& owner, RoutineId id) {
    for (auto& e : routines_)
        if (e->id == id && e->owner == owner.handle_ && !e->stopped) {
            if (e->running) e->stopped = true; // freed when it suspends
            else destroyRoutine(*e);
        }
}

void World::stopRoutines(Component& owner) {
    for (auto& e : routines_)
        if (e->owner == owner.handle_ && !e->stopped) {
            if (e->running) e->stopped = true;
            else destroyRoutine(*e);
        }
}

size_t World::routineCount() const {
    size_t n = 0;
    // Stopped entries may linger until the next sweep, so they are left out.
    for (auto& e : routines_)
        if (!e->stopped && e->root && !e->root.done()) ++n;
    return n;
}

// ---------------------------------------------------------------- delayed calls

void World::invoke(Component& owner, std::string_view method, float seconds, float interval) {
    // Looked up now only to warn early; runInvokes finds the method again by name when the call is
    // due.
    if (!owner.type_->findMethod(method)) {
        BL_WARN("invoke: ", owner.type_->name, " has no method '", method, "'");
        return;
    }
    // A negative interval means a single call.
    invokes_.push_back({owner.handle_, std::string(method), clock_.time + double(seconds), interval,
                        clock_.frameCount, false});
}

void World::cancelInvoke(Component& owner, std::string_view method) {
    // An empty name matches every call of this owner. Entries are only marked, and runInvokes
    // sweeps them.
    for (auto& e : invokes_)
        if (e.owner == owner.handle_ && (method.empty() || e.method == method)) e.cancelled = true;
}

bool World::isInvoking(const Component& owner, std::string_view method) const {
    for (auto& e : invokes_)
        if (!e.cancelled && e.owner == owner.handle_ && (method.empty() || e.method == method)) return true;
    return false;
}

void World::runInvokes() {
    // Calls added by the methods run below wait for the next frame, even if they are already due.
    size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        if (invokes_[i].cancelled || clock_.time + 1e-9 < invokes_[i].due) continue;
        Component* c = resolveC(invokes_[i].owner);
        if (!c) {
            invokes_[i].cancelled = true;
            continue;
        }
        if (c->destroyed_ || c->object_->pendingDestroy_) continue; // cancelled when it is freed
        std::string method = invokes_[i].method;
        // Counted from the last due time, not from now, so late frames do not add up: due 2.0 with
        // interval 0.5, run at 2.1, is next due at 2.5. The entry is updated before the call, so
        // the method can cancel itself.
        if (invokes_[i].interval >= 0) invokes_[i].due += std::max(invokes_[i].interval, 1e-4f);
        else invokes_[i].cancelled = true;
        // The vector may grow during the call; index again afterwards.
        if (const MethodInfo* m = c->type_->findMethod(method)) m->call(*c, {});
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](auto& e) { return e.cancelled; }),
                   invokes_.end());
}

// ---------------------------------------------------------------- lookups

std::vector<Component*> World::liveComponents(bool includeInactive) const {
    // Results follow slot order, which need not be creation order once slots have been reused.
    std::vector<Component*> out;
    for (auto& s : objects_) {
        SceneObject* o = s.obj.get();
        if (!o || o->staged_ || o->pendingDestroy_) continue;
        if (!includeInactive && !o->activeInHierarchy_) continue;
        for (auto& c : o->components_)
            if (!c->destroyed_) out.push_back(c.get());
    }
    return out;
}

Component* World::findComponentByTypeName(std::string_view typeName, bool includeInactive) const {
    // Matches the exact type name, not base types, and gathers all live components on each call.
    for (auto* c : liveComponents(includeInactive))
        if (c->type_->name == typeName) return c;
    return nullptr;
}

// Sees active objects only; if several share the name, the one in the lowest slot is returned.
SceneObject* World::find(std::string_view name) const {
    for (auto& s : objects_) {
        SceneObject* o = s.obj.get();
        if (o && !o->staged_ && !o->pendingDestroy_ && o->activeInHierarchy_ && o->name == name) return o;
    }
    return nullptr;
}

std::vector<SceneObject*> World::findWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (auto& s : objects_) {
        SceneObject* o = s.obj.get();
        if (o && !o->staged_ && !o->pendingDestroy_ && o->activeInHierarchy_ && o->tag == tag) out.push_back(o);
    }
    return out;
}

// Unlike the searches above, this includes inactive objects and those waiting to be destroyed.
std::vector<SceneObject*> World::objectsOfScene(int sceneId) const {
    std::vector<SceneObject*> out;
    for (auto& s : objects_)
        if (s.obj && !s.obj->staged_ && s.obj->sceneId_ == sceneId) out.push_back(s.obj.get());
    return out;
}

std::vector<SceneObject*> World::rootObjects() const {
    std::vector<SceneObject*> out;
    for (auto& s : objects_)
        if (s.obj && !s.obj->staged_ && !s.obj->transform.parent()) out.push_back(s.obj.get());
    return out;
}

// Counts occupied slots, so staged and pending objects are included.
size_t World::objectCount() const { return objects_.size() - freeObjects_.size(); }

void World::addSystem(System* s) {
    // Adding a system twice has no effect, and the caller keeps ownership.
    if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) systems_.push_back(s);
}
void World::adoptSystem(std::unique_ptr<System> s, std::type_index type) {
    systems_.push_back(s.get());
    ownedSystems_.push_back({type, std::move(s)});
}
// Ends the stepping only; an adopted system stays owned by the world until the world ends.
void World::removeSystem(System* s) { systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end()); }

// ---------------------------------------------------------------- SceneObject / Component

SceneObject* makeSceneObject(World& w, std::string name) { return new SceneObject(w, std::move(name)); }

// Starts out inactive in the hierarchy; the world wakes it once it has a slot and a handle.
SceneObject::SceneObject(World& world, std::string n) : name(std::move(n)), world_(world) {}
SceneObject::~SceneObject() = default;

void SceneObject::setActive(bool active) { world_.setObjectActive(*this, active); }
void SceneObject::onParentChanged() { world_.parentChanged(*this); }

Component* SceneObject::addComponent(const TypeInfo& type) {
    if (!type.create) {
        BL_ERROR("component type ", type.name, " cannot be created");
        return nullptr;
    }
    return world_.attach(*this, type, type.create());
}

Component* SceneObject::findComponent(std::string_view typeName) const {
    // Compares the component's own type name, whereas getComponent also accepts derived types.
    for (auto& c : components_)
        if (c->type().name == typeName) return c.get();
    return nullptr;
}

Transform& Component::transform() const { return object_->transform; }
World& Component::world() const { return object_->world(); }
void Component::setEnabled(bool e) { object_->world().setComponentEnabled(*this, e); }
// Stays false until awake has begun, even on an active object.
bool Component::isActiveAndEnabled() const { return enabled_ && awoken_ && object_->activeInHierarchy(); }
RoutineId Component::startRoutine(Routine r) { return world().startRoutine(*this, std::move(r)); }
void Component::stopRoutine(RoutineId id) { world().stopRoutine(*this, id); }
void Component::stopAllRoutines() { world().stopRoutines(*this); }
void Component::invoke(std::string_view m, float s) { world().invoke(*this, m, s, -1); }
void Component::invokeRepeating(std::string_view m, float s, float interval) {
    world().invoke(*this, m, s, interval);
}
void Component::cancelInvoke(std::string_view m) {
    // An empty name is ignored here, because the world would take it to mean every call.
    if (!m.empty()) world().cancelInvoke(*this, m);
}
void Component::cancelInvoke() { world().cancelInvoke(*this, {}); }
// An empty name gives false for the same reason; the form without a name asks about any call.
bool Component::isInvoking(std::string_view m) const { return !m.empty() && world().isInvoking(*this, m); }
bool Component::isInvoking() const { return world().isInvoking(*this, {}); }

} // namespace bl
