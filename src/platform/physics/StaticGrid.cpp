/*
 * Turns an object's bounds into a rectangle of grid squares and lists the object's slot number in
 * each square, or in one shared list when the rectangle is too large. The slot indexes the entry
 * table, which remembers the range used, so an object can later be taken out of exactly the
 * squares it was put in.
 */
#include "platform/physics/StaticGrid.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <algorithm>
#include <cmath>

namespace bl::detail {

namespace {
// Bullet's bounds test rounds; a box is binned (and a query looks) a little wider
// than its bounds so that rounding never lets a ray meet a box in a square it is
// not binned in.
btScalar padFor(const btVector3& lo, const btVector3& hi) {
    // Float rounding error grows with distance from the origin, so the margin does too: 0.01 near
    // it, 0.02 at coordinate 1000.
    btScalar m = std::max({std::fabs(lo.x()), std::fabs(lo.z()), std::fabs(hi.x()), std::fabs(hi.z())});
    return btScalar(0.01) + m * btScalar(1e-5);
}

// The clamp keeps the cast to int in range. The cast truncates toward zero, so negatives need the
// correction: -4 gives -0.5, cast to 0, corrected to -1.
int cellOf(btScalar v) {
    constexpr btScalar kFar = btScalar(1 << 30);
    btScalar c = std::clamp(v * (btScalar(1) / StaticGrid::kCell), -kFar, kFar);
    int i = int(c);
    return i - (btScalar(i) > c ? 1 : 0); // rounded down
}
} // namespace

StaticGrid::Range StaticGrid::rangeOf(const btVector3& lo, const btVector3& hi, int maxCells) {
    Range r;
    if (!std::isfinite(lo.x()) || !std::isfinite(lo.z()) || !std::isfinite(hi.x()) || !std::isfinite(hi.z())) {
        r.big = true;
        return r;
    }
    btScalar pad = padFor(lo, hi);
    r.x0 = cellOf(lo.x() - pad);
    r.z0 = cellOf(lo.z() - pad);
    r.x1 = cellOf(hi.x() + pad);
    r.z1 = cellOf(hi.z() + pad);
    // Counted in 64 bits, as each side can span about 2^31 squares.
    int64_t cells = (int64_t(r.x1) - r.x0 + 1) * (int64_t(r.z1) - r.z0 + 1);
    if (cells > maxCells || cells <= 0) r = Range{.big = true};
    return r;
}

// Works from the range stored in the entry, so removal must run before that range is overwritten.
void StaticGrid::bin(uint32_t slot, bool add) {
    const Range& r = entries_[slot].range;
    auto drop = [slot](std::vector<uint32_t>& v) { v.erase(std::find(v.begin(), v.end(), slot)); };
    if (r.big) {
        if (add) big_.push_back(slot);
        else drop(big_);
        return;
    }
    for (int x = r.x0; x <= r.x1; ++x)
        for (int z = r.z0; z <= r.z1; ++z) {
            if (add) {
                cells_[key(x, z)].push_back(slot);
                continue;
            }
            auto it = cells_.find(key(x, z));
            drop(it->second);
            if (it->second.empty()) cells_.erase(it);
        }
}

void StaticGrid::place(const btCollisionObject& o) {
    const auto* proxy = static_cast<const btDbvtProxy*>(o.getBroadphaseHandle());
    btVector3 lo = proxy->m_aabbMin, hi = proxy->m_aabbMax;
    if (proxy->leaf) {
        lo.setMin(proxy->leaf->volume.Mins());
        hi.setMax(proxy->leaf->volume.Maxs());
    }
    Range r = rangeOf(lo, hi, kMaxCellsPerBox);
    auto [it, fresh] = slots_.try_emplace(&o, 0);
    if (!fresh) {
        Entry& e = entries_[it->second];
        // Big ranges keep default corners, so two of them compare equal and nothing is rebinned.
        if (e.range.big == r.big && e.range.x0 == r.x0 && e.range.z0 == r.z0 && e.range.x1 == r.x1 &&
            e.range.z1 == r.z1)
            return;
        bin(it->second, false);
    } else if (!free_.empty()) {
        it->second = free_.back();
        free_.pop_back();
    } else {
        it->second = uint32_t(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[it->second];
    e.object = &o;
    e.range = r;
    bin(it->second, true);
}

void StaticGrid::remove(const btCollisionObject& o) {
    auto it = slots_.find(&o);
    if (it == slots_.end()) return;
    bin(it->second, false);
    // The entry stays in the table, since erasing it would shift the slot numbers held by others.
    entries_[it->second].object = nullptr;
    free_.push_back(it->second);
    slots_.erase(it);
}

} // namespace bl::detail
