/*
 * Places a shape in the world from its own size, rotation and offset on top of its object's
 * transform, and binds its fields to scene data.
 */
#include "platform/render/MeshRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/SceneObject.h"

namespace bl {

glm::mat4 MeshRenderer::modelMatrix() const {
    glm::mat4 m = transform().worldMatrix();
    // glm::translate and glm::scale multiply on the right, so a vertex is scaled first, then
    // rotated, offset and carried by the object.
    m = glm::translate(m, offset);
    if (rotation != Vec3(0)) m = m * glm::mat4_cast(eulerDegrees(rotation));
    return glm::scale(m, size);
}

void MeshRenderer::reflect(Reflection<MeshRenderer>& r) {
    r.field("mesh", &MeshRenderer::mesh)
        .field("size", &MeshRenderer::size)
        .field("offset", &MeshRenderer::offset)
        .field("rotation", &MeshRenderer::rotation)
        .field("color", &MeshRenderer::color)
        .field("castShadows", &MeshRenderer::castShadows)
        .field("receiveShadows", &MeshRenderer::receiveShadows)
        .field("unlit", &MeshRenderer::unlit)
        .field("material", &MeshRenderer::material)
        .field("roughness", &MeshRenderer::roughness);
}

} // namespace bl
