#include "platform/physics/PhysicsWorld3D.h"

#include <btBulletCollisionCommon.h>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Overlap.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Guard.h"
#include "platform/scene/SceneObject.h"

namespace tide {
namespace {

// Broadphase groups: solids pair only with triggers, so the fish in a shoal never cost a narrowphase
// test against each other; queries (rays, sweeps) are a group of their own.
constexpr int kSolidGroup = 1 << 0;
constexpr int kTriggerGroup = 1 << 1;
constexpr int kQueryGroup = 1 << 2;

int GroupOf(bool trigger) { return trigger ? kTriggerGroup : kSolidGroup; }
int MaskOf(bool trigger) { return trigger ? (kSolidGroup | kTriggerGroup | kQueryGroup) : (kTriggerGroup | kQueryGroup); }

// A sweep hit counts only when the shape moves into the surface; touching ones it slides along or
// leaves are not in the way.
constexpr btScalar kMovingInto = 1e-4f;

btVector3 Bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 Glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

const Collider* ColliderOf(const btCollisionObject* o) { return static_cast<const Collider*>(o->getUserPointer()); }

class RayCallback : public btCollisionWorld::ClosestRayResultCallback {
public:
    RayCallback(const glm::vec3& origin, const btVector3& from, const btVector3& to, const Collider* self = nullptr)
        : ClosestRayResultCallback(from, to), origin_(origin), self_(self) {
        m_collisionFilterGroup = kQueryGroup;
        m_collisionFilterMask = kSolidGroup;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
        const Collider* c = ColliderOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return c && c != self_ && c->IsAlive() && !c->Contains(origin_);
    }

private:
    glm::vec3 origin_;
    const Collider* self_;
};

class SweepCallback : public btCollisionWorld::ClosestConvexResultCallback {
public:
    SweepCallback(const btCollisionObject* self, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), self_(self), direction_((to - from).normalized()) {
        m_collisionFilterGroup = kQueryGroup;
        m_collisionFilterMask = kSolidGroup;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self_) return false;
        const Collider* c = ColliderOf(o);
        return c && c->IsAlive();
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                               : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(direction_) > -kMovingInto) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }

private:
    const btCollisionObject* self_;
    btVector3 direction_;
};

class PenetrationCallback : public btCollisionWorld::ContactResultCallback {
public:
    explicit PenetrationCallback(const btCollisionObject* self) : self_(self) {
        m_collisionFilterGroup = kQueryGroup;
        m_collisionFilterMask = kSolidGroup;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!ContactResultCallback::needsCollision(proxy)) return false;
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self_) return false;
        const Collider* c = ColliderOf(o);
        return c && c->IsAlive();
    }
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

}  // namespace

// The world whose step is testing pairs (main thread only, one step at a time).
PhysicsWorld3D* PhysicsWorld3D::testing_ = nullptr;

PhysicsWorld3D::Overlapping PhysicsWorld3D::Overlap(const Collider& a, const Collider& b) {
    auto shape = [](const Collider& c, OverlapShape& s) {
        switch (c.built_.kind) {
            case Collider::Shape::Kind::Box:
                s = {OverlapShape::Kind::Box, Bt(c.built_.extent)};
                return true;
            case Collider::Shape::Kind::Sphere:
                s = {OverlapShape::Kind::Sphere, Bt(c.built_.extent)};
                return true;
            case Collider::Shape::Kind::Capsule:
                return false;
        }
        return false;
    };
    OverlapShape sa, sb;
    if (!shape(a, sa) || !shape(b, sb)) return Overlapping::AskBullet;
    return ShapesOverlap(sa, a.object_->getWorldTransform(), sb, b.object_->getWorldTransform()) ? Overlapping::Yes
                                                                                                 : Overlapping::No;
}

// Every pair Bullet's broadphase keeps comes here each step. A pair nobody hears is skipped; two boxes
// or spheres are tested by Overlap (a trigger needs "inside or not", not contact points); the rest
// go through Bullet's contact manifolds.
void PhysicsWorld3D::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                  const btDispatcherInfo& info) {
    auto* a = const_cast<Collider*>(ColliderOf(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject)));
    auto* b = const_cast<Collider*>(ColliderOf(static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject)));
    if (!a || !b || !testing_) return;
    if (!a->sceneObject().hearsTriggers() && !b->sceneObject().hearsTriggers()) return;
    switch (Overlap(*a, *b)) {
        case Overlapping::Yes:
            testing_->Touch(*a, *b);
            return;
        case Overlapping::No:
            return;
        case Overlapping::AskBullet:
            break;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    if (!pair.m_algorithm) return;
    testing_->manifolds_.resize(0);
    pair.m_algorithm->getAllContactManifolds(testing_->manifolds_);
    for (int i = 0; i < testing_->manifolds_.size(); ++i) {
        const btPersistentManifold* m = testing_->manifolds_[i];
        for (int j = 0; j < m->getNumContacts(); ++j)
            if (m->getContactPoint(j).getDistance() <= 0) {
                testing_->Touch(*a, *b);
                return;
            }
    }
}

