#include "platform/physics/PhysicsWorld3D.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <btBulletCollisionCommon.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ColliderPlacing.h"
#include "platform/physics/EntryPhase.h"
#include "platform/physics/Overlap.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Guard.h"
#include "platform/scene/SceneObject.h"

namespace tide {
namespace {

// A sweep hit counts only when the shape moves into the surface; touching ones it slides along or
// leaves are not in the way.
constexpr btScalar kMovingInto = 1e-4f;

btVector3 Bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 Glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

const Collider* ColliderOf(const btCollisionObject* o) { return static_cast<const Collider*>(o->getUserPointer()); }

// The queries' results; which colliders they are offered is the world's choice (Hittable).
class SweepCallback : public btCollisionWorld::ClosestConvexResultCallback {
public:
    SweepCallback(const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), direction_((to - from).normalized()) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                               : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(direction_) > -kMovingInto) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }

private:
    btVector3 direction_;
};

class PenetrationCallback : public btCollisionWorld::ContactResultCallback {
public:
    explicit PenetrationCallback(const btCollisionObject* self) : self_(self) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        const btScalar d = cp.getDistance();
        if (d < -depth) {
            depth = -d;
            // The normal points from B towards A: out of B for whichever of the two we are.
            normal = w0->getCollisionObject() == self_ ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        }
        return 0;
    }
    btScalar depth = 0;
    btVector3 normal{0, 0, 0};

private:
    const btCollisionObject* self_;
};

// The leaves of an object's tree that a walk meets, handed on as colliders.
template <class Visit>
struct LeafVisit : btDbvt::ICollide {
    Visit& visit;
    explicit LeafVisit(Visit& v) : visit(v) {}
    void Process(const btDbvtNode* n) override { visit(*static_cast<Collider*>(n->data)); }
};

// A segment's set-up for btDbvt's ray walk, as Bullet's own world queries make it.
void SetUpRay(btBroadphaseRayCallback& ray, const btVector3& from, const btVector3& to, bool sweep) {
    const btVector3 along = to - from;
    const btVector3 dir = sweep && along.fuzzyZero() ? btVector3(0, 0, 0) : along.normalized();
    for (int i = 0; i < 3; ++i) {
        ray.m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
        ray.m_signs[i] = ray.m_rayDirectionInverse[i] < 0 ? 1 : 0;
    }
    ray.m_lambda_max = dir.dot(along);
}

}  // namespace

struct PhysicsWorld3D::Body {
    const SceneObject* object = nullptr;
    btDbvt tree;  // leaves: the object's colliders in Bullet, by their bounds
    btBroadphaseProxy* proxy = nullptr;
    bool hears = false;  // the object heard trigger handlers when its entry was made
    // What a step's pair pass needs, here so that it does not read the object or the tree: whether the
    // object hears trigger handlers now (kept by the scene's changed list), and its only collider.
    bool hearsNow = false;
    Collider* single = nullptr;
    uint32_t inserts = 0;  // since its tree was last rebuilt
    uint32_t handle = 0;   // the object's handle index when the body was made: its place in bodyByHandle_

    void Leaves() {
        Collider* now = tree.m_root && tree.m_root->isleaf() ? static_cast<Collider*>(tree.m_root->data) : nullptr;
        if (single && single != now) single->placed_.lone = false;
        if (now) now->placed_.lone = true;
        single = now;
    }
};

// A bounds tree fed many equal boxes (colliders stacked on one object) grows into a chain, which makes
// every insert walk all of it. Rebuilt balanced after a number of inserts that grows as the square root
// of its size (the rebuild's cost against the walks it saves), inserts stay short. Groups of up to
// kBottomUpLeaves are joined by the rebuild's pairwise search, which is cubic in the group's size.
constexpr int kBottomUpLeaves = 4;
static void Rebalance(btDbvt& tree, uint32_t& insertsSince) {
    const auto due = std::max<uint32_t>(1024, static_cast<uint32_t>(std::sqrt(256.0 * tree.m_leaves)));
    if (++insertsSince < due) return;
    tree.optimizeTopDown(kBottomUpLeaves);
    insertsSince = 0;
}

// A pair of objects is kept only when one of them hears trigger handlers (a shoal of fish has nobody
// to tell). An object that starts hearing gets a new entry, so its pairs are found again.
struct PhysicsWorld3D::BodyFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // An entry's group says whether its object heard when it was made, so nothing else is read.
        return p0 != p1 && ((p0->m_collisionFilterGroup | p1->m_collisionFilterGroup) & EntryPhase::kHearing) != 0;
    }
};

// The colliders of two paired objects whose bounds overlap (the first from the first object's tree).
struct PhysicsWorld3D::PairTest : btDbvt::ICollide {
    PhysicsWorld3D* world;
    explicit PairTest(PhysicsWorld3D* w) : world(w) {}
    void Process(const btDbvtNode* na, const btDbvtNode* nb) override {
        world->TestPair(*static_cast<Collider*>(na->data), *static_cast<Collider*>(nb->data), nullptr,
                        PairTable::kNone);
    }
};

