#pragma once
// The 2D physics world: a Box2D world in the x/y plane, gravity (0, -9.81) unless set. The engine
// makes one on first use (Engine::System<PhysicsWorld2D>()); bodies and colliders join it while they
// are live. It steps before the 3D world, so 3D volumes carried by 2D bodies are tested where the
// bodies ended the step.
//
// Each physics step: bodies and colliders are brought in line with their transforms and fields, Box2D
// steps, bodies write their poses back, and then (never during Box2D's own work) the collisions that
// began and ended are handed out in the order Box2D reported them: OnCollisionEnter2D and
// OnCollisionExit2D go to every live component on each collider's object, with a Collision2D seen
// from that side. A collider that is disabled, deactivated or destroyed, or whose body stops being
// simulated, ends its collisions: OnCollisionExit2D goes to the other side's live components at
// once (inside SetEnabled/SetActive; for a destroyed one, at the end-of-frame destruction or the next
// step, whichever comes first), and to its own side only while its object is still active and alive.
// An end is only ever sent after its beginning.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/physics/PairTable.h"
#include "platform/runtime/EngineSystem.h"

class b2World;
class b2Contact;

namespace tide {

class Engine;
class Collider2D;
class Component;
class Rigidbody2D;
struct Collision2D;

class PhysicsWorld2D : public EngineSystem {
public:
    explicit PhysicsWorld2D(Engine& engine);
    ~PhysicsWorld2D() override;
    PhysicsWorld2D(const PhysicsWorld2D&) = delete;
    PhysicsWorld2D& operator=(const PhysicsWorld2D&) = delete;

    void PhysicsStep(float step) override;

    glm::vec2 gravity() const;
    void SetGravity(const glm::vec2& g);
    std::size_t bodyCount() const { return bodies_.size(); }
    std::size_t colliderCount() const { return colliders_.size(); }
    std::size_t contactCount() const { return table_.size(); }

    // ---- for bodies and colliders ----
    void AddBody(Rigidbody2D& body);
    // Leaves the world; its colliders' collisions end with exit handlers.
    void RemoveBody(Rigidbody2D& body);
    void ForgetBody(Rigidbody2D& body);
    void AddCollider(Collider2D& c);
    void RemoveCollider(Collider2D& c);
    void ForgetCollider(Collider2D& c);
    b2World& box2d() { return *world_; }
    // Bumped whenever a body joins or leaves, so colliders look for their body again.
    uint32_t bodiesVersion() const { return bodiesVersion_; }
    // The turn about z of a rotation, in radians: what a 2D body makes of a 3D pose.
    static float TurnAboutZ(const glm::quat& q);
    // Hands out what Box2D reported outside a step (a fixture or body went), unless a step or a
    // hand-out is under way: those reach it themselves.
    void Flush();

private:
    friend class Collider2D;
    class Listener;
    struct Contact {
        Collider2D* a = nullptr;
        Collider2D* b = nullptr;
        uint64_t key = 0;
        uint32_t serial = 0;  // 0: a free slot
        bool entered = false;
    };
    struct Event {
        bool begin;
        Collider2D* a;
        Collider2D* b;
        uint32_t slot;
        uint32_t serial;
        glm::vec2 point;
        glm::vec2 normal;  // from a towards b
    };

    void Began(b2Contact& contact);
    void Ended(b2Contact& contact);
    void EndPairsOf(Collider2D& c, bool sendExit);
    void Dispatch();
    void Deliver(const Event& e);
    bool SendTo(Collider2D& self, const Collision2D& what, bool begin);
    void Unlist(Rigidbody2D& body);
    void Unlist(Collider2D& c);
    void DetachBody(Rigidbody2D& body);
    // Drops the collider's fixture and, for a collider without a body, its own static body.
    void DropShape(Collider2D& c);

    Engine& engine_;
    std::unique_ptr<Listener> listener_;
    std::unique_ptr<b2World> world_;
    std::vector<Rigidbody2D*> bodies_;
    std::vector<Collider2D*> colliders_;
    std::vector<Rigidbody2D*> doomedBodies_;
    std::vector<Collider2D*> doomedColliders_;
    uint32_t bodiesVersion_ = 1;
    uint32_t nextId_ = 0;

    std::vector<Contact> contacts_;
    std::vector<uint32_t> freeSlots_;
    PairTable table_;
    uint32_t nextSerial_ = 0;
    std::vector<Event> events_;
    bool stepping_ = false;
    bool dispatching_ = false;
    Collider2D* sending_[2] = {nullptr, nullptr};
    bool sendingGone_ = false;
};

}  // namespace tide
