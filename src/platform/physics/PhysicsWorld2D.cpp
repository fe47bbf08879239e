/*
 * Turns Box2D's contact callbacks into enter and exit handler calls on scene objects. Began and
 * Ended run inside Box2D, so they only update contact slots and queue events; Dispatch walks the
 * queue once Box2D is done, and Deliver calls both sides. Slots are reused, so a contact carries a
 * serial that its queued enter must still match. RemoveCollider reports exits, while
 * ForgetCollider sends none and wipes the collider from what is still queued. Removal swaps the
 * last list entry into the gap, so the lists keep no order.
 */
#include "platform/physics/PhysicsWorld2D.h"

#include <box2d/box2d.h>

#include <cmath>
#include <utility>

#include "platform/log/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Guard.h"
#include "platform/scene/SceneObject.h"

namespace tide {
namespace {

constexpr int32 kVelocityIterations = 8;
constexpr int32 kPositionIterations = 3;

Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

}  // namespace

// Box2D calls these inside its step and inside fixture and body removal: they only take notes.
class PhysicsWorld2D::Listener : public b2ContactListener {
public:
    explicit Listener(PhysicsWorld2D& world) : world_(world) {}
    void BeginContact(b2Contact* contact) override { world_.Began(*contact); }
    void EndContact(b2Contact* contact) override { world_.Ended(*contact); }

private:
    PhysicsWorld2D& world_;
};

float PhysicsWorld2D::TurnAboutZ(const glm::quat& q) {
    const glm::vec3 x = q * glm::vec3(1, 0, 0);
    // Below this length the x axis has no usable direction in the plane, as after a quarter turn
    // about y, which takes it to (0, 0, -1).
    if (x.x * x.x + x.y * x.y > 1e-8f) return std::atan2(x.y, x.x);
    // The x axis points along z: read the turn from the y axis instead.
    const glm::vec3 y = q * glm::vec3(0, 1, 0);
    // A turn by t takes y to (-sin t, cos t), so this gives t back: a quarter turn yields (-1, 0),
    // and atan2(1, 0) is pi/2.
    return std::atan2(-y.x, y.y);
}

PhysicsWorld2D::PhysicsWorld2D(Engine& engine)
    : EngineSystem(SystemPlace::Physics2D), engine_(engine), listener_(std::make_unique<Listener>(*this)), world_(std::make_unique<b2World>(b2Vec2(0, -9.81f))) {
    world_->SetContactListener(listener_.get());
}

PhysicsWorld2D::~PhysicsWorld2D() {
    // The scene goes first, so normally nothing is left here.
    world_->SetContactListener(nullptr);
    // Only the back pointers are cleared here; the fixtures and bodies themselves are freed with
    // world_ after this destructor body.
    for (Collider2D* c : colliders_) {
        c->fixture_ = nullptr;
        c->staticBody_ = nullptr;
        c->body_ = nullptr;
        c->index_ = -1;
        c->world_ = nullptr;
    }
    for (Rigidbody2D* b : bodies_) {
        b->body_ = nullptr;
        b->index_ = -1;
        b->world_ = nullptr;
    }
}

glm::vec2 PhysicsWorld2D::gravity() const { return {world_->GetGravity().x, world_->GetGravity().y}; }

void PhysicsWorld2D::SetGravity(const glm::vec2& g) {
    if (!std::isfinite(g.x) || !std::isfinite(g.y)) {
        Log::Error("2D gravity ({}, {}) is not a number; it stays ({}, {})", g.x, g.y, gravity().x, gravity().y);
        return;
    }
    world_->SetGravity({g.x, g.y});
}

// ---- membership ----

void PhysicsWorld2D::AddBody(Rigidbody2D& r) {
    if (r.inWorld()) return;
    // RemoveBody leaves world_ set, so a body that left may rejoin this world, but not another one
    // until ForgetBody clears it.
    if (r.world_ && r.world_ != this) {
        Log::Error("{} belongs to another engine's 2D world; it takes no part here", r.DebugName());
        return;
    }
    r.world_ = this;
    b2BodyDef def;
    const Transform& t = r.transform();
    const glm::vec3 p = t.position();
    const float turn = TurnAboutZ(t.rotation());
    // A pose that is not finite leaves the definition at the origin with angle 0, and the written
    // pose below records that instead.
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(turn)) {
        def.position.Set(p.x, p.y);
        def.angle = turn;
    }
    // Sleeping would miss colliders that game code moves into a resting body.
    def.allowSleep = false;
    def.type = b2_dynamicBody;
    r.body_ = world_->CreateBody(&def);
    r.writtenPosition_ = {def.position.x, def.position.y};
    r.writtenAngle_ = def.angle;
    r.poseVersion_ = t.poseVersion();
    // Apply every setting at the next step, as if each had just changed.
    r.appliedType_ = RigidbodyType2D::Dynamic;
    r.appliedSimulated_ = true;
    r.appliedGravity_ = 1;
    r.appliedMass_ = 1;
    r.massValue_ = 1;
    r.appliedLinearDrag_ = 0;
    r.appliedAngularDrag_ = 0;
    r.appliedFreeze_ = false;
    r.massDirty_ = true;
    r.movePending_ = false;
    r.moving_ = false;
    r.SyncBefore(0);
    r.index_ = static_cast<int32_t>(bodies_.size());
    bodies_.push_back(&r);
    ++bodiesVersion_;
}

