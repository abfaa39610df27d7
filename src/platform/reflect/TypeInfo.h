#pragma once
// What the engine knows about a component type: its name in scene data, which
// engine hooks it overrides (so it is put only on the lists it needs), how to make
// one, its fields (for scene files) and its public methods by name (for buttons,
// animation events and delayed calls).
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace bl {

class Component;
class LoadContext;
class SceneNode;

enum Hook : uint32_t {
    HookAwake = 1u << 0,
    HookOnEnable = 1u << 1,
    HookStart = 1u << 2,
    HookUpdate = 1u << 3,
    HookLateUpdate = 1u << 4,
    HookFixedUpdate = 1u << 5,
    HookOnDisable = 1u << 6,
    HookOnDestroy = 1u << 7,
    HookTriggerEnter = 1u << 8,
    HookCollisionEnter = 1u << 9,
};

enum class ArgKind { None, Int, Float, Bool, String };

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    // Calls the method; the argument text is converted to the method's parameter.
    // Returns false (and calls nothing) when the text does not convert.
    std::function<bool(Component&, std::string_view arg)> call;
};

struct FieldInfo {
    std::string name;
    // Reads the field from scene data; throws LoadError with a message on bad data.
    std::function<void(Component&, const nlohmann::json&, LoadContext&)> load;
    // Reads the plainest values (numbers, strings, [x, y, z]) straight from the scene
    // document; false, with nothing changed, when `load` must read the value. Empty
    // for kinds of field that have no such read.
    std::function<bool(Component&, const SceneNode&)> loadPlain;
};

struct TypeInfo {
    std::string name;
    std::type_index id = typeid(void);
    uint32_t hooks = 0;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const FieldInfo* findField(std::string_view n) const {
        for (auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
    const MethodInfo* findMethod(std::string_view n) const {
        for (auto& m : methods)
            if (m.name == n) return &m;
        return nullptr;
    }
};

} // namespace bl
