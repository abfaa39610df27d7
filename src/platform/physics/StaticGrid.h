#pragma once
// The still boxes of a scene (a town of a few thousand) binned by the squares of a
// flat grid over x and z that their broadphase bounds reach, so a short ray or a
// ray straight down finds the few it can meet without walking Bullet's tree.
//
// The grid only picks candidates: the caller puts each through the same bounds test
// Bullet's tree uses and then through the same per-object test, so what a ray hits
// does not depend on how the candidates were found. Objects are binned by their
// broadphase leaf's bounds (which never shrink below their box) grown by a little.
// This header pulls in Bullet: engine physics code only.
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace bl::detail {

class StaticGrid {
public:
    static constexpr float kCell = 8.0f;     // metres
    static constexpr int kMaxCellsPerBox = 256; // more: tested by every query
    static constexpr int kMaxCellsPerQuery = 16;

    // Puts an object in (or moves it to) the squares its broadphase bounds reach now.
    void place(const btCollisionObject& o);
    void remove(const btCollisionObject& o);
    bool contains(const btCollisionObject& o) const { return slots_.count(&o) != 0; }
    size_t size() const { return slots_.size(); }

    // Calls f(object) once for every object in the squares the flat box [lo, hi]
    // (x and z) reaches, and for every object too big for squares. Returns false,
    // calling nothing, when the box reaches more than kMaxCellsPerQuery squares.
    template <class F> bool visit(const btVector3& lo, const btVector3& hi, F&& f) const;

private:
    struct Range {
        int x0 = 0, z0 = 0, x1 = -1, z1 = -1; // squares reached; empty when big
        bool big = false;
    };
    struct Entry {
        const btCollisionObject* object = nullptr;
        Range range;
        mutable uint32_t seen = 0;
    };
    static Range rangeOf(const btVector3& lo, const btVector3& hi, int maxCells);
    static uint64_t key(int x, int z) { return uint64_t(uint32_t(x)) << 32 | uint32_t(z); }
    void bin(uint32_t slot, bool add);

    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;
    std::unordered_map<const btCollisionObject*, uint32_t> slots_;
    std::unordered_map<uint64_t, std::vector<uint32_t>> cells_;
    std::vector<uint32_t> big_;
    mutable uint32_t stamp_ = 0;
};

template <class F> bool StaticGrid::visit(const btVector3& lo, const btVector3& hi, F&& f) const {
    Range r = rangeOf(lo, hi, kMaxCellsPerQuery);
    if (r.big) return false;
    if (++stamp_ == 0) {
        for (const Entry& e : entries_) e.seen = 0;
        stamp_ = 1;
    }
    for (uint32_t s : big_) f(*entries_[s].object);
    for (int x = r.x0; x <= r.x1; ++x)
        for (int z = r.z0; z <= r.z1; ++z) {
            auto it = cells_.find(key(x, z));
            if (it == cells_.end()) continue;
            for (uint32_t s : it->second) {
                const Entry& e = entries_[s];
                if (e.seen == stamp_) continue;
                e.seen = stamp_;
                f(*e.object);
            }
        }
    return true;
}

} // namespace bl::detail