namespace {

// Any contact point at or inside the surface.
struct TouchingCallback : btCollisionWorld::ContactResultCallback {
    bool touching = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() <= 0) touching = true;
        return 0;
    }
};

// The bounds Bullet gives the collider in its own broadphase, margin included, so that pairs are found
// as they were there.
[[gnu::always_inline]] inline void BoundsInto(const btCollisionObject& o, btDbvtVolume& bounds) {
    o.getCollisionShape()->getAabb(o.getWorldTransform(), bounds.tMins(), bounds.tMaxs());
    const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    bounds.tMins() -= margin;
    bounds.tMaxs() += margin;
}
[[gnu::always_inline]] inline btDbvtVolume BoundsOf(const btCollisionObject& o) {
    btDbvtVolume bounds;
    BoundsInto(o, bounds);
    return bounds;
}

}  // namespace

// Solids pair only with triggers; two boxes or spheres are tested by Overlap.h (a trigger needs "inside
// or not", not contact points); the rest go through Bullet's contact algorithms.
void PhysicsWorld3D::TestPair(Collider& a, Collider& b, btBroadphasePair* record, uint32_t slot) {
    const PlacedShape& sa = a.placed_;
    const PlacedShape& sb = b.placed_;
    if (!sa.trigger && !sb.trigger) return;
    if (sa.kind != PlacedShape::Kind::Other && sb.kind != PlacedShape::Kind::Other) {
        if (ShapesOverlap(sa, sb)) Touch(a, b, record, slot);
        return;
    }
    TouchingCallback cb;
    world_->contactPairTest(a.bullet_.get(), b.bullet_.get(), cb);
    if (cb.touching) Touch(a, b, record, slot);
}

PhysicsWorld3D::PhysicsWorld3D(Engine& engine) : EngineSystem(SystemPlace::Physics3D), engine_(engine) {
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    bodyFilter_ = std::make_unique<BodyFilter>();
    bodyPhase_ = std::make_unique<EntryPhase>();
    bodyPhase_->getOverlappingPairCache()->setOverlapFilterCallback(bodyFilter_.get());
    // Bullet's world only lends its pair algorithms: no collider is ever added to it, and it never steps.
    world_ = std::make_unique<btCollisionWorld>(dispatcher_.get(), bodyPhase_.get(), configuration_.get());
}

PhysicsWorld3D::~PhysicsWorld3D() {
    // The scene goes before the engine's systems, so nothing should be left; if something is, it
    // must not point here any more.
    for (Member& m : colliders_) {
        if (m.inBullet) RemoveFromBullet(*m.collider);
        m.collider->worldIndex_ = -1;
        m.collider->world_ = nullptr;
    }
}

// ---- membership ----

// A live object's body, found by its handle without hashing; null when it has none, or when its
// handle changed since the body was made (the map by address still finds it then).
[[gnu::always_inline]] inline PhysicsWorld3D::Body* PhysicsWorld3D::BodyOf(const SceneObject& o) const {
    const uint32_t handle = o.handleIndex();
    Body* b = handle < bodyByHandle_.size() ? bodyByHandle_[handle] : nullptr;
    return b && b->object == &o ? b : nullptr;
}

void PhysicsWorld3D::AddToBullet(Collider& c) {
    SceneObject& o = c.sceneObject();
    std::unique_ptr<Body>& body = bodies_[&o];
    if (!body) {
        body = std::make_unique<Body>();
        body->object = &o;
        body->handle = o.handleIndex();
        if (body->handle >= bodyByHandle_.size()) bodyByHandle_.resize(body->handle + 1, nullptr);
        bodyByHandle_[body->handle] = body.get();
    }
    o.transform.SetFollowed(true);
    c.leaf_ = body->tree.insert(BoundsOf(*c.bullet_), &c);
    colliders_[static_cast<std::size_t>(c.worldIndex_)].body = body.get();
    Rebalance(body->tree, body->inserts);
    body->Leaves();
    PlaceBody(*body, o.hearsTriggers());
}

void PhysicsWorld3D::RemoveFromBullet(Collider& c) {
    auto it = bodies_.find(&c.sceneObject());
    if (it == bodies_.end() || !c.leaf_) return;
    Body& body = *it->second;
    body.tree.remove(c.leaf_);
    c.leaf_ = nullptr;
    colliders_[static_cast<std::size_t>(c.worldIndex_)].body = nullptr;
    body.Leaves();
    if (!body.tree.empty()) return PlaceBody(body, body.object->hearsTriggers());
    if (body.proxy) bodyPhase_->Unmake(body.proxy, dispatcher_.get());
    c.sceneObject().transform.SetFollowed(false);
    if (bodyByHandle_[body.handle] == &body) bodyByHandle_[body.handle] = nullptr;
    bodies_.erase(it);
}