struct PhysicsWorld3D::OverlapFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const Collider* a = ColliderOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const Collider* b = ColliderOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return true;
        // Colliders of one object never make contacts with each other, and a pair whose objects hear
        // no trigger handler has nobody to tell (a shoal of fish): Bullet never keeps it. An object that
        // starts hearing is put back in the broadphase (SyncAll), so its pairs are found again.
        return &a->sceneObject() != &b->sceneObject() &&
               (a->sceneObject().hearsTriggers() || b->sceneObject().hearsTriggers());
    }
};

PhysicsWorld3D::PhysicsWorld3D(Engine& engine) : EngineSystem(SystemPlace::Physics3D), engine_(engine) {
    configuration_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(configuration_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    filter_ = std::make_unique<OverlapFilter>();
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(filter_.get());
    dispatcher_->setNearCallback(&PhysicsWorld3D::NearCallback);
    manifolds_.reserve(4);
    world_ = std::make_unique<btCollisionWorld>(dispatcher_.get(), broadphase_.get(), configuration_.get());
    world_->setForceUpdateAllAabbs(false);
}

PhysicsWorld3D::~PhysicsWorld3D() {
    // The scene goes before the engine's systems, so nothing should be left; if something is, it
    // must not point here any more.
    for (Member& m : colliders_) {
        if (m.inBullet) world_->removeCollisionObject(m.collider->object_.get());
        m.collider->index_ = -1;
        m.collider->world_ = nullptr;
    }
}

// ---- membership ----

void PhysicsWorld3D::AddToBullet(Collider& c) {
    world_->addCollisionObject(c.object_.get(), GroupOf(c.builtTrigger_), MaskOf(c.builtTrigger_));
}

void PhysicsWorld3D::Add(Collider& c) {
    if (c.inWorld()) return;
    if (c.world_ && c.world_ != this) {
        Log::Error("{} belongs to another engine's physics world; it takes no part here", c.DebugName());
        return;
    }
    c.world_ = this;
    bool filterChanged = false;
    c.Sync(filterChanged);
    if (++nextId_ == 0) ++nextId_;
    c.id_ = nextId_;
    c.index_ = static_cast<int32_t>(colliders_.size());
    colliders_.push_back({&c, &c.transform(), c.poseVersion_, true, false, c.sceneObject().hearsTriggers()});
}

bool PhysicsWorld3D::InBullet(const Collider& c) const {
    return c.inWorld() && colliders_[static_cast<std::size_t>(c.index_)].inBullet;
}

void PhysicsWorld3D::Remove(Collider& c) {
    if (!c.inWorld()) return;
    EndContactsOf(c, true);
    if (InBullet(c)) world_->removeCollisionObject(c.object_.get());
    Unlist(c);
    if (!stepping_) Dispatch();
}

void PhysicsWorld3D::Forget(Collider& c) {
    if (c.inWorld()) {
        EndContactsOf(c, false);
        if (InBullet(c)) world_->removeCollisionObject(c.object_.get());
        Unlist(c);
    }
    for (Event& e : events_)
        if (e.a == &c || e.b == &c) e.a = e.b = nullptr;
    if (sending_[0] == &c || sending_[1] == &c) sendingGone_ = true;
    c.world_ = nullptr;
}

void PhysicsWorld3D::EndContactsOf(Collider& c, bool sendExits) {
    for (uint32_t slot = 0; c.contacts_ > 0 && slot < contacts_.size(); ++slot) {
        const Contact& k = contacts_[slot];
        if (k.serial != 0 && (k.a == &c || k.b == &c)) EndContact(slot, sendExits);
    }
}

void PhysicsWorld3D::Unlist(Collider& c) {
    const auto i = static_cast<std::size_t>(c.index_);
    colliders_[i] = colliders_.back();
    colliders_[i].collider->index_ = c.index_;
    colliders_.pop_back();
    c.index_ = -1;
}

void PhysicsWorld3D::ShapeReplaced(Collider& c) {
    if (!InBullet(c)) return;
    // Pair algorithms are chosen by shape type; drop them so the next pass picks new ones.
    broadphase_->getOverlappingPairCache()->cleanProxyFromPairs(c.object_->getBroadphaseHandle(), dispatcher_.get());
}

// ---- the step ----

void PhysicsWorld3D::SyncAll(bool step) {
    for (Member& m : colliders_) {
        if (!step && !m.fresh && m.transform->poseVersion() == m.version) continue;
        if (step) m.fresh = false;
        Collider* c = m.collider;
        if (!c->IsAlive()) {
            if (step) doomed_.push_back(c);
            continue;
        }
        bool filterChanged = false;
        const bool moved = c->Sync(filterChanged);
        m.version = c->poseVersion_;
        const bool hears = c->sceneObject().hearsTriggers();
        if (hears && !m.hears) filterChanged = true;  // pairs left out while nobody heard them
        m.hears = hears;
        if (!m.inBullet) {
            AddToBullet(*c);
            m.inBullet = true;
        } else if (filterChanged) {
            world_->removeCollisionObject(c->object_.get());
            AddToBullet(*c);
        } else if (moved) {
            world_->updateSingleAabb(c->object_.get());
        }
    }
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
    world_->computeOverlappingPairs();
    // Overlap is decided afresh each step: points Bullet kept from earlier steps would let a
    // contact linger a step or two after the shapes parted.
    for (int i = 0; i < dispatcher_->getNumManifolds(); ++i) dispatcher_->getManifoldByIndexInternal(i)->clearManifold();
    testing_ = this;
    dispatcher_->dispatchAllCollisionPairs(broadphase_->getOverlappingPairCache(), world_->getDispatchInfo(),
                                           dispatcher_.get());
    testing_ = nullptr;
    for (uint32_t slot = 0; slot < contacts_.size(); ++slot) {
        const Contact& k = contacts_[slot];
        if (k.serial != 0 && k.lastStep != step_) EndContact(slot, true);
    }
    stepping_ = false;
    Dispatch();
}

void PhysicsWorld3D::Touch(Collider& a, Collider& b) {
    const uint64_t key = PairTable::Key(a.id_, b.id_);
    uint32_t slot = table_.Find(key);
    if (slot != PairTable::kNone) {
        Contact& k = contacts_[slot];
        if (k.lastStep == step_) return;  // one pair, several manifolds
        k.lastStep = step_;
        events_.push_back({k.entered ? EventKind::Stay : EventKind::Enter, k.a, k.b, slot, k.serial});
        return;
    }
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(contacts_.size());
        contacts_.emplace_back();
        // Room for every slot to come free, so ending contacts never allocates.
        freeSlots_.reserve(contacts_.capacity());
    }
    Contact& k = contacts_[slot];
    k.a = a.id_ < b.id_ ? &a : &b;
    k.b = a.id_ < b.id_ ? &b : &a;
    k.key = key;
    if (++nextSerial_ == 0) ++nextSerial_;
    k.serial = nextSerial_;
    k.lastStep = step_;
    k.entered = false;
    ++a.contacts_;
    ++b.contacts_;
    table_.Insert(key, slot);
    events_.push_back({EventKind::Enter, k.a, k.b, slot, k.serial});
}

