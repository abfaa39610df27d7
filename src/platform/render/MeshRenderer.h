#pragma once
// Draws one of the procedural shapes (see Mesh.h) in its object's space:
//   { "type": "MeshRenderer", "mesh": "box", "size": [2.5, 3, 10], "offset": [0, 1.8, 0],
//     "rotation": [0, 0, 0], "color": [0.9, 0.7, 0.1], "castShadows": true,
//     "receiveShadows": true, "unlit": false, "material": "plain", "roughness": 0.6 }
// size, offset and rotation (Euler degrees) place the shape inside the object, so
// one object can carry a shape that does not sit at its origin. Shapes are opaque:
// the colour's alpha is not used.
// material names the pattern drawn over the colour (see MaterialKind): "plain" (the
// default, and what an unknown name falls back to, with a warning), "asphalt",
// "paint", "kerb", "paving", "grass", "facade", "roof", "water", "sand", "glass".
// roughness runs from 0 (polished: a sharp highlight, mirrors the sky) to 1 (matt);
// values outside are clamped.
#include <optional>
#include <string>

#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/render/Mesh.h"
#include "platform/scene/Component.h"

namespace bl {

class MeshRenderer : public Component {
public:
    std::string mesh = "box";
    Vec3 size{1, 1, 1};
    Vec3 offset{0, 0, 0};
    Vec3 rotation{0, 0, 0};
    Color color;
    bool castShadows = true;
    bool receiveShadows = true;
    // Flat colour, no light or shadow on it (road markings, sky things).
    bool unlit = false;
    std::string material = "plain";
    float roughness = 0.6f;

    // The shape named by `mesh`; nullopt (the renderer draws nothing) for an unknown name.
    std::optional<MeshKind> kind() const { return meshKindFromName(mesh); }
    // The pattern named by `material`; nullopt for an unknown name (drawn plain).
    std::optional<MaterialKind> materialKind() const { return materialKindFromName(material); }
    // Shape space to world space: the object's transform, then offset, rotation and size.
    glm::mat4 modelMatrix() const;

    static void reflect(Reflection<MeshRenderer>& r);
};

} // namespace bl
