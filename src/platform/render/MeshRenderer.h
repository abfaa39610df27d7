#pragma once
// Draws one of the procedural shapes (see Mesh.h) in its object's space:
//   { "type": "MeshRenderer", "mesh": "box", "size": [2.5, 3, 10], "offset": [0, 1.8, 0],
//     "rotation": [0, 0, 0], "color": [0.9, 0.7, 0.1], "castShadows": true,
//     "receiveShadows": true, "unlit": false }
// size, offset and rotation (Euler degrees) place the shape inside the object, so
// one object can carry a shape that does not sit at its origin. Shapes are opaque:
// the colour's alpha is not used.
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

    // The shape named by `mesh`; nullopt (the renderer draws nothing) for an unknown name.
    std::optional<MeshKind> kind() const { return meshKindFromName(mesh); }
    // Shape space to world space: the object's transform, then offset, rotation and size.
    glm::mat4 modelMatrix() const;

    static void reflect(Reflection<MeshRenderer>& r);
};

} // namespace bl