void PhysicsWorld2D::Unlist(Rigidbody2D& r) {
    Rigidbody2D* last = bodies_.back();
    bodies_[static_cast<std::size_t>(r.index_)] = last;
    last->index_ = r.index_;
    bodies_.pop_back();
    // Must come last: when r is itself the last entry, the assignment to last->index_ has just
    // written r's own index.
    r.index_ = -1;
}

// Takes the body out of Box2D and the list; its colliders drop their fixtures (Box2D ends their
// contacts) and find their place again next step.
void PhysicsWorld2D::DetachBody(Rigidbody2D& r) {
    // Fixtures go before the body, because DestroyBody frees whatever is still attached and these
    // colliders would keep pointing at it.
    for (Collider2D* c : colliders_)
        if (c->body_ == &r) c->DropFixture();
    world_->DestroyBody(r.body_);
    r.body_ = nullptr;
    Unlist(r);
    ++bodiesVersion_;
}

void PhysicsWorld2D::RemoveBody(Rigidbody2D& r) {
    if (!r.inWorld()) return;
    DetachBody(r);
    Flush();
}

void PhysicsWorld2D::ForgetBody(Rigidbody2D& r) {
    // Its colliders live on: their exits go out with the next hand-out.
    if (r.inWorld()) DetachBody(r);
    r.world_ = nullptr;
}

void PhysicsWorld2D::AddCollider(Collider2D& c) {
    if (c.inWorld()) return;
    if (c.world_ && c.world_ != this) {
        Log::Error("{} belongs to another engine's 2D world; it takes no part here", c.DebugName());
        return;
    }
    c.world_ = this;
    // Each join takes a new id, so a collider that leaves and returns counts as a newcomer. The
    // counter skips 0 when it wraps.
    if (++nextId_ == 0) ++nextId_;
    c.id_ = nextId_;
    c.bodiesVersion_ = 0;  // its fixture is made at the next step
    c.index_ = static_cast<int32_t>(colliders_.size());
    colliders_.push_back(&c);
}

void PhysicsWorld2D::Unlist(Collider2D& c) {
    Collider2D* last = colliders_.back();
    colliders_[static_cast<std::size_t>(c.index_)] = last;
    last->index_ = c.index_;
    colliders_.pop_back();
    c.index_ = -1;
}

void PhysicsWorld2D::DropShape(Collider2D& c) {
    c.DropFixture();
    if (c.staticBody_) {
        world_->DestroyBody(c.staticBody_);
        c.staticBody_ = nullptr;
    }
}

