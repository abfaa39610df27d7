#pragma once
// Position, rotation and scale of a scene object, relative to its parent.
// Children are kept in order and addressed by index, as scene data lists them.
// The local pose is written through setters so that whoever follows a transform
// (the physics, for the boxes below it) hears of a move without looking at every
// transform it follows each tick.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace bl {

class SceneObject;
class Transform;

// Follows some transforms: told once when a followed transform moves (its local
// pose changes by ==, or it gets another parent), and again only after rearm();
// told when a followed transform goes away.
class TransformWatcher {
public:
    virtual void transformMoved(Transform& t) = 0;
    virtual void transformGone(Transform& t) = 0;

protected:
    ~TransformWatcher() = default;
};

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(owner) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return owner_; }

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p) { setLocal(localPosition_, p); }
    void setLocalRotation(Quat r) { setLocal(localRotation_, r); }
    void setLocalScale(Vec3 s) { setLocal(localScale_, s); }

    // World space.
    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return toEulerDegrees(rotation()); }
    void setEulerAngles(Vec3 degrees) { setRotation(eulerDegrees(degrees)); }
    Vec3 localEulerAngles() const { return toEulerDegrees(localRotation_); }
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(eulerDegrees(degrees)); }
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

    // One watcher at a time (nullptr: none). It is told of the next move, then of
    // none until it rearms; watching again rearms.
    void watch(TransformWatcher* watcher) {
        watcher_ = watcher;
        told_ = false;
    }
    void rearm() { told_ = false; }
    // Tells the watcher as a move would: for what hangs on this transform and
    // changed (a box's size, the object's layer).
    void markMoved() { moved(); }
    TransformWatcher* watcher() const { return watcher_; }

private:
    friend class World;
    // The last local matrix made, until the local pose is written: most transforms
    // do not move between two asks, and a world matrix asks every parent for its own.
    struct LocalCache {
        glm::mat4 matrix{1.0f};
        bool valid = false;
    };
    template <class T> void setLocal(T& field, const T& value) {
        bool same = value == field;
        cache_.valid = false;
        version_ = nextStamp();
        field = value; // always stored: -0 and 0 are one place but not one number
        if (!same) moved();
    }
    void moved() {
        if (watcher_ && !told_) {
            told_ = true;
            watcher_->transformMoved(*this);
        }
    }
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    mutable LocalCache cache_;
    // World matrix, its inverse and world rotation as last made, each with what it
    // was made from: this transform's local pose and parent (version_, renewed by
    // every write of either) and the parent's own made value (its stamp). A value
    // is made afresh, by the same arithmetic, as soon as one of those differs, so a
    // kept one is exactly what making it again would give. Stamps come from one
    // counter and are never reused, so a transform made at a freed one's address
    // cannot match it. 0: not made.
    static uint64_t nextStamp();
    const glm::mat4& world() const;
    const glm::mat4& worldInverse() const;
    const Quat& worldRotation() const;
    uint64_t version_ = nextStamp();
    mutable uint64_t worldVersion_ = 0, worldParent_ = 0, worldStamp_ = 0;
    mutable uint64_t inverseOf_ = 0; // worldStamp_ it was made from
    mutable uint64_t rotationVersion_ = 0, rotationParent_ = 0, rotationStamp_ = 0;
    mutable glm::mat4 world_{1.0f};
    mutable glm::mat4 inverse_{1.0f};
    mutable Quat rotation_{1, 0, 0, 0};
    TransformWatcher* watcher_ = nullptr;
    bool told_ = false;
    SceneObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

} // namespace bl