void PhysicsWorld3D::EndContact(uint32_t slot, bool sendExit) {
    Contact& k = contacts_[slot];
    if (sendExit && k.entered) events_.push_back({EventKind::Exit, k.a, k.b, slot, k.serial});
    table_.Erase(k.key);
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
        const Event e = events_[i];
        Deliver(e);
    }
    events_.clear();
    dispatching_ = false;
}

void PhysicsWorld3D::Deliver(const Event& e) {
    if (!e.a || !e.b) return;  // one of them was freed
    switch (e.kind) {
        case EventKind::Enter: {
            Contact& k = contacts_[e.slot];
            if (k.serial != e.serial) return;  // ended before its turn came
            k.entered = true;
            Send(*e.a, *e.b, EventKind::Enter);
            return;
        }
        case EventKind::Stay:
            if (contacts_[e.slot].serial != e.serial) return;
            Send(*e.a, *e.b, EventKind::Stay);
            return;
        case EventKind::Exit:
            Send(*e.a, *e.b, EventKind::Exit);
            return;
    }
}

void PhysicsWorld3D::Send(Collider& a, Collider& b, EventKind kind) {
    sending_[0] = &a;
    sending_[1] = &b;
    sendingGone_ = false;
    if (SendTo(a, b, kind)) SendTo(b, a, kind);
    sending_[0] = sending_[1] = nullptr;
}

