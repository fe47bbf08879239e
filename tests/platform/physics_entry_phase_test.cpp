// The world's broadphase against Bullet's plain one fed the same entries and moves: the same pairs in
// the same order after every step (the order of events follows it), and never two deaf entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/physics/EntryPhase.h"

namespace tide {
namespace {

// The world's filter: a pair is kept when one of its entries hears.
struct HearingFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return p0 != p1 && ((p0->m_collisionFilterGroup | p1->m_collisionFilterGroup) & EntryPhase::kHearing) != 0;
    }
};

std::vector<std::pair<int, int>> Pairs(btBroadphaseInterface& phase) {
    std::vector<std::pair<int, int>> out;
    const btBroadphasePairArray& pairs = phase.getOverlappingPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) out.emplace_back(pairs[i].m_pProxy0->getUid(), pairs[i].m_pProxy1->getUid());
    return out;
}

struct Load {
    const char* what;
    int entries;
    float hearing;  // the share of entries that hear
    // Bullet's own share of pairs for the clean-up to look at each step, which counts the candidates the
    // walks met; ours meets no deaf pairs, so with deaf entries both look at every pair instead.
    bool ownCleanUp;
    float resting;  // the chance that an entry rests at a step
    bool settles;   // halfway, all but a few wanderers come to rest for good
};
void PrintTo(const Load& load, std::ostream* os) { *os << load.what; }

class EntryPhaseTest : public testing::TestWithParam<Load> {};

TEST_P(EntryPhaseTest, PairsInThePlainBroadphasesOrderWithoutDeafPairs) {
    const Load load = GetParam();
    HearingFilter filter;
    EntryPhase ours;
    btDbvtBroadphase plain;
    if (!load.ownCleanUp) ours.m_cupdates = plain.m_cupdates = 100;
    ours.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    plain.getOverlappingPairCache()->setOverlapFilterCallback(&filter);

    struct Entry {
        btVector3 at, half;
        bool hears;
        bool wanders;  // never rests
        btBroadphaseProxy* ours;
        btBroadphaseProxy* plain;
    };
    std::mt19937 random(7);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    auto chance = [&](float p) { return uniform(0, 1) < p; };
    std::vector<Entry> entries;
    auto make = [&] {
        Entry e;
        e.hears = chance(load.hearing);
        e.wanders = chance(0.05f);
        // Hearing entries among deaf ones are large, so one fish meets several at once and their order
        // shows; where all hear, they are middling, so that each meets a few.
        const float size = load.hearing == 1 ? uniform(0.5f, 1.5f) : e.hears ? uniform(3, 6) : uniform(0.2f, 0.6f);
        e.half = btVector3(size, size * 0.5f, size);
        e.at = btVector3(uniform(-10, 10), uniform(-10, 10), uniform(-10, 10));
        e.ours = ours.Make(e.at - e.half, e.at + e.half, nullptr, e.hears, nullptr);
        e.plain = plain.createProxy(e.at - e.half, e.at + e.half, BOX_SHAPE_PROXYTYPE, nullptr,
                                    e.hears ? EntryPhase::kHearing : EntryPhase::kDeaf, -1, nullptr);
        entries.push_back(e);
    };
    for (int i = 0; i < load.entries; ++i) make();

    int mostMet = 0, mostResting = 0;
    for (int step = 0; step < 400; ++step) {
        for (Entry& e : entries) {
            // Some rest (and drop into the fixed tree), most swim a little, a few jump.
            const bool settled = load.settles && step >= 200;
            if (!e.wanders && (settled || chance(load.resting))) continue;
            if (chance(0.02f))
                e.at = btVector3(uniform(-10, 10), uniform(-10, 10), uniform(-10, 10));
            else
                e.at += btVector3(uniform(-0.1f, 0.1f), uniform(-0.1f, 0.1f), uniform(-0.1f, 0.1f));
            ours.Move(e.ours, e.at - e.half, e.at + e.half, e.hears, nullptr);
            plain.setAabb(e.plain, e.at - e.half, e.at + e.half, nullptr);
        }
        if (!load.settles && chance(0.2f)) {
            const std::size_t gone = random() % entries.size();
            ours.Unmake(entries[gone].ours, nullptr);
            plain.destroyProxy(entries[gone].plain, nullptr);
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(gone));
            make();
        }
        ours.calculateOverlappingPairs(nullptr);
        plain.calculateOverlappingPairs(nullptr);
        ASSERT_EQ(Pairs(ours), Pairs(plain)) << "step " << step;
        // The resting tree was tidied by as many passes, from as much left to do.
        ASSERT_EQ(ours.m_sets[btDbvtBroadphase::FIXED_SET].m_opath, plain.m_sets[btDbvtBroadphase::FIXED_SET].m_opath)
            << "step " << step;
        ASSERT_EQ(ours.m_fixedleft, plain.m_fixedleft) << "step " << step;
        mostResting = std::max(mostResting, ours.m_sets[btDbvtBroadphase::FIXED_SET].m_leaves);
        std::map<int, int> hearingMet;  // by deaf entry
        const btBroadphasePairArray& pairs = ours.getOverlappingPairCache()->getOverlappingPairArray();
        for (int i = 0; i < pairs.size(); ++i) {
            const btBroadphaseProxy& a = *pairs[i].m_pProxy0;
            const btBroadphaseProxy& b = *pairs[i].m_pProxy1;
            ASSERT_TRUE(EntryPhase::Hears(a) || EntryPhase::Hears(b)) << "step " << step;
            if (!EntryPhase::Hears(a)) mostMet = std::max(mostMet, ++hearingMet[a.getUid()]);
            if (!EntryPhase::Hears(b)) mostMet = std::max(mostMet, ++hearingMet[b.getUid()]);
        }
    }
    // Deaf entries met several hearing ones at once, so the order among them was compared.
    if (load.hearing < 1) EXPECT_GE(mostMet, 3);
    if (load.resting > 0.5f) EXPECT_GE(mostResting, 300);  // several tidying passes a step
    EXPECT_GT(ours.getOverlappingPairCache()->getNumOverlappingPairs(), 20);
    // Bullet's broadphase frees its trees but not the entries still in them.
    for (Entry& e : entries) {
        ours.Unmake(e.ours, nullptr);
        plain.destroyProxy(e.plain, nullptr);
    }
}

// A few hearing entries are tested one by one; many are found by walking the trees; with all of them
// hearing, the walks meet what Bullet's meet, and its clean-up goes as in the plain broadphase; with
// hundreds at rest, the resting tree is tidied several passes a step, as Bullet tidies it, until it is
// done (most of them settle for good halfway).
INSTANTIATE_TEST_SUITE_P(, EntryPhaseTest,
                         testing::Values(Load{"FewHearing", 200, 0.03f, false, 0.3f, false},
                                         Load{"ManyHearing", 300, 0.3f, false, 0.3f, false},
                                         Load{"AllHearing", 300, 1, true, 0.3f, false},
                                         Load{"ManyResting", 700, 1, true, 0.95f, true}),
                         [](const testing::TestParamInfo<Load>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace tide
