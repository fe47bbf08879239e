#pragma once
// The 3D physics world: Bullet's collision algorithms and bounds trees, used for overlaps and queries
// only (nothing is simulated in 3D). The engine makes one on first use (Engine::System<PhysicsWorld3D>()); colliders
// join it while they are live.
//
// Contacts
// --------
// - A contact is a pair of colliders on different objects, at least one of them a trigger, whose
//   shapes overlap after a physics step. Two colliders on one object are two contacts with whatever
//   they overlap. Solid against solid makes no contact (only the character controller and queries
//   care about solids). A pair whose two objects have no component with a trigger handler makes no
//   contact at all, since nobody would hear it (a shoal of fish costs nothing); an object that gains
//   such a component has its contacts found at the next step, each with an enter. Boxes and spheres
//   are tested for overlap directly (Overlap.h); pairs with a capsule use Bullet's contact points.
// - After each step, and never during Bullet's own work, the world hands out, in this order: exits of
//   colliders destroyed since the last step, then OnTriggerEnter for new contacts and OnTriggerStay
//   for those that went on (in the order Bullet found them), then OnTriggerExit for pairs that stopped
//   overlapping. Each handler goes to every live component on the collider's object whose type
//   overrides it, with the other collider; the two objects' components are called one object after
//   the other.
// - A collider that is disabled, whose object is deactivated, or that is destroyed leaves at once and
//   ends its contacts: OnTriggerExit goes to the live components on the other side, and to those on
//   its own side only when its object is still active and alive (a disabled collider next to live
//   behaviours). That happens inside SetEnabled/SetActive, or, for a destroyed collider, at whichever
//   comes first of the next step and the end-of-frame destruction; a destroyed collider is out of
//   every query from the moment Destroy is called. An exit is only ever sent after its enter.
// - Handlers may enable, disable, move and destroy anything; what they end is exited after the
//   handler returns, what they start is found at the next step.

#include <glm/vec3.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/physics/CapsuleMover.h"
#include "platform/physics/PairTable.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/EngineSystem.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Scene.h"

#include <LinearMath/btAlignedObjectArray.h>
#include <LinearMath/btVector3.h>

class btCollisionConfiguration;
class btCollisionDispatcher;
struct btBroadphasePair;
struct btBroadphaseProxy;
struct btDispatcherInfo;
class btPersistentManifold;
class btBroadphaseInterface;
class btCollisionWorld;
struct btDbvtNode;

namespace tide {

class Engine;
class EntryPhase;
class Collider;
class Component;
class SceneObject;
class Transform;

class PhysicsWorld3D : public EngineSystem {
public:
    explicit PhysicsWorld3D(Engine& engine);
    ~PhysicsWorld3D() override;
    PhysicsWorld3D(const PhysicsWorld3D&) = delete;
    PhysicsWorld3D& operator=(const PhysicsWorld3D&) = delete;

    void PhysicsStep(float step) override;

    // The first collider hit by a ray from `origin` along `direction`, within `maxDistance` (infinity:
    // no limit). A collider the ray starts inside is not hit. Sees the transforms as they are now.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                 QueryTriggers triggers = QueryTriggers::Ignore);
    // Copies the pose of every collider whose transform moved, now (queries do it themselves).
    void SyncTransforms();

    std::size_t colliderCount() const { return colliders_.size(); }
    std::size_t contactCount() const { return table_.size(); }