void PhysicsWorld3D::UpdateBounds(Collider& c) {
    Body* in = colliders_[static_cast<std::size_t>(c.worldIndex_)].body;
    if (in && c.leaf_) MoveBounds(c, *in, in->object->hearsTriggers());
}

[[gnu::always_inline]] inline void PhysicsWorld3D::MoveBounds(Collider& c, Body& body, bool hears) {
    // A lone collider's leaf is its whole tree: its bounds are set in place, so a swimming fish costs
    // one tree update, its entry's.
    if (body.tree.m_root == c.leaf_) {
        BoundsInto(*c.bullet_, c.leaf_->volume);
    } else {
        btDbvtVolume bounds = BoundsOf(*c.bullet_);
        body.tree.update(c.leaf_, bounds);
    }
    PlaceBody(body, hears);
}

// The object's entry covers all its colliders; one made while nobody heard it is made again when it
// starts hearing, since its pairs were never kept.
[[gnu::always_inline]] inline void PhysicsWorld3D::PlaceBody(Body& body, bool hears) {
    const btDbvtVolume& all = body.tree.m_root->volume;
    if (body.proxy && hears != body.hears) {
        bodyPhase_->Unmake(body.proxy, dispatcher_.get());
        body.proxy = nullptr;
    }
    body.hears = hears;
    body.hearsNow = hears;
    if (!body.proxy)
        body.proxy = bodyPhase_->Make(all.Mins(), all.Maxs(), &body, hears, dispatcher_.get());
    else
        bodyPhase_->Move(body.proxy, all.Mins(), all.Maxs(), hears, dispatcher_.get());
}

void PhysicsWorld3D::Add(Collider& c) {
    if (c.inWorld()) return;
    if (c.world_ && c.world_ != this) {
        Log::Error("{} belongs to another engine's physics world; it takes no part here", c.DebugName());
        return;
    }
    c.world_ = this;
    // Its shape is built at the first pass (a step or a query), like its entry into Bullet: a copy
    // switched off right after it is made never builds one.
    if (++nextId_ == 0) ++nextId_;
    c.id_ = nextId_;
    c.worldIndex_ = static_cast<int32_t>(colliders_.size());
    Member m{};
    m.collider = &c;
    m.transform = &c.transform();
    m.version = c.poseVersion_;
    m.listed = -1;
    m.fresh = true;
    m.hears = c.sceneObject().hearsTriggers();
    c.placed_.hears = m.hears;
    colliders_.push_back(m);
    List(colliders_.size() - 1);
}

[[gnu::always_inline]] inline void PhysicsWorld3D::List(std::size_t member) {
    Member& m = colliders_[member];
    if (m.listed >= 0) return;
    m.listed = static_cast<int32_t>(listed_.size());
    listed_.push_back(static_cast<uint32_t>(member));
}

void PhysicsWorld3D::FieldsWritten(Collider& c) {
    colliders_[static_cast<std::size_t>(c.worldIndex_)].written = true;
    List(static_cast<std::size_t>(c.worldIndex_));
}

bool PhysicsWorld3D::InBullet(const Collider& c) const {
    return c.inWorld() && colliders_[static_cast<std::size_t>(c.worldIndex_)].inBullet;
}

void PhysicsWorld3D::Remove(Collider& c) {
    if (!c.inWorld()) return;
    EndContactsOf(c, true);
    if (InBullet(c)) RemoveFromBullet(c);
    Unlist(c);
    if (!stepping_) Dispatch();
}

void PhysicsWorld3D::Forget(Collider& c) {
    if (c.inWorld()) {
        EndContactsOf(c, false);
        if (InBullet(c)) RemoveFromBullet(c);
        Unlist(c);
    }
    // Its enters and stays name contacts that just ended; only its exits name it.
    for (Exit& x : exits_)
        if (x.a == &c || x.b == &c) x.a = x.b = nullptr;
    if (sending_[0] == &c || sending_[1] == &c) sendingGone_ = true;
    c.world_ = nullptr;
}

void PhysicsWorld3D::EndContactsOf(Collider& c, bool sendExits) {
    while (c.firstContact_ != PairTable::kNone) EndContact(c.firstContact_, sendExits);
}

void PhysicsWorld3D::Link(Collider& c, uint32_t slot) {
    Contact& k = contacts_[slot];
    const int side = k.a == &c ? 0 : 1;
    k.prev[side] = PairTable::kNone;
    k.next[side] = c.firstContact_;
    if (c.firstContact_ != PairTable::kNone) {
        Contact& head = contacts_[c.firstContact_];
        head.prev[head.a == &c ? 0 : 1] = slot;
    }
    c.firstContact_ = slot;
}

