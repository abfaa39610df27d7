#pragma once
// A template (prefab) field: the name of a file in data/prefabs/, checked when the
// scene that names it is read.
#include <optional>
#include <string>

#include "platform/core/Math.h"
#include "platform/reflect/FieldCodec.h"

namespace bl {

class SceneObject;
class Transform;

struct Prefab {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
    // A live copy in the active scene; nullptr (logged) when the template is bad.
    SceneObject* instantiate(std::optional<Vec3> position = {}, std::optional<Quat> rotation = {},
                             Transform* parent = nullptr) const;
};

template <> struct FieldCodec<Prefab> {
    static void read(const nlohmann::json& j, Prefab& v, LoadContext& ctx);
};

// Scene and template names are file names: no separators, no "..".
bool isSafeAssetName(const std::string& name);

} // namespace bl