bool PhysicsWorld3D::SendTo(Collider& self, Collider& other, EventKind kind) {
    SceneObject& o = self.sceneObject();
    if (!o.IsAlive() || !o.activeInHierarchy()) return true;
    // Components are only appended during play (removal waits for the end of the frame), so an index
    // walk stays valid while handlers add some.
    const uint8_t handler = kind == EventKind::Enter  ? TypeInfo::TriggerEnter
                            : kind == EventKind::Stay ? TypeInfo::TriggerStay
                                                      : TypeInfo::TriggerExit;
    const auto& list = o.components();
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i].get();
        if (!(c->type().triggerHandlers & handler) || !c->IsAlive() || !c->isLive()) continue;
        switch (kind) {
            case EventKind::Enter:
                Guard(*c, "OnTriggerEnter", [&] { c->OnTriggerEnter(other); });
                break;
            case EventKind::Stay:
                Guard(*c, "OnTriggerStay", [&] { c->OnTriggerStay(other); });
                break;
            case EventKind::Exit:
                Guard(*c, "OnTriggerExit", [&] { c->OnTriggerExit(other); });
                break;
        }
        if (sendingGone_) return false;
    }
    return true;
}

// ---- queries ----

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
        broadphase_->getBroadphaseAabb(lo, hi);
        const glm::vec3 far = glm::max(glm::abs(origin - Glm(lo)), glm::abs(origin - Glm(hi)));
        length = glm::length(far) + 1;
    }
    const glm::vec3 end = origin + dir * length;
    RayCallback cb(origin, Bt(origin), Bt(end));
    if (triggers == QueryTriggers::Collide) cb.m_collisionFilterMask |= kTriggerGroup;
    world_->rayTest(Bt(origin), Bt(end), cb);
    if (!cb.hasHit()) return false;
    hit.collider = const_cast<Collider*>(ColliderOf(cb.m_collisionObject));
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::normalize(Glm(cb.m_hitNormalWorld));
    return true;
}

bool PhysicsWorld3D::SweepSolid(const Collider& mover, const glm::vec3& from, const glm::vec3& to,
                                CapsuleMover::Contact& hit, float& distance) {
    const float length = glm::length(to - from);
    if (!(length > 1e-9f) || !mover.object_ || !mover.shape_->isConvex()) return false;
    const btMatrix3x3& basis = mover.object_->getWorldTransform().getBasis();
    SweepCallback cb(mover.object_.get(), Bt(from), Bt(to));
    world_->convexSweepTest(static_cast<const btConvexShape*>(mover.shape_.get()), btTransform(basis, Bt(from)),
                            btTransform(basis, Bt(to)), cb);
    if (!cb.hasHit()) return false;
    distance = cb.m_closestHitFraction * length;
    hit.point = Glm(cb.m_hitPointWorld);
    hit.normal = glm::normalize(Glm(cb.m_hitNormalWorld));
    hit.object = cb.m_hitCollisionObject;
    return true;
}

bool PhysicsWorld3D::RaySolid(const Collider& self, const glm::vec3& from, const glm::vec3& to,
                              CapsuleMover::Contact& hit) {
    RayCallback cb(from, Bt(from), Bt(to), &self);
    world_->rayTest(Bt(from), Bt(to), cb);
    if (!cb.hasHit()) return false;
    hit.point = Glm(cb.m_hitPointWorld);
    hit.normal = glm::normalize(Glm(cb.m_hitNormalWorld));
    hit.object = cb.m_collisionObject;
    return true;
}

bool PhysicsWorld3D::PenetrationOut(const Collider& mover, const glm::vec3& at, glm::vec3& pushOut) {
    btCollisionObject* o = mover.object_.get();
    if (!o) return false;
    const btTransform saved = o->getWorldTransform();
    o->setWorldTransform(btTransform(saved.getBasis(), Bt(at)));
    PenetrationCallback cb(o);
    world_->contactTest(o, cb);
    o->setWorldTransform(saved);
    if (!(cb.depth > 0)) return false;
    pushOut = Glm(cb.normal) * cb.depth;
    return true;
}

void PhysicsWorld3D::Place(Collider& c, const glm::vec3& origin) {
    if (!c.inWorld() || !Finite(origin)) return;
    btTransform t = c.object_->getWorldTransform();
    t.setOrigin(Bt(origin));
    c.object_->setWorldTransform(t);
    if (InBullet(c)) world_->updateSingleAabb(c.object_.get());
    c.poseVersion_ = c.transform().poseVersion();
    colliders_[static_cast<std::size_t>(c.index_)].version = c.poseVersion_;
}

}  // namespace tide