void PhysicsWorld2D::RemoveCollider(Collider2D& c) {
    if (!c.inWorld()) return;
    // As the fixture goes, Box2D calls Ended for its touching contacts, which queues their exits.
    DropShape(c);
    EndPairsOf(c, true);  // what Box2D did not report (nothing, normally)
    Unlist(c);
    Flush();
}

void PhysicsWorld2D::ForgetCollider(Collider2D& c) {
    if (c.inWorld()) {
        // The reverse of the order in RemoveCollider: with the pairs already out of the table, the
        // Ended calls that DropShape sets off find nothing and queue no exit.
        EndPairsOf(c, false);
        DropShape(c);
        Unlist(c);
    }
    // Events are blanked, not erased, because Dispatch may be walking this list by index; Deliver
    // skips the blank ones.
    for (Event& e : events_)
        if (e.a == &c || e.b == &c) e.a = e.b = nullptr;
    // The event being delivered is a copy that the loop above cannot reach, so this flag tells
    // SendTo to stop.
    if (sending_[0] == &c || sending_[1] == &c) sendingGone_ = true;
    c.world_ = nullptr;
}

// ---- contacts ----

void PhysicsWorld2D::Began(b2Contact& contact) {
    Collider2D* a = ColliderOf(contact.GetFixtureA());
    Collider2D* b = ColliderOf(contact.GetFixtureB());
    if (!a || !b) return;
    const uint64_t key = PairTable::Key(a->id_, b->id_);
    if (table_.Find(key) != PairTable::kNone) return;
    b2WorldManifold wm;
    contact.GetWorldManifold(&wm);
    glm::vec2 normal(wm.normal.x, wm.normal.y);
    // The older collider is side a, whichever fixture Box2D put first.
    if (b->id_ < a->id_) {
        // Box2D's normal runs from fixture A to fixture B, so it flips with the sides. With ids 7
        // and 3 and normal (1, 0), side a becomes 3 and the normal (-1, 0), still from a towards
        // b.
        std::swap(a, b);
        normal = -normal;
    }
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(contacts_.size());
        contacts_.emplace_back();
        // Room for every slot to come free, so ending contacts never allocates.
        freeSlots_.reserve(contacts_.capacity());
    }
    // Taken only after the slot is chosen, since emplace_back may move every contact.
    Contact& k = contacts_[slot];
    k.a = a;
    k.b = b;
    k.key = key;
    // Serial 0 marks a free slot, so the counter steps over it when it wraps.
    if (++nextSerial_ == 0) ++nextSerial_;
    k.serial = nextSerial_;
    k.entered = false;
    ++a->contacts_;
    ++b->contacts_;
    table_.Insert(key, slot);
    const glm::vec2 point = contact.GetManifold()->pointCount > 0 ? glm::vec2(wm.points[0].x, wm.points[0].y) : glm::vec2(0);
    events_.push_back({true, a, b, slot, k.serial, point, normal});
}

void PhysicsWorld2D::Ended(b2Contact& contact) {
    Collider2D* a = ColliderOf(contact.GetFixtureA());
    Collider2D* b = ColliderOf(contact.GetFixtureB());
    if (!a || !b) return;
    const uint32_t slot = table_.Find(PairTable::Key(a->id_, b->id_));
    // EndPairsOf may have ended this pair already.
    if (slot == PairTable::kNone) return;
    Contact& k = contacts_[slot];
    // A contact that ends before its enter was delivered sends no exit; the reset below changes
    // the slot's serial, so the queued enter is dropped too.
    if (k.entered) events_.push_back({false, k.a, k.b, slot, k.serial, {0, 0}, {0, 0}});
    table_.Erase(k.key);
    --k.a->contacts_;
    --k.b->contacts_;
    k = Contact{};
    freeSlots_.push_back(slot);
}

void PhysicsWorld2D::EndPairsOf(Collider2D& c, bool sendExit) {
    // The count falls with each pair ended, so the scan stops early: a collider with two contacts
    // is done at the second one, however many slots follow.
    for (uint32_t slot = 0; c.contacts_ > 0 && slot < contacts_.size(); ++slot) {
        Contact& k = contacts_[slot];
        if (k.serial == 0 || (k.a != &c && k.b != &c)) continue;
        if (sendExit && k.entered) events_.push_back({false, k.a, k.b, slot, k.serial, {0, 0}, {0, 0}});
        table_.Erase(k.key);
        --k.a->contacts_;
        --k.b->contacts_;
        k = Contact{};
        freeSlots_.push_back(slot);
    }
}