void PhysicsWorld3D::Unlink(Collider& c, uint32_t slot) {
    Contact& k = contacts_[slot];
    const int side = k.a == &c ? 0 : 1;
    if (k.prev[side] != PairTable::kNone) {
        Contact& before = contacts_[k.prev[side]];
        before.next[before.a == &c ? 0 : 1] = k.next[side];
    } else {
        c.firstContact_ = k.next[side];
    }
    if (k.next[side] != PairTable::kNone) {
        Contact& after = contacts_[k.next[side]];
        after.prev[after.a == &c ? 0 : 1] = k.prev[side];
    }
}

void PhysicsWorld3D::Unlist(Collider& c) {
    const auto i = static_cast<std::size_t>(c.worldIndex_);
    if (const int32_t at = colliders_[i].listed; at >= 0) {
        listed_[static_cast<std::size_t>(at)] = listed_.back();
        colliders_[listed_.back()].listed = at;
        listed_.pop_back();
    }
    colliders_[i] = colliders_.back();
    colliders_[i].collider->worldIndex_ = c.worldIndex_;
    if (colliders_[i].listed >= 0) listed_[static_cast<std::size_t>(colliders_[i].listed)] = static_cast<uint32_t>(i);
    colliders_.pop_back();
    c.worldIndex_ = -1;
}

void PhysicsWorld3D::ShapeReplaced(Collider& c) {
    // Pair tests pick their algorithm by shape type each step; only the bounds follow the new shape.
    if (InBullet(c)) UpdateBounds(c);
}

// ---- the step ----

// Every collider in Bullet belongs to a body, and a body's object is followed: what moved, changed
// hearing or was destroyed is on the scene's list.
void PhysicsWorld3D::TakeChanged() {
    engine_.scene().TakeChanged(changed_);
    for (const Scene::Changed& r : changed_) {
        const SceneObject* o = r.live;
        Body* found = o ? BodyOf(*o) : nullptr;
        if (!found) {
            // A destroyed object may be freed already: its address only finds its body, which exists only
            // while its colliders are alive in memory.
            auto it = bodies_.find(r.key);
            if (it == bodies_.end()) continue;
            found = it->second.get();
        }
        Body& body = *found;
        if (o) body.hearsNow = o->hearsTriggers();
        if (body.single) {
            List(static_cast<std::size_t>(body.single->worldIndex_));
            continue;
        }
        auto mark = [this](auto& self, const btDbvtNode* n) -> void {
            if (n->isleaf()) {
                List(static_cast<std::size_t>(static_cast<Collider*>(n->data)->worldIndex_));
                return;
            }
            self(self, n->childs[0]);
            self(self, n->childs[1]);
        };
        mark(mark, body.tree.m_root);
    }
    changed_.clear();
}

void PhysicsWorld3D::SyncAll(bool step) {
    TakeChanged();
    // In the order of the world's list, as a pass over all of it would meet them, so that Bullet sees
    // the same sequence of changes.
    if (listed_.size() > 1 && !std::is_sorted(listed_.begin(), listed_.end())) std::sort(listed_.begin(), listed_.end());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < listed_.size(); ++i) {
        Member& m = colliders_[listed_[i]];
        Collider* c = m.collider;
        const bool alive = c->IsAlive();
        // A query takes moves and joiners; written fields, hearing and destruction wait for the step.
        if (!step && (!alive || (!m.fresh && m.transform->poseVersion() == m.version))) {
            listed_[kept++] = listed_[i];
            continue;
        }
        const bool readFields = m.fresh || m.written;
        if (step || !m.fresh) {
            m.fresh = false;
            m.listed = -1;
        } else {
            listed_[kept++] = listed_[i];  // a joiner's fields are taken again at the step
        }
        if (!alive) {
            doomed_.push_back(c);
            continue;
        }
        bool filterChanged = false;
        const bool moved = c->Sync(*m.transform, filterChanged, readFields);
        m.written = false;
        m.version = c->poseVersion_;
        // An object in Bullet is followed, so its body heard of any change in its hearing at the take.
        const bool hears = m.body ? m.body->hearsNow : c->sceneObject().hearsTriggers();
        if (hears && !m.hears) filterChanged = true;  // pairs left out while nobody heard them
        m.hears = hears;
        c->placed_.hears = hears;
        if (!m.inBullet) {
            AddToBullet(*c);
            m.inBullet = true;
        } else if (filterChanged) {
            RemoveFromBullet(*c);
            AddToBullet(*c);
        } else if (moved && c->leaf_) {
            MoveBounds(*c, *m.body, hears);
        }
    }
    listed_.resize(kept);
    for (std::size_t i = 0; i < kept; ++i) colliders_[listed_[i]].listed = static_cast<int32_t>(i);
    if (!step) return;
    for (Collider* c : doomed_) Remove(*c);
    doomed_.clear();
}

void PhysicsWorld3D::SyncTransforms() { SyncAll(false); }

