#pragma once
// Base of every game and engine component. The engine calls the hooks a type
// overrides, in this order for one object:
//   awake      when the object is first active in the scene (creation step)
//   onEnable   after awake, and whenever the component or object becomes enabled
//   start      once, before the component's first frame tick (first-frame step)
//   fixedUpdate / update / lateUpdate   physics tick, frame tick, late tick
//   onTriggerEnter / onCollisionEnter   contacts that began in the last physics step
//   onDisable  when it stops being active and enabled
//   onDestroy  when its object is destroyed (end of the frame of the destroy call)
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/Coroutine.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/scene/Handle.h"

namespace bl {

class SceneObject;
class Transform;
class World;
class Routine;

using RoutineId = uint64_t;

class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void fixedUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(SceneObject& /*other*/) {}
    virtual void onCollisionEnter(SceneObject& /*other*/) {}

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    World& world() const;
    const TypeInfo& type() const { return *type_; }
    Handle handle() const { return handle_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }

    // Routines run on this component and end when its object is deactivated or destroyed.
    // The routine runs at once up to its first wait.
    RoutineId startRoutine(Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();

    // Delayed calls of a public method of this component by its registered name, in
    // seconds of scaled game time. They end with the component.
    void invoke(std::string_view method, float seconds);
    void invokeRepeating(std::string_view method, float seconds, float interval);
    void cancelInvoke(std::string_view method);
    void cancelInvoke();
    bool isInvoking(std::string_view method) const;
    bool isInvoking() const;

private:
    friend class World;
    friend class SceneObject;
    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    Handle handle_{};
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false; // onEnable has run without a matching onDisable
    bool destroyed_ = false;
};

// Compile-time list of the hooks T overrides.
template <typename T> constexpr uint32_t hooksOf() {
    uint32_t m = 0;
#define BL_HOOK(fn, bit, sig)                                                                              \
    if constexpr (!std::is_same_v<decltype(&T::fn), sig>) m |= bit;
    BL_HOOK(awake, HookAwake, void (Component::*)())
    BL_HOOK(onEnable, HookOnEnable, void (Component::*)())
    BL_HOOK(start, HookStart, void (Component::*)())
    BL_HOOK(update, HookUpdate, void (Component::*)())
    BL_HOOK(lateUpdate, HookLateUpdate, void (Component::*)())
    BL_HOOK(fixedUpdate, HookFixedUpdate, void (Component::*)())
    BL_HOOK(onDisable, HookOnDisable, void (Component::*)())
    BL_HOOK(onDestroy, HookOnDestroy, void (Component::*)())
    BL_HOOK(onTriggerEnter, HookTriggerEnter, void (Component::*)(SceneObject&))
    BL_HOOK(onCollisionEnter, HookCollisionEnter, void (Component::*)(SceneObject&))
#undef BL_HOOK
    return m;
}

// The type record of T, made on first use. Registry::add gives it its scene-data
// name, fields and methods; an unregistered type still works from code.
template <typename T> TypeInfo& typeInfoFor() {
    static_assert(std::is_base_of_v<Component, T>);
    static TypeInfo info = [] {
        TypeInfo t;
        t.name = typeid(T).name();
        t.id = typeid(T);
        t.hooks = hooksOf<T>();
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            t.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        return t;
    }();
    return info;
}

template <typename T> Handle Ref<T>::handleOf(const T* p) {
    if constexpr (std::is_same_v<T, SceneObject>) return p->handle();
    else return static_cast<const Component*>(p)->handle();
}

} // namespace bl