// ---- the step ----

void PhysicsWorld2D::PhysicsStep(float step) {
    if (bodies_.empty() && colliders_.empty()) return;
    // Holds back Flush, so exits from the removals below wait for the Dispatch at the end.
    stepping_ = true;
    // Dead bodies are collected first and removed afterwards, because Unlist changes the list this
    // loop walks.
    for (Rigidbody2D* r : bodies_)
        if (!r->IsAlive())
            doomedBodies_.push_back(r);
        else
            r->SyncBefore(step);
    for (Rigidbody2D* r : doomedBodies_) RemoveBody(*r);
    doomedBodies_.clear();
    // Runs after the bodies are settled: each removal above raised bodiesVersion_, which the
    // colliders get here.
    for (Collider2D* c : colliders_)
        if (!c->IsAlive())
            doomedColliders_.push_back(c);
        else
            c->SyncBefore(bodiesVersion_);
    for (Collider2D* c : doomedColliders_) RemoveCollider(*c);
    doomedColliders_.clear();

    world_->Step(step, kVelocityIterations, kPositionIterations);
    for (Rigidbody2D* r : bodies_) r->SyncAfter();
    stepping_ = false;
    Dispatch();
}

// ---- handing out ----

void PhysicsWorld2D::Flush() {
    if (!stepping_) Dispatch();
}

void PhysicsWorld2D::Dispatch() {
    // A handler that removes a collider gets here through Flush. The outer loop reads the size
    // afresh each turn, so it reaches the new events.
    if (dispatching_) return;
    dispatching_ = true;
    for (std::size_t i = 0; i < events_.size(); ++i) {
        // Copied because handlers may queue more events, which can move the list.
        const Event e = events_[i];
        Deliver(e);
    }
    events_.clear();
    dispatching_ = false;
}

void PhysicsWorld2D::Deliver(const Event& e) {
    if (!e.a || !e.b) return;
    if (e.begin) {
        Contact& k = contacts_[e.slot];
        if (k.serial != e.serial) return;  // ended before its turn came
        // Set before the handlers run, so a contact that one of them ends still gets its exit.
        k.entered = true;
    }
    // Each side gets the normal pointing towards itself. With a on the left, b on the right and a
    // stored normal of (1, 0), a is given (-1, 0) and b (1, 0).
    const Collision2D forA{e.b, e.a, e.b->attachedRigidbody(), e.point, -e.normal};
    const Collision2D forB{e.a, e.b, e.a->attachedRigidbody(), e.point, e.normal};
    sending_[0] = e.a;
    sending_[1] = e.b;
    sendingGone_ = false;
    // A false result means one of the two colliders was forgotten during a's handlers, so b's turn
    // is dropped.
    if (SendTo(*e.a, forA, e.begin)) SendTo(*e.b, forB, e.begin);
    sending_[0] = sending_[1] = nullptr;
}

bool PhysicsWorld2D::SendTo(Collider2D& self, const Collision2D& what, bool begin) {
    SceneObject& o = self.sceneObject();
    // Returns true because only this side is passed over; the other one may still be told.
    if (!o.IsAlive() || !o.activeInHierarchy()) return true;
    // Components are only appended during play, so the index walk survives handlers that add some.
    const auto& list = o.components();
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i].get();
        if (!c->IsAlive() || !c->isLive()) continue;
        if (begin)
            Guard(*c, "OnCollisionEnter2D", [&] { c->OnCollisionEnter2D(what); });
        else
            Guard(*c, "OnCollisionExit2D", [&] { c->OnCollisionExit2D(what); });
        // Checked after every handler, since the next one would be handed a collision naming a
        // collider that may no longer exist.
        if (sendingGone_) return false;
    }
    return true;
}

}  // namespace tide