    // ---- for the colliders and the character controller ----
    void Add(Collider& c);
    // Leaves the world and ends the collider's contacts with exit handlers.
    void Remove(Collider& c);
    // The collider is being freed: it leaves without handlers and nothing pending names it any more.
    void Forget(Collider& c);
    void ShapeReplaced(Collider& c);
    // One of `c`'s shape fields was written: the next step takes it up.
    void FieldsWritten(Collider& c);
    // Sweeps `mover`'s shape (its rotation kept) from `from` to `to` against live solid colliders other
    // than itself; the nearest surface it moves into.
    bool SweepSolid(const Collider& mover, const glm::vec3& from, const glm::vec3& to, CapsuleMover::Contact& hit,
                    float& distance);
    // Way out of the deepest overlap of `mover`'s shape placed at `at` with live solid colliders.
    bool PenetrationOut(const Collider& mover, const glm::vec3& at, glm::vec3& pushOut);
    // The first live solid collider other than `self` on the segment from `from` to `to`.
    bool RaySolid(const Collider& self, const glm::vec3& from, const glm::vec3& to, CapsuleMover::Contact& hit);
    // Puts `c`'s shape at `origin` now (the controller after a move).
    void Place(Collider& c, const glm::vec3& origin);

private:
    // A cache line each: a step reads every contact that goes on, and a slot across two lines costs two.
    struct alignas(64) Contact {
        Collider* a = nullptr;
        Collider* b = nullptr;
        // The entries of the broadphase record that last found the contact and keeps its slot, so that a
        // record's slot is taken only while it holds that record's contact.
        const btBroadphaseProxy* entries[2] = {nullptr, nullptr};
        uint64_t serial = 0;  // 0: a free slot; never reused
        uint32_t lastStep = 0;  // the low bits of the step that last found it
        bool entered = false;
        // Each collider's contacts are linked through their slots ([0] a's list, [1] b's), so that
        // ending one collider's contacts never walks everybody's.
        uint32_t next[2] = {PairTable::kNone, PairTable::kNone};
        uint32_t prev[2] = {PairTable::kNone, PairTable::kNone};
    };
    static_assert(sizeof(Contact) == 64, "a contact slot is one cache line");
    enum class EventKind : uint8_t { Enter, Stay, Exit };
    // An enter or a stay names its contact, which holds the pair; an exit's contact is gone by then, so
    // it names its pair in `exits_`.
    struct Event {
        uint64_t serial;  // the contact's when it was queued (an exit: 0)
        uint32_t slot;    // the contact's slot; an exit's place in `exits_`
        EventKind kind;
        uint8_t hears;  // bit 0: a's object heard triggers when the step found the pair, bit 1: b's
    };
    static_assert(sizeof(Event) == 16, "a step queues an event for every contact that goes on");
    struct Exit {
        Collider* a;
        Collider* b;
    };
    static constexpr uint8_t kBothMayHear = 3;
    // The colliders of one scene object: a tree of their bounds, and one entry for the object in the
    // broadphase, which finds pairs and serves queries. Colliders of one object never pair, so a
    // thousand boxes on one object cost one broadphase entry, not a million candidate pairs.
    struct Body;
    struct BodyFilter;
    struct PairTest;

