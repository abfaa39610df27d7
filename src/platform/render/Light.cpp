/*
 * Gives the light's direction from its object's transform and binds its fields to scene-data keys.
 */
#include "platform/render/Light.h"

#include "platform/scene/SceneObject.h"

namespace bl {

Vec3 Light::direction() const {
    // The renderer negates this to place the sun, and redraws the still shadow map when it
    // changes.
    return glm::normalize(transform().forward());
}

void Light::reflect(Reflection<Light>& r) {
    r.field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("ambient", &Light::ambient)
        .field("shadows", &Light::shadows)
        .field("skyColor", &Light::skyColor)
        .field("zenithColor", &Light::zenithColor)
        .field("groundColor", &Light::groundColor)
        .field("clouds", &Light::clouds)
        .field("fogStart", &Light::fogStart);
}

} // namespace bl
