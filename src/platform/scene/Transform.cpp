/*
 * Answers world-space questions about a pose stored relative to its parent, working them out only
 * when asked. Writing a local value renews version_ and touches no child; the next read climbs to
 * the root, comes back down and remakes whatever was built from an older version or parent stamp.
 * World setters turn their argument into the parent's space and go through the local setters, so
 * the caches and the watcher follow. Reparenting changes the pose, the child lists and the owner's
 * active state together, in a fixed order.
 */
#include "platform/scene/Transform.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/SceneObject.h"

namespace bl {

Transform::~Transform() {
    if (watcher_) watcher_->transformGone(*this);
}

glm::mat4 Transform::localMatrix() const {
    LocalCache& c = cache_;
    if (c.valid) return c.matrix;
    glm::mat4 m = glm::translate(glm::mat4(1), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    m = glm::scale(m, localScale_);
    c.matrix = m;
    c.valid = true;
    return m;
}

uint64_t Transform::nextStamp() {
    // Transforms are made on a loading thread too.
    static std::atomic<uint64_t> counter{0};
    // Adding 1 keeps 0 free to mean not made; relaxed order is enough because only uniqueness
    // matters.
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

const glm::mat4& Transform::world() const {
    if (!parent_) {
        if (worldVersion_ != version_) {
            world_ = localMatrix();
            worldVersion_ = version_;
            worldStamp_ = nextStamp();
        }
        return world_;
    }
    // Must come before the comparison: this call is what brings the parent's worldStamp_ up to
    // date.
    const glm::mat4& above = parent_->world();
    if (worldVersion_ != version_ || worldParent_ != parent_->worldStamp_) {
        world_ = above * localMatrix();
        worldVersion_ = version_;
        worldParent_ = parent_->worldStamp_;
        worldStamp_ = nextStamp();
    }
    return world_;
}

const glm::mat4& Transform::worldInverse() const {
    const glm::mat4& m = world();
    if (inverseOf_ != worldStamp_) {
        inverse_ = glm::inverse(m);
        inverseOf_ = worldStamp_;
    }
    return inverse_;
}

const Quat& Transform::worldRotation() const {
    if (!parent_) return localRotation_;
    const Quat& above = parent_->worldRotation();
    // A parent that is itself a root returns its local rotation without setting rotationStamp_, so
    // its version_ serves as the stamp.
    uint64_t aboveStamp = parent_->parent_ ? parent_->rotationStamp_ : parent_->version_;
    if (rotationVersion_ != version_ || rotationParent_ != aboveStamp) {
        rotation_ = above * localRotation_;
        rotationVersion_ = version_;
        rotationParent_ = aboveStamp;
        rotationStamp_ = nextStamp();
    }
    return rotation_;
}

glm::mat4 Transform::worldMatrix() const { return world(); }

Vec3 Transform::position() const {
    return parent_ ? Vec3(parent_->world() * glm::vec4(localPosition_, 1)) : localPosition_;
}

void Transform::setPosition(Vec3 world) {
    // With an unturned, unscaled parent at (10, 0, 0), world (12, 0, 0) is stored as local (2, 0,
    // 0).
    setLocalPosition(parent_ ? Vec3(parent_->worldInverse() * glm::vec4(world, 1)) : world);
}

Quat Transform::rotation() const {
    return worldRotation();
}

void Transform::setRotation(Quat world) {
    setLocalRotation(parent_ ? glm::inverse(parent_->worldRotation()) * world : world);
}

Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

Vec3 Transform::transformPoint(Vec3 local) const { return Vec3(worldMatrix() * glm::vec4(local, 1)); }

Vec3 Transform::inverseTransformPoint(Vec3 world) const { return Vec3(worldInverse() * glm::vec4(world, 1)); }

void Transform::rotate(Vec3 axis, float degrees) {
    setRotation(glm::angleAxis(glm::radians(degrees), glm::normalize(axis)) * rotation());
}

void Transform::lookAt(Vec3 target, Vec3 up) {
    Vec3 dir = target - position();
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    // Looking straight along `up` leaves the roll undefined; pick another up.
    if (glm::length(glm::cross(dir, up)) < 1e-5f) up = std::fabs(dir.z) < 0.9f ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
    // The left-handed form looks down +Z, the game's forward.
    setRotation(glm::quatLookAtLH(dir, glm::normalize(up)));
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    if (parent && parent->isChildOf(*this)) return; // would make a cycle
    // Read before the parent changes, since both are worked out through it.
    Vec3 wp = position();
    Quat wr = rotation();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    // A root compares nothing but version_, so without a new one a detached transform would go on
    // returning the matrix made under its old parent.
    version_ = nextStamp();
    if (parent_) parent_->children_.push_back(this);
    // Position and rotation are kept, the scale is not: a local scale of 1 moved under a parent
    // scaled 2 becomes 2 in the world.
    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
    }
    moved(); // somewhere else in the world, whatever the local pose says
    // Last, because it may run activation hooks, which must see the finished pose and links.
    owner_.onParentChanged();
}

Transform* Transform::child(int index) const {
    if (index < 0 || index >= int(children_.size())) return nullptr;
    return children_[size_t(index)];
}

int Transform::siblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// An empty path gives this transform. For "a/b" the first child named a is entered, then its first
// child named b; a second child named a is not tried if the first has no b.
Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->owner_.name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

bool Transform::isChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

} // namespace bl