void PhysicsWorld3D::PhysicsStep(float) {
    ++step_;
    if (colliders_.empty() && table_.size() == 0) return;
    stepping_ = true;
    SyncAll(true);
    // Overlap is decided afresh each step from the pairs of objects whose bounds meet.
    bodyPhase_->calculateOverlappingPairs(dispatcher_.get());
    btBroadphasePairArray& pairs = bodyPhase_->getOverlappingPairCache()->getOverlappingPairArray();
    PairTest test(this);
    hearingAtStep_ = SceneObject::hearingChanges();
    for (int i = 0; i < pairs.size(); ++i) {
        btBroadphasePair& pair = pairs[i];
        // Bullet's record of a pair, kept from step to step, remembers their contact: a contact that
        // goes on is tested without reading the objects' entries.
        Collider *ca, *cb;
        if (const uint32_t slot = RememberedPair(pair, ca, cb); slot != PairTable::kNone) {
            if (ca->placed_.hears || cb->placed_.hears) TestPair(*ca, *cb, &pair, slot);
            continue;
        }
        Body* a = static_cast<Body*>(pair.m_pProxy0->m_clientObject);
        Body* b = static_cast<Body*>(pair.m_pProxy1->m_clientObject);
        if (!a->hearsNow && !b->hearsNow) continue;  // stopped hearing
        // Two lone colliders go straight to the exact test: their bounds are the entries Bullet paired.
        if (a->single && b->single)
            TestPair(*a->single, *b->single, &pair, PairTable::kNone);
        else
            a->tree.collideTTpersistentStack(a->tree.m_root, b->tree.m_root, test);
    }
    for (uint32_t slot = 0; slot < contacts_.size(); ++slot) {
        const Contact& k = contacts_[slot];
        if (k.serial != 0 && k.lastStep != static_cast<uint32_t>(step_)) EndContact(slot, true);
    }
    stepping_ = false;
    Dispatch();
}

// A record keeps its contact as the slot plus one (0: none), with the top bit set when the contact
// names the record's second collider first. It fits any pointer, so the record's spare field holds it.
constexpr uint32_t kSwapped = 0x80000000u;

void PhysicsWorld3D::Keep(btBroadphasePair& record, uint32_t slot, bool aFirst) {
    Contact& k = contacts_[slot];
    k.entries[0] = record.m_pProxy0;
    k.entries[1] = record.m_pProxy1;
    const uint32_t kept = slot + 1 < kSwapped ? (slot + 1) | (aFirst ? 0 : kSwapped) : 0;
    record.m_internalInfo1 = reinterpret_cast<void*>(static_cast<uintptr_t>(kept));
}

uint32_t PhysicsWorld3D::Hinted(const btBroadphasePair& record) const {
    const auto kept = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record.m_internalInfo1));
    if (kept == 0) return PairTable::kNone;
    const uint32_t slot = (kept & ~kSwapped) - 1;
    if (slot >= contacts_.size()) return PairTable::kNone;
    // A record lives only while both its entries do, and entries are the same only for the same record:
    // a slot that went to another contact since names other entries, or none.
    const Contact& k = contacts_[slot];
    return k.serial != 0 && k.entries[0] == record.m_pProxy0 && k.entries[1] == record.m_pProxy1 ? slot
                                                                                                  : PairTable::kNone;
}

uint32_t PhysicsWorld3D::Remembered(const btBroadphasePair& record, const Collider& a, const Collider& b) const {
    const uint32_t slot = Hinted(record);
    if (slot == PairTable::kNone) return slot;
    const Contact& k = contacts_[slot];
    // Live colliders are never two at one address, and a pair has one contact at most.
    const bool same = (k.a == &a && k.b == &b) || (k.a == &b && k.b == &a);
    return same ? slot : PairTable::kNone;
}

uint32_t PhysicsWorld3D::RememberedPair(const btBroadphasePair& record, Collider*& a, Collider*& b) const {
    const uint32_t slot = Hinted(record);
    if (slot == PairTable::kNone) return slot;
    const Contact& k = contacts_[slot];
    // The contact is the one this record found. Its colliders, alone on their objects now, are still what
    // the record pairs: an object's entry is made anew whenever its colliders all leave.
    const bool swapped = (reinterpret_cast<uintptr_t>(record.m_internalInfo1) & kSwapped) != 0;
    a = swapped ? k.b : k.a;
    b = swapped ? k.a : k.b;
    return a->placed_.lone && b->placed_.lone ? slot : PairTable::kNone;
}

uint8_t PhysicsWorld3D::Hearing(const Contact& k) {
    return static_cast<uint8_t>((k.a->placed_.hears ? 1 : 0) | (k.b->placed_.hears ? 2 : 0));
}

[[gnu::always_inline]] inline void PhysicsWorld3D::Queue(const Event& e) {
    if (events_.size() == events_.capacity()) [[unlikely]]
        return QueueGrowing(e);
    events_.push_back(e);
}

void PhysicsWorld3D::QueueGrowing(const Event& e) { events_.push_back(e); }

