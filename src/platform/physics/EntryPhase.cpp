#include "platform/physics/EntryPhase.h"

#include <algorithm>

namespace tide {
namespace {

// The stage lists Bullet keeps its entries on (links[0] the one before, links[1] the one after).
void Unchain(btDbvtProxy* p, btDbvtProxy*& list) {
    if (p->links[0])
        p->links[0]->links[1] = p->links[1];
    else
        list = p->links[1];
    if (p->links[1]) p->links[1]->links[0] = p->links[0];
}

void Chain(btDbvtProxy* p, btDbvtProxy*& list) {
    p->links[0] = nullptr;
    p->links[1] = list;
    if (list) list->links[0] = p;
    list = p;
}

int Depth(const btDbvtNode* n) {
    int d = 0;
    for (; n->parent; n = n->parent) ++d;
    return d;
}

// Whether the pair walk of a tree against one leaf meets leaf `x` before leaf `y`: it goes down each
// node's second child before its first.
bool MetBefore(const btDbvtNode* x, const btDbvtNode* y) {
    int dx = Depth(x), dy = Depth(y);
    for (; dx > dy; --dx) x = x->parent;
    for (; dy > dx; --dy) y = y->parent;
    while (x->parent != y->parent) {
        x = x->parent;
        y = y->parent;
    }
    return x == x->parent->childs[1];
}

}  // namespace

EntryPhase::EntryPhase() {
    m_fupdates = 0;  // Bullet's own pass over the resting tree: one a step; the rest are below
    hearing_.reserve(kTestedOneByOne);
    met_[0].reserve(kTestedOneByOne);
    met_[1].reserve(kTestedOneByOne);
    walk_.reserve(128);
}

btBroadphaseProxy* EntryPhase::Make(const btVector3& lo, const btVector3& hi, void* owner, bool hears,
                                    btDispatcher* dispatcher) {
    btBroadphaseProxy* p =
        createProxy(lo, hi, BOX_SHAPE_PROXYTYPE, owner, hears ? kHearing : kDeaf, -1, dispatcher);
    if (hears) hearing_.push_back(static_cast<btDbvtProxy*>(p));
    return p;
}

void EntryPhase::Unmake(btBroadphaseProxy* entry, btDispatcher* dispatcher) {
    if (Hears(*entry)) {
        // Every hearing entry is one Make listed; one that is not (made by Bullet's own createProxy) is
        // left alone rather than read past the list's end.
        auto it = std::find(hearing_.begin(), hearing_.end(), entry);
        if (it != hearing_.end()) {
            *it = hearing_.back();
            hearing_.pop_back();
        }
    }
    destroyProxy(entry, dispatcher);
}

void EntryPhase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // The passes Bullet would add for 1 % of the resting tree, to a bound, taken from the same budget;
    // at least one is left for Bullet's own pass, which it makes whenever any is left.
    if (m_fixedleft > 0) {
        const int more = std::min(kTidiedAStep, m_sets[FIXED_SET].m_leaves / 100);
        if (more > 0) {
            m_sets[FIXED_SET].optimizeIncremental(more);
            m_fixedleft = std::max(1, m_fixedleft - more);
        }
    }
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
}

// Bullet's own update of the entry's leaf and stage, step for step, so that the trees come out alike.
void EntryPhase::Move(btBroadphaseProxy* entry, const btVector3& lo, const btVector3& hi, bool hears,
                      btDispatcher* dispatcher) {
    if (m_deferedcollide) return setAabb(entry, lo, hi, dispatcher);
    auto* p = static_cast<btDbvtProxy*>(entry);
    ATTRIBUTE_ALIGNED16(btDbvtVolume) bounds = btDbvtVolume::FromMM(lo, hi);
    const btDbvtVolume before = p->leaf->volume;
    bool moved = false;
    if (p->stage == STAGECOUNT) {  // from the fixed tree back to the dynamic one
        m_sets[FIXED_SET].remove(p->leaf);
        p->leaf = m_sets[DYNAMIC_SET].insert(bounds, p);
        moved = true;
    } else {
        ++m_updates_call;
        if (Intersect(p->leaf->volume, bounds)) {
            const btVector3 delta = lo - p->m_aabbMin;
            btVector3 velocity(((p->m_aabbMax - p->m_aabbMin) / 2) * m_prediction);
            for (int i = 0; i < 3; ++i)
                if (delta[i] < 0) velocity[i] = -velocity[i];
            if (m_sets[DYNAMIC_SET].update(p->leaf, bounds, velocity, gDbvtMargin)) {
                ++m_updates_done;
                moved = true;
            }
        } else {
            m_sets[DYNAMIC_SET].update(p->leaf, bounds);
            ++m_updates_done;
            moved = true;
        }
    }
    Unchain(p, m_stageRoots[p->stage]);
    p->m_aabbMin = lo;
    p->m_aabbMax = hi;
    p->stage = m_stageCurrent;
    Chain(p, m_stageRoots[m_stageCurrent]);
    if (!moved) return;
    m_needcleanup = true;
    if (hears)
        PairWithAll(*p, before);
    else
        PairWithHearing(*p);
}