    // A pass looks only at the listed colliders: those that joined since the last step, moved, had a
    // shape field written, or whose object started or stopped hearing or was destroyed. A step's pass
    // takes all of that up; a query's pass follows moved transforms, and the fields of colliders that
    // joined since the last step, and leaves the rest listed for the step.
    void SyncAll(bool step);
    void TakeChanged();
    void List(std::size_t member);
    void Unlist(Collider& c);
    // Ends every contact of `c`, with exit handlers or without.
    void EndContactsOf(Collider& c, bool sendExits);
    // `a` and `b` overlap at this step. `record`, when given, is the broadphase record that paired their
    // objects, which keeps their contact's slot and which side is `a`. `slot`: their contact's, when the
    // caller knows it, else kNone.
    inline void Touch(Collider& a, Collider& b, btBroadphasePair* record, uint32_t slot);
    // Touch for a pair whose slot the caller did not know: found by the record or the table, or new.
    void TouchUnknown(Collider& a, Collider& b, btBroadphasePair* record);
    // Queues the enter or the stay of the contact in `slot`, once a step.
    inline void GoesOn(uint32_t slot);
    inline void Queue(const Event& e);
    [[gnu::noinline]] void QueueGrowing(const Event& e);
    // The slot a record keeps while it holds that record's contact, else kNone.
    uint32_t Hinted(const btBroadphasePair& record) const;
    // The slot a record keeps when it holds the contact of `a` and `b`.
    uint32_t Remembered(const btBroadphasePair& record, const Collider& a, const Collider& b) const;
    void Keep(btBroadphasePair& record, uint32_t slot, bool aFirst);
    // Who heard at the step's last pass: bit 0 the contact's a, bit 1 its b.
    static uint8_t Hearing(const Contact& k);
    void EndContact(uint32_t slot, bool sendExit);
    void Link(Collider& c, uint32_t slot);
    void Unlink(Collider& c, uint32_t slot);
    void Dispatch();
    template <EventKind kind>
    void Send(Collider& a, Collider& b, uint8_t hears);
    // False when a collider of the pair was freed by a handler: nothing more goes to either side.
    template <EventKind kind>
    bool SendTo(Collider& self, Collider& other);
    void AddToBullet(Collider& c);
    void RemoveFromBullet(Collider& c);
    bool InBullet(const Collider& c) const;
    // Brings the collider's leaf and its body's broadphase entry up to its Bullet bounds.
    void UpdateBounds(Collider& c);
    // The same for a collider in `body`, whose object hears triggers or not as `hears` says.
    void MoveBounds(Collider& c, Body& body, bool hears);
    void PlaceBody(Body& body, bool hears);
    Body* BodyOf(const SceneObject& o) const;
    // A query's candidates: every collider in Bullet whose bounds the segment (widened by a swept
    // shape's [lo, hi]) or the box meets, through the objects' entries and then their trees.
    template <class Visit>
    void AlongSegment(const btVector3& from, const btVector3& to, const btVector3& lo, const btVector3& hi, bool sweep,
                      Visit&& visit);
    template <class Visit>
    void InBox(const btVector3& lo, const btVector3& hi, Visit&& visit);
    template <class Result>
    bool RayTest(Result& cb, const glm::vec3& origin, const Collider* self, bool triggers);
    static bool Hittable(const Collider& c, const Collider* self, bool triggers);
    // `a` and `b` as their objects' entries were paired (a from the first); `record` and `slot` as for
    // Touch.
    void TestPair(Collider& a, Collider& b, btBroadphasePair* record, uint32_t slot);
    // The slot and colliders of a record's contact, when both are alone on their objects: the record is
    // then theirs, and the step tests them without reading either object's entry. Else kNone.
    uint32_t RememberedPair(const btBroadphasePair& record, Collider*& a, Collider*& b) const;

    Engine& engine_;
    std::unique_ptr<btCollisionConfiguration> configuration_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<BodyFilter> bodyFilter_;
    std::unique_ptr<EntryPhase> bodyPhase_;            // one entry per object, for pairs and queries
    std::unique_ptr<btCollisionWorld> world_;           // holds nothing: it lends its pair algorithms
    std::unordered_map<const SceneObject*, std::unique_ptr<Body>> bodies_;
    std::vector<Body*> bodyByHandle_;  // by the object's handle index, for the scene's changed list
    btAlignedObjectArray<const btDbvtNode*> treeStack_;  // a ray's walk down one object's tree

    // Each collider with its transform and the pose version it was last synced at, so that a pass reads
    // this array for the listed colliders and nothing for the others.
    struct Member {
        Collider* collider;
        const Transform* transform;
        uint32_t version;
        int32_t listed;  // its place in `listed_`, or -1
        bool fresh;      // joined since the last step: its fields may still be changing
        bool inBullet;   // handed to Bullet: at the first pass after joining, so a collider that comes and
                         // goes between passes (a copy switched off at once) never costs Bullet anything
        bool hears;      // its object heard trigger handlers at the last pass
        bool written;    // a shape field was written since its last sync
        Body* body;      // its object's, while it is in Bullet
    };
    std::vector<Member> colliders_;
    std::vector<Collider*> doomed_;
    std::vector<uint32_t> listed_;  // members to look at in the next pass
    std::vector<Scene::Changed> changed_;
    uint32_t nextId_ = 0;

    std::vector<Contact> contacts_;
    std::vector<uint32_t> freeSlots_;
    PairTable table_;
    uint64_t nextSerial_ = 0;
    uint64_t step_ = 0;

    std::vector<Event> events_;
    std::vector<Exit> exits_;
    uint64_t hearingAtStep_ = 0;  // SceneObject::hearingChanges() when the step found its pairs
    bool stepping_ = false;
    bool dispatching_ = false;
    // The pair whose handlers are running, and whether one of them was freed meanwhile.
    Collider* sending_[2] = {nullptr, nullptr};
    bool sendingGone_ = false;
};

}  // namespace tide
