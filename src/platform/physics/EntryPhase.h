#pragma once
// The physics world's broadphase: Bullet's two bounds trees of entries and its pair cache, with one
// change. An entry that nobody hears pairs only with entries that do (fish in a shoal have nobody to
// tell), so when it moves it is tested against the hearing entries, a handful, instead of walking the
// trees past every neighbour that the pair filter would turn away. The trees still hold every entry
// (queries see them all) and are updated as Bullet updates them (a large tree of resting entries is
// tidied more slowly: kTidiedAStep), and a moved entry's pairs are added in the order Bullet's walk
// would meet them, so the pair list, and with it the order of events, is the plain broadphase's. One
// difference: the clean-up that drops pairs whose bounds parted looks at a share of the pairs that
// grows with the candidates the walks met, and deaf pairs are no longer met, so a parted pair can stay
// listed a few steps longer (it is tested and found apart meanwhile).

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include <cstddef>
#include <vector>

namespace tide {

class EntryPhase final : public btDbvtBroadphase {
public:
    // Entry groups: whether the entry's owner heard trigger handlers when the entry was made.
    static constexpr int kDeaf = 1, kHearing = 2;

    EntryPhase();

    btBroadphaseProxy* Make(const btVector3& lo, const btVector3& hi, void* owner, bool hears, btDispatcher* dispatcher);
    void Unmake(btBroadphaseProxy* entry, btDispatcher* dispatcher);
    // New bounds for an entry, as setAabb gives them; a deaf entry looks only for hearing ones. `hears`: as
    // the entry was made.
    void Move(btBroadphaseProxy* entry, const btVector3& lo, const btVector3& hi, bool hears, btDispatcher* dispatcher);

    // Bullet's step, with the fixed tree's tidying bounded (see kTidiedAStep).
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;

    static bool Hears(const btBroadphaseProxy& entry) { return (entry.m_collisionFilterGroup & kHearing) != 0; }
    // Up to this many hearing entries a deaf one tests them one by one; past it, it walks the trees.
    static constexpr std::size_t kTestedOneByOne = 16;
    // Once entries come to rest, Bullet tidies the tree of resting entries by reinserting 1 % of it each
    // step until it has gone through as many as the tree holds. At 10,000 resting fish that is a hundred
    // walks from the root a step, through memory the step touches nowhere else, and an entry coming to
    // rest anywhere starts it again. The same tidying here goes at most this many more reinserts a
    // step than Bullet's one, so it takes longer but costs a bounded amount a step; up to 899 resting
    // entries it is Bullet's, step for step.
    static constexpr int kTidiedAStep = 8;

private:
    template <class Visit>
    void Walk(const btDbvt& tree, const btDbvtNode* leaf, Visit&& visit);
    void PairWithAll(btDbvtProxy& moved, const btDbvtVolume& before);
    void PairWithHearing(btDbvtProxy& moved);

    std::vector<btDbvtProxy*> hearing_;  // in no particular order
    std::vector<btDbvtProxy*> met_[2];   // a move's hearing entries in the dynamic and the fixed tree
    std::vector<const btDbvtNode*> walk_;
};

}  // namespace tide
