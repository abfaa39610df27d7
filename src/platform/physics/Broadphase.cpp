/*
 * Keeps a grid of square columns in x and z beside Bullet's still tree and answers from it which
 * still leaves a moved one meets. Leaves are filed once calculateOverlappingPairs has put them in
 * the still tree, and unfiled before setAabb or destroyProxy takes them out. In between their
 * volumes stay put, so the squares noted at filing remain right. setAabb then asks collideFixed
 * for the still side and walks the moving tree itself.
 */
#include "platform/physics/Broadphase.h"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <algorithm>
#include <cmath>

namespace bl::detail {

namespace {

constexpr float kSquare = 8.0f;     // metres
constexpr int64_t kMaxSquares = 16; // along x or z; past it a leaf is offered to every move

// Bullet's own tree collider: the pair of a leaf met and the moved one.
struct TreeCollider : btDbvt::ICollide {
    btDbvtBroadphase* bp;
    explicit TreeCollider(btDbvtBroadphase* b) : bp(b) {}
    void Process(const btDbvtNode* na, const btDbvtNode* nb) override {
        // The walk of the moving tree also meets the moved leaf itself, which must not pair with
        // itself.
        if (na == nb) return;
        bp->m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(na->data),
                                            static_cast<btDbvtProxy*>(nb->data));
        ++bp->m_newpairs;
    }
};

// The squares a volume covers, both ends included: x from -3 to 9 gives -1 to 1. False when a
// bound is not finite, a side covers more than 16 squares (0 to 128 would be 17) or a square lies
// beyond 1e9. The tests run on doubles, before the casts, and the last one keeps each index within
// the 32 bits that key() gives it.
bool squaresOf(const btDbvtAabbMm& v, int64_t& x0, int64_t& x1, int64_t& z0, int64_t& z1) {
    float a = v.Mins().x(), b = v.Maxs().x(), c = v.Mins().z(), d = v.Maxs().z();
    if (!(std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d))) return false;
    double lx = std::floor(double(a) / kSquare), hx = std::floor(double(b) / kSquare);
    double lz = std::floor(double(c) / kSquare), hz = std::floor(double(d) / kSquare);
    if (hx - lx >= double(kMaxSquares) || hz - lz >= double(kMaxSquares)) return false;
    if (std::fabs(lx) > 1e9 || std::fabs(hx) > 1e9 || std::fabs(lz) > 1e9 || std::fabs(hz) > 1e9)
        return false;
    x0 = int64_t(lx);
    x1 = int64_t(hx);
    z0 = int64_t(lz);
    z1 = int64_t(hz);
    return true;
}

} // namespace

void Broadphase::file(btDbvtProxy* p) {
    uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = uint32_t(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[slot];
    // Also sets seen back to 0, which no query has as its number, so a reused slot is not taken
    // for one already offered.
    e = Entry{};
    e.proxy = p;
    e.big = !squaresOf(p->leaf->volume, e.x0, e.x1, e.z0, e.z1);
    if (e.big) {
        big_.push_back(slot);
    } else {
        for (int64_t x = e.x0; x <= e.x1; ++x)
            for (int64_t z = e.z0; z <= e.z1; ++z)
                squares_[key(x, z)].push_back(slot);
    }
    slotOf_[p] = slot;
}

// Goes by the squares stored in the entry, not by the leaf's volume, and does nothing for a proxy
// that was not filed.
void Broadphase::unfile(btDbvtProxy* p) {
    auto it = slotOf_.find(p);
    if (it == slotOf_.end()) return;
    uint32_t slot = it->second;
    slotOf_.erase(it);
    Entry& e = entries_[slot];
    auto drop = [slot](std::vector<uint32_t>& list) {
        list.erase(std::find(list.begin(), list.end(), slot));
    };
    if (e.big) {
        drop(big_);
    } else {
        for (int64_t x = e.x0; x <= e.x1; ++x)
            for (int64_t z = e.z0; z <= e.z1; ++z) {
                auto sq = squares_.find(key(x, z));
                drop(sq->second);
                if (sq->second.empty()) squares_.erase(sq);
            }
    }
    e.proxy = nullptr;
    free_.push_back(slot);
}

void Broadphase::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    auto* p = static_cast<btDbvtProxy*>(proxy);
    if (p->stage == STAGECOUNT) unfile(p);
    btDbvtBroadphase::destroyProxy(proxy, dispatcher);
}

void Broadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // The objects not moved for two steps go over to the still tree in this call.
    migrating_.clear();
    // Gathered beforehand because Bullet's call relinks this list as it empties it. Filing waits
    // until afterwards, when each proxy has its leaf in the still tree.
    for (btDbvtProxy* p = m_stageRoots[(m_stageCurrent + 1) % STAGECOUNT]; p; p = p->links[1])
        migrating_.push_back(p);
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    for (btDbvtProxy* p : migrating_)
        if (p->stage == STAGECOUNT) file(p);
}

void Broadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                         btDispatcher* dispatcher) {
    auto* p = static_cast<btDbvtProxy*>(proxy);
    if (m_deferedcollide) return btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    // Bullet's setAabb without its walks: it moves the leaf (out of the still tree,
    // or within the moving one), and says by its count of updates done whether the
    // leaf left its fattened bounds, which is when it walks.
    bool fromFixed = p->stage == STAGECOUNT;
    if (fromFixed) unfile(p);
    unsigned done = m_updates_done;
    m_deferedcollide = true;
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
    m_deferedcollide = false;
    // A leaf fresh from the still tree is checked whatever the count says, since coming over is
    // not counted as an update.
    if (!fromFixed && m_updates_done == done) return;
    collideFixed(p);
    TreeCollider moving(this);
    m_sets[0].collideTTpersistentStack(m_sets[0].m_root, p->leaf, moving);
}

void Broadphase::collideFixed(btDbvtProxy* p) {
    TreeCollider tree(this);
    // The grid may answer only while it holds as many leaves as the still tree; otherwise it could
    // miss one.
    if (!gridOn || filed() != size_t(m_sets[1].m_leaves)) {
        ++treeAnswers;
        m_sets[1].collideTTpersistentStack(m_sets[1].m_root, p->leaf, tree);
        return;
    }
    const btDbvtAabbMm& v = p->leaf->volume;
    ++query_;
    met_.clear();
    auto offer = [&](uint32_t slot) {
        Entry& e = entries_[slot];
        // A leaf covering several squares comes up once per square. The query number lets it into
        // met_ once, as a tree walk would meet it.
        if (e.seen == query_) return;
        e.seen = query_;
        if (Intersect(e.proxy->leaf->volume, v)) met_.push_back(e.proxy);
    };
    for (uint32_t slot : big_)
        offer(slot);
    int64_t x0, x1, z0, z1;
    if (!squaresOf(v, x0, x1, z0, z1)) {
        ++treeAnswers;
        m_sets[1].collideTTpersistentStack(m_sets[1].m_root, p->leaf, tree);
        return;
    }
    for (int64_t x = x0; x <= x1; ++x)
        for (int64_t z = z0; z <= z1; ++z) {
            auto sq = squares_.find(key(x, z));
            if (sq != squares_.end())
                for (uint32_t slot : sq->second)
                    offer(slot);
        }
    // The pairs these make that the cache does not hold yet (and would take).
    btOverlappingPairCache* cache = m_paircache;
    btDbvtProxy* fresh = nullptr;
    int freshCount = 0;
    // Pairs the filter refuses do not count as new, as the cache would not add them. Two new ones
    // are enough to make the order matter, so the search stops there.
    for (btDbvtProxy* q : met_)
        if (!cache->findPair(q, p) && cache->needsBroadphaseCollision(q, p)) {
            fresh = q;
            if (++freshCount > 1) break;
        }
    if (freshCount > 1) {
        ++treeAnswers;
        m_sets[1].collideTTpersistentStack(m_sets[1].m_root, p->leaf, tree);
        return;
    }
    ++gridAnswers;
    if (fresh) cache->addOverlappingPair(fresh, p);
    // Known pairs count too: five leaves met with one new pair add one pair here and 5 to the
    // count. The tree branches skip this because Process has already counted theirs.
    m_newpairs += int(met_.size());
}

} // namespace bl::detail
