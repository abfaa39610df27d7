#pragma once
// Position, rotation and scale of a scene object, relative to its parent.
// Children are kept in order and addressed by index, as scene data lists them.
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace bl {

class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return owner_; }

    Vec3 localPosition{0, 0, 0};
    Quat localRotation{1, 0, 0, 0};
    Vec3 localScale{1, 1, 1};

    // World space.
    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return toEulerDegrees(rotation()); }
    void setEulerAngles(Vec3 degrees) { setRotation(eulerDegrees(degrees)); }
    Vec3 localEulerAngles() const { return toEulerDegrees(localRotation); }
    void setLocalEulerAngles(Vec3 degrees) { localRotation = eulerDegrees(degrees); }
    Vec3 lossyScale() const;

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    glm::mat4 localMatrix() const;
    glm::mat4 worldMatrix() const;
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

    void translate(Vec3 delta) { setPosition(position() + delta); }
    // Rotates about an axis in world space by degrees.
    void rotate(Vec3 axis, float degrees);
    void lookAt(Vec3 target, Vec3 up = Vec3(0, 1, 0));

    Transform* parent() const { return parent_; }
    // Reparents; keeps the world pose when worldPositionStays.
    void setParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return int(children_.size()); }
    // nullptr when out of range.
    Transform* child(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int siblingIndex() const;
    // Finds a descendant by a path of names separated by '/'.
    Transform* find(std::string_view path) const;
    Transform* root();
    bool isChildOf(const Transform& ancestor) const;

private:
    friend class World;
    // The last local matrix made and what it was made from: most transforms do
    // not move between two asks, and a world matrix asks every parent for its own.
    struct LocalCache {
        Vec3 position{0, 0, 0};
        Quat rotation{1, 0, 0, 0};
        Vec3 scale{1, 1, 1};
        glm::mat4 matrix{1.0f};
        bool valid = false;
    };
    mutable LocalCache cache_;
    SceneObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

} // namespace bl