[[gnu::always_inline]] inline void PhysicsWorld3D::GoesOn(uint32_t slot) {
    Contact& k = contacts_[slot];
    if (k.lastStep == static_cast<uint32_t>(step_)) return;  // one pair, several manifolds
    k.lastStep = static_cast<uint32_t>(step_);
    Queue({k.serial, slot, k.entered ? EventKind::Stay : EventKind::Enter, Hearing(k)});
}

// Most pairs that touch are contacts that go on, found by their record: they are queued inline.
[[gnu::always_inline]] inline void PhysicsWorld3D::Touch(Collider& a, Collider& b, btBroadphasePair* record,
                                                        uint32_t slot) {
    if (slot == PairTable::kNone) return TouchUnknown(a, b, record);
    GoesOn(slot);
}

void PhysicsWorld3D::TouchUnknown(Collider& a, Collider& b, btBroadphasePair* record) {
    uint32_t slot = record ? Remembered(*record, a, b) : PairTable::kNone;
    if (slot != PairTable::kNone) return GoesOn(slot);
    const uint64_t key = PairTable::Key(a.id_, b.id_);
    slot = table_.Find(key);
    if (slot != PairTable::kNone) {
        if (record) Keep(*record, slot, contacts_[slot].a == &a);
        return GoesOn(slot);
    }
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(contacts_.size());
        contacts_.emplace_back();
        // Room for every slot to come free, so ending contacts never allocates. Between two hand-outs a
        // step ends at most every contact there was before it and every one it made, which is two a slot.
        freeSlots_.reserve(contacts_.capacity());
        exits_.reserve(2 * contacts_.capacity());
    }
    // The contact names the collider with the lower id first.
    Contact& k = contacts_[slot];
    k.a = a.id_ < b.id_ ? &a : &b;
    k.b = a.id_ < b.id_ ? &b : &a;
    if (++nextSerial_ == 0) ++nextSerial_;
    k.serial = nextSerial_;
    k.lastStep = static_cast<uint32_t>(step_);
    k.entered = false;
    ++a.contacts_;
    ++b.contacts_;
    Link(a, slot);
    Link(b, slot);
    table_.Insert(key, slot);
    if (record) Keep(*record, slot, k.a == &a);
    Queue({k.serial, slot, EventKind::Enter, Hearing(k)});
}

void PhysicsWorld3D::EndContact(uint32_t slot, bool sendExit) {
    Contact& k = contacts_[slot];
    if (sendExit && k.entered) {
        Queue({0, static_cast<uint32_t>(exits_.size()), EventKind::Exit, kBothMayHear});
        exits_.push_back({k.a, k.b});
    }
    table_.Erase(PairTable::Key(k.a->id_, k.b->id_));
    Unlink(*k.a, slot);
    Unlink(*k.b, slot);
    --k.a->contacts_;
    --k.b->contacts_;
    k = Contact{};
    freeSlots_.push_back(slot);
}

// ---- handing out ----

void PhysicsWorld3D::Dispatch() {
    if (dispatching_) return;  // the loop below is running: it gets to what was just added
    dispatching_ = true;
    for (std::size_t i = 0; i < events_.size(); ++i) {
        const Event e = events_[i];  // a copy: handlers may add events, which moves the list
        if (e.kind == EventKind::Exit) {
            const Exit x = exits_[e.slot];
            if (x.a && x.b) Send<EventKind::Exit>(*x.a, *x.b, e.hears);  // else one of them was freed
            continue;
        }
        // A contact that ended before its turn came (a collider freed among them) is free or another's.
        Contact& k = contacts_[e.slot];
        if (k.serial != e.serial) continue;
        Collider& a = *k.a;
        Collider& b = *k.b;
        if (e.kind == EventKind::Enter) {
            k.entered = true;
            Send<EventKind::Enter>(a, b, e.hears);
        } else {
            Send<EventKind::Stay>(a, b, e.hears);
        }
    }
    events_.clear();
    exits_.clear();
    dispatching_ = false;
}

// One call a pair, with both sides' walks inside it.
template <PhysicsWorld3D::EventKind kind>
[[gnu::noinline]] void PhysicsWorld3D::Send(Collider& a, Collider& b, uint8_t hears) {
    // A side whose object did not hear at the step is passed over without reading it (the fish in a
    // shoal), unless some object's hearing changed since, the first side's handlers included.
    const auto mayHear = [&](uint8_t side) {
        return (hears & side) != 0 || SceneObject::hearingChanges() != hearingAtStep_;
    };
    sending_[0] = &a;
    sending_[1] = &b;
    sendingGone_ = false;
    if (!mayHear(1) || SendTo<kind>(a, b)) {
        if (mayHear(2)) SendTo<kind>(b, a);
    }
    sending_[0] = sending_[1] = nullptr;
}