// Bullet's walk of a tree against one leaf, a node's second child first, with a plain stack of nodes
// instead of its stack of node pairs: the leaves whose bounds meet `leaf`'s, in the order it meets them.
template <class Visit>
void EntryPhase::Walk(const btDbvt& tree, const btDbvtNode* leaf, Visit&& visit) {
    if (!tree.m_root) return;
    const btDbvtVolume& at = leaf->volume;
    walk_.clear();
    walk_.push_back(tree.m_root);
    while (!walk_.empty()) {
        const btDbvtNode* n = walk_.back();
        walk_.pop_back();
        if (n == leaf || !Intersect(n->volume, at)) continue;
        if (n->isinternal()) {
            walk_.push_back(n->childs[0]);
            walk_.push_back(n->childs[1]);
        } else {
            visit(n);
        }
    }
}

// A hearing entry pairs with every entry it meets, in the fixed tree and then the dynamic one. Those
// its leaf met before the move are paired already: every leaf meeting another was paired with it when
// either last changed (a change walks; the trees' own moves keep a leaf or shrink it), and a pair goes
// only once its leaves part. So only the others are looked up, and all are counted, as Bullet counts
// them. A submarine gliding through a shoal then finds the few new fish, not the hundreds it had.
void EntryPhase::PairWithAll(btDbvtProxy& moved, const btDbvtVolume& before) {
    const auto pair = [&](const btDbvtNode* n) {
        if (!Intersect(n->volume, before)) m_paircache->addOverlappingPair(static_cast<btDbvtProxy*>(n->data), &moved);
        ++m_newpairs;
    };
    Walk(m_sets[FIXED_SET], moved.leaf, pair);
    Walk(m_sets[DYNAMIC_SET], moved.leaf, pair);
}

// Of the entries the plain walk meets only the hearing ones make pairs. Only they are counted towards
// the clean-up's share of pairs to look at, as the turned-away candidates no longer cost anything. A
// few hearing entries are tested one by one and put in the walk's order; with many, the walk is cheaper.
void EntryPhase::PairWithHearing(btDbvtProxy& moved) {
    if (hearing_.size() > kTestedOneByOne) {
        const auto pair = [&](const btDbvtNode* n) {
            auto* p = static_cast<btDbvtProxy*>(n->data);
            if (!Hears(*p)) return;
            m_paircache->addOverlappingPair(p, &moved);
            ++m_newpairs;
        };
        Walk(m_sets[FIXED_SET], moved.leaf, pair);
        Walk(m_sets[DYNAMIC_SET], moved.leaf, pair);
        return;
    }
    const btDbvtVolume& at = moved.leaf->volume;
    for (btDbvtProxy* h : hearing_)
        if (Intersect(h->leaf->volume, at)) met_[h->stage == STAGECOUNT ? 1 : 0].push_back(h);
    for (std::vector<btDbvtProxy*>* met : {&met_[1], &met_[0]}) {
        if (met->size() > 1)
            std::sort(met->begin(), met->end(),
                      [](const btDbvtProxy* a, const btDbvtProxy* b) { return MetBefore(a->leaf, b->leaf); });
        for (btDbvtProxy* h : *met) {
            m_paircache->addOverlappingPair(h, &moved);
            ++m_newpairs;
        }
        met->clear();
    }
}

}  // namespace tide
