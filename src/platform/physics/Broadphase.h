#pragma once
// Bullet's two-tree broadphase, finding the still objects a moving one meets through
// a grid instead of its tree of them.
//
// Each time a moving object's box leaves its fattened leaf, Bullet's setAabb walks
// the whole tree of still objects (the town: thousands of boxes) for the leaves it
// now meets, and adds each pair not yet known, in the order the walk meets them
// (that order is the pairs' order in the pair cache, which decides the order of
// contacts and so the simulation). Here Bullet's setAabb does everything but the
// two walks; then the still leaves the moved leaf meets are found through a grid
// of them, with Bullet's own Intersect on the same leaf volumes, so the same
// leaves are found. When at most one of them makes a new pair, the order cannot
// matter and that pair is added; when more do, Bullet's own walk of the tree adds
// them. Either way the count of pairs met (which decides how many pairs the next
// clean-up looks at) is Bullet's, and the walk of the moving objects' tree follows
// as in Bullet. The grid follows the still tree's leaves as they come (objects
// left unmoved for two steps) and go (moved again, or removed).
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace bl::detail {

class Broadphase : public btDbvtBroadphase {
public:
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;

    bool gridOn = true; // off: Bullet's own walks
    // Moves whose still pairs the grid found, and that Bullet's walk did.
    uint64_t gridAnswers = 0, treeAnswers = 0;
    // The still leaves filed in the grid.
    size_t filed() const { return slotOf_.size(); }

private:
    struct Entry {
        btDbvtProxy* proxy = nullptr;
        int64_t x0 = 0, x1 = 0, z0 = 0, z1 = 0; // squares covered
        bool big = false;                       // offered to every move instead
        uint64_t seen = 0;
    };
    void file(btDbvtProxy* p);
    void unfile(btDbvtProxy* p);
    void collideFixed(btDbvtProxy* p);
    static uint64_t key(int64_t x, int64_t z) { return uint64_t(x) << 32 ^ uint64_t(uint32_t(z)); }

    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;
    std::unordered_map<btDbvtProxy*, uint32_t> slotOf_;
    std::unordered_map<uint64_t, std::vector<uint32_t>> squares_;
    std::vector<uint32_t> big_;
    std::vector<btDbvtProxy*> migrating_;
    std::vector<btDbvtProxy*> met_;
    uint64_t query_ = 0;
};

} // namespace bl::detail