template <PhysicsWorld3D::EventKind kind>
[[gnu::always_inline]] inline bool PhysicsWorld3D::SendTo(Collider& self, Collider& other) {
    SceneObject& o = self.sceneObject();
    // An enter or a stay goes on a contact that is still there, so both colliders are in the world and
    // their objects active; one destroyed since has every component marked, which the walk skips. An
    // exit's object may be going (a collider switched off by its object's deactivation).
    if constexpr (kind == EventKind::Exit) {
        if (!o.IsAlive() || !o.activeInHierarchy()) return true;
    }
    // Without a listener there is nothing to find, however many components the object holds.
    if (!o.hearsTriggers()) return true;
    constexpr uint8_t handler = kind == EventKind::Enter  ? TypeInfo::TriggerEnter
                                : kind == EventKind::Stay ? TypeInfo::TriggerStay
                                                          : TypeInfo::TriggerExit;
    // Components are only appended during play (removal waits for the end of the frame), so an index
    // walk stays valid while handlers add some. It goes from the first listener to the last, which is
    // most often one component of several.
    const auto& list = o.components();
    uint32_t seen = 0;
    for (std::size_t i = o.firstTriggerListener(); i < list.size(); ++i) {
        Component* c = list[i].get();
        const uint8_t handlers = c->type().triggerHandlers;
        if (handlers == 0) continue;
        const bool last = ++seen == o.triggerListeners();
        if (!(handlers & handler) || !c->IsAlive() || !c->isLive()) {
            if (last) break;
            continue;
        }
        if constexpr (kind == EventKind::Enter)
            Guard(*c, "OnTriggerEnter", [&] { c->OnTriggerEnter(other); });
        else if constexpr (kind == EventKind::Stay)
            Guard(*c, "OnTriggerStay", [&] { c->OnTriggerStay(other); });
        else
            Guard(*c, "OnTriggerExit", [&] { c->OnTriggerExit(other); });
        if (sendingGone_) return false;
        if (last && seen == o.triggerListeners()) break;  // unless the handler added one
    }
    return true;
}

// ---- queries ----

// Queries walk the objects' broadphase entries and then each object's tree of colliders, so every
// collider has one place in Bullet, its object's tree.
bool PhysicsWorld3D::Hittable(const Collider& c, const Collider* self, bool triggers) {
    return &c != self && (triggers || !c.builtTrigger_) && c.IsAlive();
}

template <class Visit>
void PhysicsWorld3D::AlongSegment(const btVector3& from, const btVector3& to, const btVector3& lo, const btVector3& hi,
                                  bool sweep, Visit&& visit) {
    struct Entries : btBroadphaseRayCallback {
        PhysicsWorld3D* world;
        const btVector3 *from, *to, *lo, *hi;
        Visit* visit;
        bool process(const btBroadphaseProxy* proxy) override {
            const btDbvt& tree = static_cast<const Body*>(proxy->m_clientObject)->tree;
            LeafVisit<Visit> leaves(*visit);
            tree.rayTestInternal(tree.m_root, *from, *to, m_rayDirectionInverse, m_signs, m_lambda_max, *lo, *hi,
                                 world->treeStack_, leaves);
            return true;
        }
    } entries;
    entries.world = this;
    entries.from = &from;
    entries.to = &to;
    entries.lo = &lo;
    entries.hi = &hi;
    entries.visit = &visit;
    SetUpRay(entries, from, to, sweep);
    bodyPhase_->rayTest(from, to, entries, lo, hi);
}

template <class Visit>
void PhysicsWorld3D::InBox(const btVector3& lo, const btVector3& hi, Visit&& visit) {
    struct Entries : btBroadphaseAabbCallback {
        btDbvtVolume box;
        Visit* visit;
        bool process(const btBroadphaseProxy* proxy) override {
            const btDbvt& tree = static_cast<const Body*>(proxy->m_clientObject)->tree;
            LeafVisit<Visit> leaves(*visit);
            tree.collideTV(tree.m_root, box, leaves);
            return true;
        }
    } entries;
    entries.box = btDbvtVolume::FromMM(lo, hi);
    entries.visit = &visit;
    bodyPhase_->aabbTest(lo, hi, entries);
}

bool PhysicsWorld3D::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                             QueryTriggers triggers) {
    hit = RaycastHit{};
    const float dl = glm::length(direction);
    if (!Finite(origin) || !Finite(direction) || !(dl > 0) || !(maxDistance > 0)) return false;
    const glm::vec3 dir = direction / dl;
    SyncTransforms();
    float length = maxDistance;
    if (std::isinf(length)) {
        // No limit: far enough to leave everything there is.
        btVector3 lo, hi;
        bodyPhase_->getBroadphaseAabb(lo, hi);
        const glm::vec3 far = glm::max(glm::abs(origin - Glm(lo)), glm::abs(origin - Glm(hi)));
        length = glm::length(far) + 1;
    }
    const glm::vec3 end = origin + dir * length;
    btCollisionWorld::ClosestRayResultCallback cb(Bt(origin), Bt(end));
    if (!RayTest(cb, origin, nullptr, triggers == QueryTriggers::Collide)) return false;
    hit.collider = const_cast<Collider*>(ColliderOf(cb.m_collisionObject));
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(Glm(cb.m_hitNormalWorld));
    return true;
}

