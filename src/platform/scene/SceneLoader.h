#pragma once
// Builds staged scene objects from scene data (see SceneManager.h for the files).
//
// An object:
//   { "name": "Bus", "id": "bus", "tag": "Player", "layer": 0, "active": true,
//     "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "GameManager", "enabled": true, "levelpref": 1, ... } ],
//     "children": [ ... ] }
// or a copy of a template, with the same keys overriding or adding to it:
//   { "prefab": "Passenger", "name": "Passenger 2", "position": [3, 0, 1] }
// Keys starting with "_" are comments. References are "#id" or a path of names.
// A template may copy other templates, but never itself, however indirectly; and
// objects nest at most kMaxObjectDepth deep, counting through templates.
#include <string>

#include "platform/reflect/LoadContext.h"
#include "platform/scene/SceneNode.h"

namespace bl {

class World;
class SceneObject;
class Transform;

namespace SceneLoader {
inline constexpr int kMaxObjectDepth = 64;

// Throws LoadError naming the object path and field.
SceneObject& build(World& world, SceneNode spec, int sceneId, Transform* parent, LoadContext& ctx,
                   const std::string& path);
} // namespace SceneLoader

} // namespace bl
