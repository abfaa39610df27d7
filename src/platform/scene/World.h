#pragma once
// The world: every live scene object and component, the clock, routines, delayed
// calls and the engine systems (physics, tweens, ...). One world exists at a time
// and game code reaches it through World::current().
//
// One frame, in order:
//   1. first-frame steps (start) of components that have not started
//   2. physics ticks due: fixedUpdate of components, then each system's fixed step
//      (the physics world steps and then reports the contacts that began)
//   3. frame ticks (update)
//   4. routines whose wait is over
//   5. delayed calls that are due
//   6. systems' frame step (tweens)
//   7. late ticks (lateUpdate)
//   8. systems' late step (cameras, audio listeners, render prep)
//   9. end of frame: destruction of everything destroyed this frame, then the
//      pending scene load
// Each hook list is walked over a snapshot, so whatever is created during a pass
// starts on the next one, and whatever is destroyed or deactivated is skipped.
#include <typeindex>
#include <typeinfo>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/SceneObject.h"
#include "platform/time/Routine.h"
#include "platform/time/Time.h"

namespace bl {

class SceneManager;

// Engine modules that need a slot in the frame.
class System {
public:
    virtual ~System() = default;
    virtual void fixedStep(float /*h*/) {}
    virtual void frameStep() {}
    virtual void lateStep() {}
    // An object is about to be freed (its components have had onDestroy).
    virtual void objectDestroyed(SceneObject& /*obj*/) {}
    // A component is about to be freed.
    virtual void componentDestroyed(Component& /*c*/) {}
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world game code runs in. Asserts that one exists.
    static World& current();
    static bool exists();

    Clock& clock() { return clock_; }
    SceneManager& scenes() { return *scenes_; }

    // False when nothing this world holds is ever drawn (a headless run): then a
    // component whose only effect is the pose of something drawn, which nothing in
    // the game reads (no collider under it, no random number drawn, no event), may
    // leave the pose alone.
    bool drawn() const { return drawn_; }
    void setDrawn(bool drawn) { drawn_ = drawn; }

    // Runs one frame of `realDelta` seconds of unscaled time.
    void frame(float realDelta);

    // A new, empty, active object in the active scene, awake at once.
    SceneObject& createObject(std::string name, Transform* parent = nullptr);
    // Staged objects are built by the scene loader and templates; they get no hook
    // call until activateStaged().
    SceneObject& createStaged(std::string name, int sceneId);
    // Runs the creation steps of a staged tree (root and descendants) in order.
    void activateStaged(SceneObject& root);
    // Frees a staged tree without running any hook (a load that failed).
    void discardStaged(SceneObject& root);
    // Frees every staged object of a scene id (a load that failed half-way).
    void discardStagedOfScene(int sceneId);

    // Destroyed at the end of the frame; onDestroy runs then.
    void destroy(SceneObject& obj);
    void destroy(Component& c);
    // Destroyed now (scene unloads, tests).
    void destroyImmediate(SceneObject& obj);
    void dontDestroyOnLoad(SceneObject& obj);