// The nearest collider on cb's segment that `self` is not, that the segment does not start inside,
// and, unless `triggers`, that is solid.
template <class Result>
bool PhysicsWorld3D::RayTest(Result& cb, const glm::vec3& origin,
                             const Collider* self, bool triggers) {
    btTransform from, to;
    from.setIdentity();
    from.setOrigin(cb.m_rayFromWorld);
    to.setIdentity();
    to.setOrigin(cb.m_rayToWorld);
    const btVector3 none(0, 0, 0);
    AlongSegment(cb.m_rayFromWorld, cb.m_rayToWorld, none, none, false, [&](Collider& c) {
        if (cb.m_closestHitFraction == 0 || !Hittable(c, self, triggers) || c.Contains(origin)) return;
        btCollisionWorld::rayTestSingle(from, to, c.bullet_.get(), c.bullet_->getCollisionShape(),
                                        c.bullet_->getWorldTransform(), cb);
    });
    return cb.hasHit();
}

bool PhysicsWorld3D::SweepSolid(const Collider& mover, const glm::vec3& from, const glm::vec3& to,
                                CapsuleMover::Contact& hit, float& distance) {
    const float length = glm::length(to - from);
    if (!(length > 1e-9f) || !mover.bullet_ || !mover.shape_->isConvex()) return false;
    const auto* shape = static_cast<const btConvexShape*>(mover.shape_.get());
    const btMatrix3x3& basis = mover.bullet_->getWorldTransform().getBasis();
    const btTransform start(basis, Bt(from)), end(basis, Bt(to));
    // The swept shape's bounds about its origin, turning included, as Bullet's own sweep takes them.
    btVector3 lo, hi;
    {
        btVector3 linear, angular;
        btTransformUtil::calculateVelocity(start, end, 1, linear, angular);
        btTransform r;
        r.setIdentity();
        r.setRotation(start.getRotation());
        shape->calculateTemporalAabb(r, btVector3(0, 0, 0), angular, 1, lo, hi);
    }
    SweepCallback cb(Bt(from), Bt(to));
    AlongSegment(start.getOrigin(), end.getOrigin(), lo, hi, true, [&](Collider& c) {
        if (cb.m_closestHitFraction == 0 || !Hittable(c, &mover, false)) return;
        btCollisionWorld::objectQuerySingle(shape, start, end, c.bullet_.get(), c.bullet_->getCollisionShape(),
                                            c.bullet_->getWorldTransform(), cb, 0);
    });
    if (!cb.hasHit()) return false;
    distance = cb.m_closestHitFraction * length;
    hit.point = Glm(cb.m_hitPointWorld);
    hit.normal = glm::normalize(Glm(cb.m_hitNormalWorld));
    hit.object = cb.m_hitCollisionObject;
    return true;
}

bool PhysicsWorld3D::RaySolid(const Collider& self, const glm::vec3& from, const glm::vec3& to,
                              CapsuleMover::Contact& hit) {
    btCollisionWorld::ClosestRayResultCallback cb(Bt(from), Bt(to));
    if (!RayTest(cb, from, &self, false)) return false;
    hit.point = Glm(cb.m_hitPointWorld);
    hit.normal = glm::normalize(Glm(cb.m_hitNormalWorld));
    hit.object = cb.m_collisionObject;
    return true;
}

bool PhysicsWorld3D::PenetrationOut(const Collider& mover, const glm::vec3& at, glm::vec3& pushOut) {
    btCollisionObject* o = mover.bullet_.get();
    if (!o) return false;
    const btTransform saved = o->getWorldTransform();
    o->setWorldTransform(btTransform(saved.getBasis(), Bt(at)));
    PenetrationCallback cb(o);
    btVector3 lo, hi;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
    InBox(lo, hi, [&](Collider& c) {
        if (Hittable(c, &mover, false)) world_->contactPairTest(o, c.bullet_.get(), cb);
    });
    o->setWorldTransform(saved);
    if (!(cb.depth > 0)) return false;
    pushOut = Glm(cb.normal) * cb.depth;
    return true;
}

void PhysicsWorld3D::Place(Collider& c, const glm::vec3& origin) {
    if (!c.inWorld() || !c.bullet_ || !Finite(origin)) return;  // not built yet: the next pass places it
    btTransform t = c.bullet_->getWorldTransform();
    t.setOrigin(Bt(origin));
    c.bullet_->setWorldTransform(t);
    c.placed_.Place(t);
    if (InBullet(c)) UpdateBounds(c);
    c.poseVersion_ = c.transform().poseVersion();
    colliders_[static_cast<std::size_t>(c.worldIndex_)].version = c.poseVersion_;
}

}  // namespace tide
