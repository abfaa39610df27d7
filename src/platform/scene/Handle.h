#pragma once
// Handles to scene objects and components. A handle is a slot index plus the
// generation the slot had when the handle was made; once the object or component
// is destroyed its slot's generation moves on and every old handle reads as empty.
// Generations are unique for the whole process, so a handle kept across a world
// being torn down and a new one built (tests, class-wide instance fields) can never
// alias a newer object.
#include <cstdint>
#include <type_traits>

namespace bl {

class Component;
class SceneObject;

struct Handle {
    uint32_t index = 0;
    uint32_t gen = 0; // 0 = null handle
    explicit operator bool() const { return gen != 0; }
    bool operator==(const Handle&) const = default;
};

// Resolve a handle in the current world; nullptr when stale or null.
SceneObject* resolveObject(Handle h);
Component* resolveComponent(Handle h);

// T may still be incomplete where a Ref<T> is declared (a class's own instance
// field), so the kind of T is checked where the handle is resolved.
template <typename T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : h_(p ? handleOf(p) : Handle{}) {}
    Ref(T& p) : h_(handleOf(&p)) {}
    template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : h_(other.handle()) {}

    static Ref fromHandle(Handle h) {
        Ref r;
        r.h_ = h;
        return r;
    }

    // The object, or nullptr once it is destroyed (or was never set).
    T* get() const {
        static_assert(std::is_same_v<T, SceneObject> || std::is_base_of_v<Component, T>,
                      "Ref<T> refers to scene objects and components only");
        if (!h_) return nullptr;
        if constexpr (std::is_same_v<T, SceneObject>) return resolveObject(h_);
        else return static_cast<T*>(resolveComponent(h_));
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return h_ == o.h_; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    Handle handle() const { return h_; }
    void reset() { h_ = {}; }

private:
    static Handle handleOf(const T* p);
    Handle h_{};
};

} // namespace bl