    // Lookups over live (non-staged, not pending destruction) objects.
    SceneObject* find(std::string_view name) const; // active objects only
    std::vector<SceneObject*> findWithTag(std::string_view tag) const;
    template <typename T> T* findObjectOfType(bool includeInactive = false) const {
        for (auto* c : liveComponents(includeInactive))
            if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <typename T> std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto* c : liveComponents(includeInactive))
            if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }
    // The same into a vector the caller keeps (cleared first): a caller that looks
    // every frame reuses its storage instead of allocating anew.
    template <typename T> void findObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        out.clear();
        for (auto& s : objects_) {
            SceneObject* o = s.obj.get();
            if (!o || o->staged_ || o->pendingDestroy_ || (!includeInactive && !o->activeInHierarchy_))
                continue;
            for (auto& c : o->components_)
                if (!c->destroyed_)
                    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        }
    }
    Component* findComponentByTypeName(std::string_view typeName, bool includeInactive = false) const;
    std::vector<SceneObject*> objectsOfScene(int sceneId) const;
    std::vector<SceneObject*> rootObjects() const;
    size_t objectCount() const;

    // The world's own system of type T, made the first time it is asked for and
    // destroyed with the world, after every object: world.system<PhysicsWorld>().
    // T is made as T(World&); a system with a private constructor befriends World.
    template <class T> T& system() {
        if (T* s = findSystem<T>()) return *s;
        std::unique_ptr<T> made(new T(*this));
        T& s = *made;
        adoptSystem(std::move(made), typeid(T));
        return s;
    }
    // The world's own system of type T, or nullptr before anything asked for one.
    template <class T> T* findSystem() const {
        for (const OwnedSystem& o : ownedSystems_)
            if (o.type == std::type_index(typeid(T))) return static_cast<T*>(o.system.get());
        return nullptr;
    }

    // A system the caller owns, stepped until it is removed.
    void addSystem(System* s);
    void removeSystem(System* s);

    // Contacts reported by physics after its step.
    void dispatchTriggerEnter(SceneObject& a, SceneObject& b);
    void dispatchCollisionEnter(SceneObject& a, SceneObject& b);

    // Routines and delayed calls; game code goes through Component.
    RoutineId startRoutine(Component& owner, Routine routine);
    void stopRoutine(Component& owner, RoutineId id);
    void stopRoutines(Component& owner);
    size_t routineCount() const;
    void invoke(Component& owner, std::string_view method, float seconds, float interval);
    void cancelInvoke(Component& owner, std::string_view method);
    bool isInvoking(const Component& owner, std::string_view method) const;

    // Resolution of handles, for Ref<T>.
    SceneObject* resolve(Handle h) const;
    Component* resolveC(Handle h) const;

    // Called by SceneObject.
    Component* attach(SceneObject& obj, const TypeInfo& type, std::unique_ptr<Component> c);
    void setObjectActive(SceneObject& obj, bool active);
    void setComponentEnabled(Component& c, bool enabled);
    void parentChanged(SceneObject& obj);
    void moveToScene(SceneObject& root, int sceneId);

private:
    struct ObjSlot {
        std::unique_ptr<SceneObject> obj;
        uint32_t gen = 0;
    };
    struct CompSlot {
        Component* comp = nullptr;
        uint32_t gen = 0;
    };
    struct RoutineEntry {
        Handle owner;
        RoutineId id = 0;
        Routine::Handle root{};
        bool stopped = false;
        bool running = false;
    };
    struct InvokeEntry {
        Handle owner;
        std::string method;
        double due = 0;
        float interval = -1;
        uint64_t frame = 0;
        bool cancelled = false;
    };

    std::vector<Component*> liveComponents(bool includeInactive) const;
    void runStarts();
    void runList(std::vector<Handle>& list, void (Component::*hook)());
    // The lists' copies runList walks (one per nesting level), kept for their memory.
    std::vector<std::vector<Handle>> snapshots_;
    size_t snapshotDepth_ = 0;
    void runRoutines();
    void runInvokes();
    void endOfFrame();
    void destroyPending();
    void activateTree(SceneObject& obj);
    void deactivateTree(SceneObject& obj);
    void awakeComponent(Component& c);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void freeTree(SceneObject& root, bool runHooks);
    void freeComponent(Component& c, bool runHooks);
    bool driveRoutine(RoutineEntry& e, bool firstRun);
    void destroyRoutine(RoutineEntry& e);
    void compactLists();

    Clock clock_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<ObjSlot> objects_;
    std::vector<uint32_t> freeObjects_;
    std::vector<CompSlot> components_;
    std::vector<uint32_t> freeComponents_;
    std::vector<Handle> updates_, lateUpdates_, fixedUpdates_, starts_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<InvokeEntry> invokes_;
    std::vector<Handle> pendingDestroy_;
    std::vector<Handle> pendingComponentDestroy_;
    struct OwnedSystem {
        std::type_index type;
        std::unique_ptr<System> system;
    };
    void adoptSystem(std::unique_ptr<System> s, std::type_index type);
    std::vector<System*> systems_;           // stepped in this order
    std::vector<OwnedSystem> ownedSystems_; // made by system<T>(), freed last
    RoutineId nextRoutineId_ = 1;
    World* previous_ = nullptr;
    bool listsDirty_ = false;
    bool drawn_ = true;
};

} // namespace bl
