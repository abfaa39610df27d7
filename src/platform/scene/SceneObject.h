#pragma once
// A scene object: name, tag, active flag, transform with parent and children, and
// the components attached to it. Objects are owned by the World; hold them by
// Ref<SceneObject>, which reads as empty once the object has been destroyed.
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/scene/Handle.h"
#include "platform/scene/Transform.h"

namespace bl {

class World;
struct TypeInfo;
class SceneObject;
SceneObject* makeSceneObject(World& w, std::string name);

// Scene id of objects that survive scene loads.
inline constexpr int kSurvivingScene = -1;

class SceneObject {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    std::string name;
    std::string tag = "Untagged";
    // Collision and ray layer, 0..31. 0 is the default layer; 2 is left out of rays
    // cast against the default layers (the bus's own body sits there).
    int layer() const { return layer_; }
    void setLayer(int layer) {
        if (layer != layer_) transform.markMoved();
        layer_ = layer;
    }
    Transform transform{*this};

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Runs awake/onEnable or onDisable on this object and its descendants whose
    // active-in-hierarchy state changes.
    void setActive(bool active);

    Handle handle() const { return handle_; }
    Ref<SceneObject> ref() { return Ref<SceneObject>(this); }
    int sceneId() const { return sceneId_; }
    // Destroy() was called; the object goes at the end of the frame.
    bool pendingDestroy() const { return pendingDestroy_; }
    World& world() const { return world_; }

    template <typename T> T* addComponent();
    Component* addComponent(const TypeInfo& type);

    template <typename T> T* getComponent() const {
        // The last two answers are kept until a component comes or goes (a
        // component's type never changes, so the answer cannot either).
        const void* type = &typeid(T);
        for (const Looked& l : looked_)
            if (l.type == type && l.version == componentsVersion_) return static_cast<T*>(l.found);
        T* found = nullptr;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) {
                found = t;
                break;
            }
        looked_[nextLook_++ & 1u] = {type, componentsVersion_, found};
        return found;
    }
    template <typename T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first, this object first; inactive objects only when includeInactive.
    template <typename T> T* getComponentInChildren(bool includeInactive = false) const;
    template <typename T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <typename T> T* getComponentInParent() const {
        for (const Transform* t = &transform; t; t = t->parent())
            if (auto* c = t->object().getComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Changes whenever a component is added to this object or taken off it, so a
    // look-up can be kept until then. Never the same for two changes in the process
    // (0: none yet), so it also tells an object from another made at its address.
    uint64_t componentsVersion() const { return componentsVersion_; }
    Component* findComponent(std::string_view typeName) const;

    bool compareTag(std::string_view t) const { return tag == t; }

private:
    int layer_ = 0;

    friend class World;
    friend class Transform;
    friend SceneObject* makeSceneObject(World& w, std::string name);
    SceneObject(World& world, std::string name);
    void onParentChanged();

    World& world_;
    Handle handle_{};
    int sceneId_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false; // becomes true when the world activates it
    bool pendingDestroy_ = false;
    bool staged_ = false; // built by a scene load that has not been committed yet
    bool live_ = false;   // activated at least once by the world (creation step ran)
    std::vector<std::unique_ptr<Component>> components_;
    uint64_t componentsVersion_ = 0;
    struct Looked {
        const void* type = nullptr; // the typeid asked for
        uint64_t version = 0;       // componentsVersion_ then
        void* found = nullptr;
    };
    mutable Looked looked_[2];
    mutable unsigned nextLook_ = 0;
};

} // namespace bl

#include "platform/scene/Component.h"

namespace bl {
template <typename T> T* SceneObject::addComponent() {
    return static_cast<T*>(addComponent(typeInfoFor<T>()));
}

template <typename T> T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && live_) return nullptr;
    if (auto* c = getComponent<T>()) return c;
    for (Transform* ch : transform.children())
        if (auto* c = ch->object().getComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
}

template <typename T> std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_ && live_) return out;
    for (auto* c : getComponents<T>()) out.push_back(c);
    for (Transform* ch : transform.children()) {
        auto sub = ch->object().getComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}
} // namespace bl
