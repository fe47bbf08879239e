// Physics: one engine physics step with the game's load against the same worlds driven through raw
// Bullet and Box2D calls, in the same binary.
//
// The load: 300 fish with box colliders swimming in three depth layers; 30 trigger volumes (a volume
// per layer, fifteen small ones among the fish, ten on the raft, and the catcher and drill carried by
// the submarine); the walker's capsule going back and forth on the raft through its stations; the
// submarine's 2D body steered round a loop past four rocks. Both sides do the same per step: move the
// fish, move the capsule twice (walk, then fall) with the same collide-and-slide passes, steer and step
// the 2D body, find the overlaps, keep the contact list, and call a handler on each side of each
// enter, stay and exit, and of each 2D collision that begins or ends.

#include <box2d/box2d.h>
#include <btBulletCollisionCommon.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Comparison.h"
#include "Workloads.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleMover.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Overlap.h"
#include "platform/physics/PairTable.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/physics/SphereCollider.h"

namespace bench {
namespace {

constexpr int kFish = 300;
constexpr int kLayers = 3;
// The raw side advances by this step, and the engine-side Walker scales its motion by it too, so
// it has to equal the engine's own physics step for the two to stay together.
constexpr float kStep = 0.02f;
// 100 steps of 0.02 seconds are 2 seconds, as are 120 frames at 60 per second. If the step and
// frame counts stop covering the same time, Mismatch finds different contact counts.
constexpr int kStepsPerSample = 100;  // kFramesPerSample frames at 60 fps
constexpr int kWarmUpSteps = 200;     // kWarmUpFrames frames
// A full size, as the engine's BoxCollider takes it. Bullet's box shape takes half extents, so the
// raw side multiplies it by 0.5.
const glm::vec3 kFishSize(0.6f, 0.3f, 0.2f);
// The offset from the walker's feet to the middle of the capsule. The raw capsule is 2 units tall,
// so its lower end sits at the feet.
const glm::vec3 kCapsuleCentre(0, 1, 0);
constexpr float kGravity = -9.81f;

// Layers 0, 1 and 2 lie at y -10, -20 and -30.
float LayerY(int layer) { return -10.0f - 10.0f * static_cast<float>(layer); }

// ---- the scene, shared by both sides ----

struct Volume {
    glm::vec3 position;
    glm::vec3 size;  // box; a sphere when size.y is 0 (radius in x)
};

struct Fish {
    glm::vec3 home;
    glm::quat facing;
    float phase;
    float speed;
};

// Both sides read their starting places and their paths from this one description, so neither can
// drift from the other through a separately typed number.
struct Layout {
    std::vector<Fish> fish;
    std::vector<Volume> volumes;  // fixed trigger volumes: layers, small ones, raft stations
    std::vector<glm::vec2> rocks;  // 2D rock centres, 2 x 2 each

    Layout() {
        std::mt19937 random(42);
        std::uniform_real_distribution<float> u(0, 1);
        for (int i = 0; i < kFish; ++i) {
            // Fish are dealt to the layers in turn: 0, 3, 6 and so on go to layer 0. A home lies
            // at most 3 units above or below its layer's middle.
            const int layer = i % kLayers;
            const glm::vec3 home(-28 + 56 * u(random), LayerY(layer) - 3 + 6 * u(random), -2 + 4 * u(random));
            fish.push_back({home, glm::angleAxis(6.2831853f * u(random), glm::vec3(0, 1, 0)), 6.2831853f * u(random),
                            0.5f + u(random)});
        }
        // Each volume reaches 4 units above and below its layer's middle, while a fish strays at
        // most 3 + 0.5 from it, and in x and z the margins hold as well. Fish centres thus stay
        // inside, which gives a steady supply of stays.
        for (int layer = 0; layer < kLayers; ++layer) volumes.push_back({{0, LayerY(layer), 0}, {60, 8, 6}});
        // The small volumes sit 4 units apart in x from -28 to 28, alternately 2 units above and
        // below their layer's middle. Fish loops can cross their faces, which is where enters and
        // exits come from.
        for (int i = 0; i < 15; ++i)
            volumes.push_back({{-28 + 4 * static_cast<float>(i), LayerY(i % kLayers) + (i % 2 ? 2.0f : -2.0f), 0},
                               {2, 2, 2}});
        // Stations stand clear of the raft's deck, so only the walker sets them off.
        for (int i = 0; i < 10; ++i) volumes.push_back({{-9 + 2 * static_cast<float>(i), 1.2f, 0}, {1, 2, 3}});
        // The steering loop has radius 11.5 about (0, -15) and runs into all four rocks. At (11.5,
        // -15), for example, the target lies inside the first rock, which spans x 11 to 13, so the
        // body is pressed against it and then leaves.
        rocks = {{12, -15}, {-12, -15}, {0, -27}, {0, -3.5f}};
    }

    // Where fish i swims at physics step n: a slow loop around its home.
    glm::vec3 FishAt(int i, uint64_t n) const {
        const Fish& f = fish[static_cast<std::size_t>(i)];
        // The position follows from the step number alone and is not accumulated, so two sides at
        // the same step get the same value and no rounding error builds up.
        const float t = f.phase + f.speed * kStep * static_cast<float>(n);
        return f.home + glm::vec3(2 * std::sin(t), 0.5f * std::sin(2 * t), 0.3f * std::cos(t));
    }
    // Where the submarine is steered at physics step n: round a loop that grazes the rocks.
    static glm::vec2 SubTarget(uint64_t n) {
        // The angle grows by 0.8 radians a second, so one round takes about 7.9 seconds or 393
        // steps.
        const float t = 0.8f * kStep * static_cast<float>(n);
        return {11.5f * std::cos(t), -15 + 11.5f * std::sin(t)};
    }
    // The walker's horizontal velocity at step n: back and forth across the raft.
    static float WalkSpeed(uint64_t n) { return (n / 150) % 2 ? -3.0f : 3.0f; }
};

// Built on the first call and constant afterwards; engine handlers and raw steps share it without
// copying.
const Layout& TheLayout() {
    static const Layout layout;
    return layout;
}

struct Counts {
    uint64_t enters = 0, stays = 0, exits = 0, begins = 0, ends = 0;
    // The defaulted comparison covers all five counters, so a counter added later takes part in
    // the match by itself; Text has to be extended by hand.
    bool operator==(const Counts&) const = default;
    std::string Text() const {
        return std::to_string(enters) + " enters, " + std::to_string(stays) + " stays, " + std::to_string(exits) +
               " exits, " + std::to_string(begins) + " begins, " + std::to_string(ends) + " ends";
    }
};

// ---- engine side ----

class Sense : public tide::Behaviour {
public:
    // The handlers use this pointer without a test, so it must be set before the first physics
    // step. EngineLoad sets it as soon as the component is added, and its Sense components share
    // one Counts.
    Counts* counts = nullptr;
    void OnTriggerEnter(tide::Collider&) override { ++counts->enters; }
    void OnTriggerStay(tide::Collider&) override { ++counts->stays; }
    void OnTriggerExit(tide::Collider&) override { ++counts->exits; }
    void OnCollisionEnter2D(const tide::Collision2D&) override { ++counts->begins; }
    void OnCollisionExit2D(const tide::Collision2D&) override { ++counts->ends; }
};

class Swimmer : public tide::Behaviour {
public:
    int index = 0;
    uint64_t steps = 0;
    // The counter goes up before it is used, so the first step places the fish at FishAt(i, 1).
    // RawLoad::Step counts in the same way; FishAt(i, 0) is the starting place.
    void FixedUpdate() override { transform().SetPosition(TheLayout().FishAt(index, ++steps)); }
};

class Walker : public tide::Behaviour {
public:
    uint64_t steps = 0;
    float velocityY = 0;
    tide::CharacterController* controller = nullptr;
    void FixedUpdate() override {
        tide::CharacterController& c = *controller;
        // Standing clears the downward speed; otherwise it would grow by about 0.196 every step on
        // the deck and the walker would drop at full speed at the edge. Gravity is added again
        // below, so each fall still presses on the deck and can find it.
        if (c.isGrounded() && velocityY < 0) velocityY = 0;
        // At 3 units a second a step covers 0.06 units, and the direction flips every 150 steps. A
        // leg is thus about 9 units and ends short of the deck's edge at x 10.
        c.Move({Layout::WalkSpeed(++steps) * kStep, 0, 0});
        velocityY += kGravity * kStep;
        c.Move({0, velocityY * kStep, 0});
    }
};

class Steerer : public tide::Behaviour {
public:
    uint64_t steps = 0;
    tide::Rigidbody2D* body = nullptr;
    void FixedUpdate() override { body->MovePosition(Layout::SubTarget(++steps)); }
};

// Builds the whole load in one scene. Raft and player carry no Sense, matching the raw objects
// whose handler is Ignore, so their contacts are counted on the other object's side alone.
class EngineLoad {
public:
    EngineLoad() {
        tide::Scene& s = engine.scene();
        const Layout& layout = TheLayout();
        // Fish first: their step handlers run before the walker's, as the raw side moves them.
        for (int i = 0; i < kFish; ++i) {
            tide::SceneObject& o = s.CreateObject("Fish" + std::to_string(i));
            o.transform.SetPositionAndRotation(layout.FishAt(i, 0), layout.fish[static_cast<std::size_t>(i)].facing);
            o.AddComponent<tide::BoxCollider>().size = kFishSize;
            o.AddComponent<Swimmer>().index = i;
            o.AddComponent<Sense>().counts = &counts;
        }
        for (const Volume& v : layout.volumes) {
            tide::SceneObject& o = s.CreateObject("Volume");
            o.transform.SetPosition(v.position);
            auto& box = o.AddComponent<tide::BoxCollider>();
            box.size = v.size;
            box.isTrigger = true;
            o.AddComponent<Sense>().counts = &counts;
        }
        tide::SceneObject& raft = s.CreateObject("Raft");
        raft.transform.SetPosition({0, -0.5f, 0});
        raft.AddComponent<tide::BoxCollider>().size = {20, 1, 10};

        tide::SceneObject& player = s.CreateObject("Player");
        // The feet start 0.02 above the deck, whose top is at y 0, so the first falls bring the
        // walker down onto it. The raw side starts feet_ at the same height.
        player.transform.SetPosition({0, 0.02f, 0});
        controller = &player.AddComponent<tide::CharacterController>();
        controller->center = kCapsuleCentre;
        auto& walker = player.AddComponent<Walker>();
        walker.controller = controller;

        tide::SceneObject& sub = s.CreateObject("Submarine");
        const glm::vec2 start = Layout::SubTarget(0);
        sub.transform.SetPosition({start, 0});
        body = &sub.AddComponent<tide::Rigidbody2D>();
        // Without gravity or rotation the steering and the rocks alone decide where the body goes,
        // and the drill's offset keeps its direction.
        body->gravityScale = 0;
        body->freezeRotation = true;
        sub.AddComponent<tide::CircleCollider2D>().radius = 1;
        sub.AddComponent<Sense>().counts = &counts;
        sub.AddComponent<Steerer>().body = body;
        // Catcher and drill are children of the submarine, so they follow its transform. RawLoad
        // has to place its own two by hand in PlaceSubVolumes.
        tide::SceneObject& catcher = s.CreateObject("Catcher", &sub);
        auto& sphere = catcher.AddComponent<tide::SphereCollider>();
        sphere.radius = 1.5f;
        sphere.isTrigger = true;
        catcher.AddComponent<Sense>().counts = &counts;
        tide::SceneObject& drill = s.CreateObject("Drill", &sub);
        drill.transform.SetLocalPosition({1.5f, 0, 0});
        auto& bit = drill.AddComponent<tide::BoxCollider>();
        bit.size = {1, 0.5f, 0.5f};
        bit.isTrigger = true;
        drill.AddComponent<Sense>().counts = &counts;

        for (const glm::vec2& r : layout.rocks) {
            tide::SceneObject& o = s.CreateObject("Rock");
            o.transform.SetPosition({r, 0});
            o.AddComponent<tide::BoxCollider2D>().size = {2, 2};
            o.AddComponent<Sense>().counts = &counts;
        }
    }

    Counts counts;  // before the engine: its handlers may count while the scene goes
    tide::Engine engine;
    tide::CharacterController* controller = nullptr;
    tide::Rigidbody2D* body = nullptr;
};

// ---- raw side: the same worlds through Bullet and Box2D directly ----

constexpr int kSolidGroup = 1, kTriggerGroup = 2, kQueryGroup = 4;

btVector3 Bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 Glm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// Bullet keeps the address of object, and its user pointer leads back to this struct, so a
// RawObject must not move in memory while the world knows it. Add puts each one on the heap for
// that reason.
struct RawObject {
    btCollisionObject object;
    std::unique_ptr<btCollisionShape> shape;
    tide::PlacedShape placed;  // a box or sphere where its pose puts it, for the overlap test
    uint32_t id = 0;
    void (*handler)(Counts&, int kind) = nullptr;  // 0 enter, 1 stay, 2 exit
};

// Plays the part of Sense on the raw side: the call goes through a function pointer for each
// object of a pair, so a pair of two counting objects adds 2.
void Count(Counts& c, int kind) {
    if (kind == 0)
        ++c.enters;
    else if (kind == 1)
        ++c.stays;
    else
        ++c.exits;
}
// For raft and capsule, which have no handler in the engine scene; the call is still made but
// counts nothing.
void Ignore(Counts&, int) {}

// The capsule's sweeps and overlaps, as a programmer writes them on Bullet's callbacks.
class RawSpace final : public tide::CapsuleMover::Space {
public:
    RawSpace(btCollisionWorld& world, btCollisionObject& self) : world_(world), self_(self) {}

    bool Sweep(const glm::vec3& from, const glm::vec3& to, tide::CapsuleMover::Contact& hit, float& distance) override {
        struct Callback : btCollisionWorld::ClosestConvexResultCallback {
            Callback(const btCollisionObject* s, const btVector3& a, const btVector3& b)
                : ClosestConvexResultCallback(a, b), self(s), dir((b - a).normalized()) {
                // Bullet wants each side's mask to contain the other's group. Asking for solids
                // alone lets the sweep pass through triggers, and it works because the solids are
                // added with kQueryGroup in their masks.
                m_collisionFilterGroup = kQueryGroup;
                m_collisionFilterMask = kSolidGroup;
            }
            // The capsule is itself a solid in this world, so without the second test the sweep
            // would meet its own shape at the start.
            bool needsCollision(btBroadphaseProxy* p) const override {
                return ClosestConvexResultCallback::needsCollision(p) && p->m_clientObject != self;
            }
            btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool world) override {
                const btVector3 n =
                    world ? r.m_hitNormalLocal : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
                // Surfaces the motion runs along or away from are skipped, and returning the
                // fraction unchanged leaves the search open for others. Walking along (1,0,0) on a
                // deck with normal (0,1,0) gives a dot product of 0, so the floor doesn't stop the
                // walk.
                if (n.dot(dir) > -1e-4f) return m_closestHitFraction;
                return ClosestConvexResultCallback::addSingleResult(r, world);
            }
            const btCollisionObject* self;
            btVector3 dir;
        };
        const float length = glm::length(to - from);
        // This has to come before the callback is built, since its constructor normalises the
        // direction. Written as a negated test, it also turns away a NaN length.
        if (!(length > 1e-9f)) return false;
        Callback cb(&self_, Bt(from), Bt(to));
        const btMatrix3x3& basis = self_.getWorldTransform().getBasis();
        world_.convexSweepTest(static_cast<const btConvexShape*>(self_.getCollisionShape()), btTransform(basis, Bt(from)),
                               btTransform(basis, Bt(to)), cb);
        if (!cb.hasHit()) return false;
        // Bullet reports a fraction of the path: a hit at 0.25 of a 2-unit sweep is 0.5 units
        // away.
        distance = cb.m_closestHitFraction * length;
        hit.point = Glm(cb.m_hitPointWorld);
        hit.normal = glm::normalize(Glm(cb.m_hitNormalWorld));
        hit.object = cb.m_hitCollisionObject;
        return true;
    }

    bool Overlap(const glm::vec3& at, glm::vec3& pushOut) override {
        struct Callback : btCollisionWorld::ContactResultCallback {
            explicit Callback(const btCollisionObject* s) : self(s) {
                m_collisionFilterGroup = kQueryGroup;
                m_collisionFilterMask = kSolidGroup;
            }
            bool needsCollision(btBroadphaseProxy* p) const override {
                return ContactResultCallback::needsCollision(p) && p->m_clientObject != self;
            }
            btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                     const btCollisionObjectWrapper*, int, int) override {
                // The depth starts at 0, so points with a gap are ignored and the deepest one
                // wins: distances of -0.01 and -0.03 leave 0.03.
                if (cp.getDistance() < -depth) {
                    depth = -cp.getDistance();
                    // Bullet's normal points from the second object toward the first. It is turned
                    // round when the capsule is the second, so that pushOut always leads the
                    // capsule out.
                    normal = w0->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
                }
                return 0;
            }
            const btCollisionObject* self;
            btScalar depth = 0;
            btVector3 normal{0, 0, 0};
        };
        // The contact test reads the object's own transform, so the capsule is moved to the
        // queried place for the test and put back before any return. Callers see it where it was.
        const btTransform saved = self_.getWorldTransform();
        self_.setWorldTransform(btTransform(saved.getBasis(), Bt(at)));
        Callback cb(&self_);
        world_.contactTest(&self_, cb);
        self_.setWorldTransform(saved);
        if (!(cb.depth > 0)) return false;
        pushOut = Glm(cb.normal) * cb.depth;
        return true;
    }

    // Uses the same filter as the sweep, so triggers don't stop the ray. The hit is written when
    // something was struck; on false it keeps its old contents.
    bool Ray(const glm::vec3& from, const glm::vec3& to, tide::CapsuleMover::Contact& hit) override {
        btCollisionWorld::ClosestRayResultCallback cb(Bt(from), Bt(to));
        cb.m_collisionFilterGroup = kQueryGroup;
        cb.m_collisionFilterMask = kSolidGroup;
        world_.rayTest(Bt(from), Bt(to), cb);
        if (!cb.hasHit()) return false;
        hit.point = Glm(cb.m_hitPointWorld);
        hit.normal = glm::normalize(Glm(cb.m_hitNormalWorld));
        hit.object = cb.m_collisionObject;
        return true;
    }

private:
    btCollisionWorld& world_;
    btCollisionObject& self_;
};

class RawListener : public b2ContactListener {
public:
    explicit RawListener(Counts& c) : counts_(c) {}
    // Box2D calls these inside its step: note them, hand them out after.
    void BeginContact(b2Contact*) override { ++pendingBegins; }
    void EndContact(b2Contact*) override { ++pendingEnds; }
    void HandOut() {
        // The submarine and the rock each have a handler in the engine scene, so one begin counts
        // 2. The pending numbers are then cleared, or the next step would hand them out again.
        counts_.begins += 2 * pendingBegins;  // one handler on each side
        counts_.ends += 2 * pendingEnds;
        pendingBegins = pendingEnds = 0;
    }
    uint64_t pendingBegins = 0, pendingEnds = 0;

private:
    Counts& counts_;
};

// Keeps the worlds, the objects and the list of current contacts. Step moves everything, then
// finds the pairs; Touch turns a found pair into an enter or a stay, and contacts not touched in
// the current step become exits.
class RawLoad {
public:
    RawLoad() : world_(&dispatcher_, &broadphase_, &config_), listener_(counts), world2d_(b2Vec2(0, -9.81f)) {
        const Layout& layout = TheLayout();
        for (int i = 0; i < kFish; ++i) {
            RawObject& o = Add(std::make_unique<btBoxShape>(Bt(kFishSize * 0.5f)), false, &Count);
            const glm::quat& q = layout.fish[static_cast<std::size_t>(i)].facing;
            // Normalised as the engine's transform keeps it.
            const glm::quat n = glm::normalize(q);
            o.object.setWorldTransform(btTransform(btQuaternion(n.x, n.y, n.z, n.w), Bt(layout.FishAt(i, 0))));
            // The overlap test reads placed and not Bullet's transform, so both have to be set
            // together whenever an object moves.
            o.placed.Place(o.object.getWorldTransform());
            fish_.push_back(&o);
        }
        for (const Volume& v : layout.volumes) {
            RawObject& o = Add(std::make_unique<btBoxShape>(Bt(v.size * 0.5f)), true, &Count);
            o.object.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(v.position)));
            o.placed.Place(o.object.getWorldTransform());
        }
        RawObject& raft = Add(std::make_unique<btBoxShape>(btVector3(10, 0.5f, 5)), false, &Ignore);
        raft.object.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        raft.placed.Place(raft.object.getWorldTransform());
        feet_ = {0, 0.02f, 0};
        // Bullet's capsule height is the distance between the two sphere centres: 1 plus twice the
        // radius of 0.5 gives 2 units in all.
        capsule_ = &Add(std::make_unique<btCapsuleShape>(0.5f, 1.0f), false, &Ignore);
        capsule_->object.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(feet_ + kCapsuleCentre)));
        catcher_ = &Add(std::make_unique<btSphereShape>(1.5f), true, &Count);
        drill_ = &Add(std::make_unique<btBoxShape>(btVector3(0.5f, 0.25f, 0.25f)), true, &Count);
        // Solids pair only with triggers, as any user of Bullet would set it up for this.
        for (RawObject* o : objects_)
            world_.addCollisionObject(&o->object, IsTrigger(*o) ? kTriggerGroup : kSolidGroup,
                                      IsTrigger(*o) ? (kSolidGroup | kTriggerGroup | kQueryGroup)
                                                    : (kTriggerGroup | kQueryGroup));

        dispatcher_.setNearCallback(&NearCallback);
        world2d_.SetContactListener(&listener_);
        b2BodyDef def;
        def.type = b2_dynamicBody;
        // The body must stay awake, since the steering runs on every step.
        def.allowSleep = false;
        def.fixedRotation = true;
        const glm::vec2 start = Layout::SubTarget(0);
        def.position.Set(start.x, start.y);
        sub_ = world2d_.CreateBody(&def);
        sub_->SetGravityScale(0);
        sub_->SetAngularDamping(0.05f);
        b2CircleShape circle;
        circle.m_radius = 1;
        b2FixtureDef fd;
        fd.shape = &circle;
        fd.density = 1;
        fd.friction = 0.4f;
        sub_->CreateFixture(&fd);
        b2MassData md;
        sub_->ResetMassData();
        sub_->GetMassData(&md);
        // The inertia is scaled by the old mass before that is replaced by 1; in the other order
        // the division would do nothing. The circle of radius 1 and density 1 starts with a mass
        // of about 3.14.
        md.I *= 1 / md.mass;
        md.mass = 1;
        sub_->SetMassData(&md);
        for (const glm::vec2& r : layout.rocks) {
            b2BodyDef rd;
            rd.position.Set(r.x, r.y);
            b2Body* rock = world2d_.CreateBody(&rd);
            b2PolygonShape box;
            // Box2D takes half sizes, so this is the layout's 2 x 2 rock. The body definition
            // keeps its default type, which is static.
            box.SetAsBox(1, 1);
            b2FixtureDef rf;
            rf.shape = &box;
            rf.density = 1;
            rf.friction = 0.4f;
            rock->CreateFixture(&rf);
        }
        // Comes last because it reads sub_ and refreshes the boxes of catcher and drill, which
        // must already be in the world.
        PlaceSubVolumes();
    }

    ~RawLoad() {
        // owned_ is declared after world_ and so is destroyed before it. Taking the objects out
        // here keeps the world from holding pointers to objects that are gone.
        for (RawObject* o : objects_) world_.removeCollisionObject(&o->object);
    }
    // The world and the listener hold addresses of this object's own members, and a copy would
    // still point at the original's.
    RawLoad(const RawLoad&) = delete;
    RawLoad& operator=(const RawLoad&) = delete;

    void Step() {
        // Counted first, so the first step is number 1 like in the engine's handlers, and the
        // stamps in contacts_ refer to the step now running.
        ++steps_;
        const Layout& layout = TheLayout();
        for (int i = 0; i < kFish; ++i) {
            btCollisionObject& o = fish_[static_cast<std::size_t>(i)]->object;
            // Starts from the old transform so that the fish keeps its facing; only the origin
            // changes.
            btTransform t = o.getWorldTransform();
            t.setOrigin(Bt(layout.FishAt(i, steps_)));
            o.setWorldTransform(t);
            fish_[static_cast<std::size_t>(i)]->placed.Place(t);
            // Sweeps and pair finding go by the stored bounding box. Without this refresh they
            // would look for the fish where it was before.
            world_.updateSingleAabb(&o);
        }

        // The walker: a walk, then a fall, each a collide-and-slide move.
        if (grounded_ && velocityY_ < 0) velocityY_ = 0;
        MoveCapsule({Layout::WalkSpeed(steps_) * kStep, 0, 0});
        velocityY_ += kGravity * kStep;
        MoveCapsule({0, velocityY_ * kStep, 0});

        // The submarine: the velocity that reaches the target in one step, then back to what it was.
        const glm::vec2 target = Layout::SubTarget(steps_);
        const b2Vec2 v = sub_->GetLinearVelocity();
        const float gravity = sub_->GetGravityScale();
        const b2Vec2 now = sub_->GetPosition();
        // Covers the whole distance in one step: the target moves about 0.184 units a step, which
        // needs about 9.2 units a second. If a rock held the body back, the gap and so the speed
        // are larger next time.
        sub_->SetLinearVelocity({(target.x - now.x) / kStep, (target.y - now.y) / kStep});
        sub_->SetGravityScale(0);
        world2d_.Step(kStep, 8, 3);
        // The steering speed is taken back after the step, so no momentum from it or from a
        // collision carries over.
        sub_->SetLinearVelocity(v);
        sub_->SetGravityScale(gravity);
        listener_.HandOut();
        // After the 2D step and before the pair search, so that catcher and drill are tested at
        // the submarine's new place.
        PlaceSubVolumes();

        world_.computeOverlappingPairs();
        // Manifolds persist between steps and may still hold old contact points. They are emptied
        // so that the scan below sees points found in this step.
        for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) dispatcher_.getManifoldByIndexInternal(i)->clearManifold();
        // Bullet calls NearCallback as a plain function with no place for our own data, so it
        // finds this load through the static pointer. It must be set before the dispatch.
        stepping_ = this;
        dispatcher_.dispatchAllCollisionPairs(broadphase_.getOverlappingPairCache(), world_.getDispatchInfo(), &dispatcher_);
        const int manifolds = dispatcher_.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
            bool touching = false;
            // Bullet also reports points that are close but still apart. A distance of 0 or less
            // counts as touching, and one such point settles the pair.
            for (int j = 0; j < m->getNumContacts() && !touching; ++j) touching = m->getContactPoint(j).getDistance() <= 0;
            if (touching) Touch(*static_cast<RawObject*>(m->getBody0()->getUserPointer()),
                                *static_cast<RawObject*>(m->getBody1()->getUserPointer()));
        }
        for (uint32_t slot = 0; slot < contacts_.size(); ++slot) {
            Contact& k = contacts_[slot];
            // An empty a marks a free slot. A contact whose stamp is older than this step was not
            // found again and has ended.
            if (!k.a || k.lastStep == steps_) continue;
            k.a->handler(counts, 2);
            k.b->handler(counts, 2);
            // The key is needed to remove the table entry, so this comes before the slot is
            // cleared. Leaving the entry behind would make a later touch of the pair find an
            // unrelated or empty slot.
            table_.Erase(k.key);
            k = Contact{};
            free_.push_back(slot);
        }
    }

    Counts counts;
    glm::vec3 capsule() const { return feet_; }
    glm::vec2 sub() const { return {sub_->GetPosition().x, sub_->GetPosition().y}; }

private:
    struct Contact {
        RawObject* a = nullptr;
        RawObject* b = nullptr;
        uint64_t key = 0;
        uint64_t lastStep = 0;
    };

    // Pairs of boxes and spheres are decided by the overlap test the engine uses (a trigger needs inside
    // or not, not contact points, and two exact tests can part at a touching pair), on shapes placed when
    // they move, as the engine places its colliders; pairs with the capsule go through Bullet's contact
    // points, as in the engine.
    static void Shape(RawObject& o) {
        // A capsule matches neither branch and keeps the kind it started with; NearCallback sends
        // kinds marked Other to Bullet's own collision code. The collision shape must be set
        // before this is called.
        const btCollisionShape* shape = o.object.getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
            o.placed.kind = tide::PlacedShape::Kind::Box;
            o.placed.SetExtent(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin());
        } else if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
            const btScalar r = static_cast<const btSphereShape*>(shape)->getRadius();
            o.placed.kind = tide::PlacedShape::Kind::Sphere;
            o.placed.SetExtent(btVector3(r, r, r));
        }
    }
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
        auto& a = *static_cast<RawObject*>(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject)->getUserPointer());
        auto& b = *static_cast<RawObject*>(static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject)->getUserPointer());
        if (a.placed.kind == tide::PlacedShape::Kind::Other || b.placed.kind == tide::PlacedShape::Kind::Other)
            return btCollisionDispatcher::defaultNearCallback(pair, d, info);
        // A pair decided here doesn't go through the default callback, so the manifold scan in
        // Step is left to find pairs with the capsule.
        if (tide::ShapesOverlap(a.placed, b.placed)) stepping_->Touch(a, b);
    }

    static bool IsTrigger(const RawObject& o) { return o.object.getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE; }

    RawObject& Add(std::unique_ptr<btCollisionShape> shape, bool trigger, void (*handler)(Counts&, int)) {
        auto o = std::make_unique<RawObject>();
        o->shape = std::move(shape);
        o->object.setCollisionShape(o->shape.get());
        o->object.setUserPointer(o.get());
        // Used here only to remember which are triggers.
        if (trigger) o->object.setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // Taken before the object joins owned_, so ids run from 1 upward without repeats. Touch
        // builds its pair keys from them, so two objects must not share one.
        o->id = static_cast<uint32_t>(owned_.size() + 1);
        o->handler = handler;
        Shape(*o);
        // The plain pointer is stored before ownership moves on the next line, after which o is
        // empty. The returned reference stays valid while owned_ grows, because the object itself
        // is on the heap.
        objects_.push_back(o.get());
        owned_.push_back(std::move(o));
        return *owned_.back();
    }

    void MoveCapsule(const glm::vec3& motion) {
        RawSpace space(world_, capsule_->object);
        const glm::vec3 start = Glm(capsule_->object.getWorldTransform().getOrigin());
        const tide::CapsuleMover::Result r =
            tide::CapsuleMover::Move(space, tide::CapsuleMover::Settings{}, start, motion, grounded_, hits_);
        // The mover works on the capsule's centre, and the feet follow by the same displacement,
        // which keeps the offset kCapsuleCentre between them.
        feet_ += r.position - start;
        // Set by both moves of a step. The fall comes last, so the value the next step reads tells
        // whether the fall met ground below.
        grounded_ = tide::Has(r.flags, tide::CollisionFlags::Below);
        capsule_->object.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(r.position)));
        world_.updateSingleAabb(&capsule_->object);
    }

    void PlaceSubVolumes() {
        const glm::vec3 p(sub_->GetPosition().x, sub_->GetPosition().y, 0);
        catcher_->object.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(p)));
        // The offset is added without rotation, which holds because the submarine's body has fixed
        // rotation. It matches the drill's local position in the engine scene.
        drill_->object.setWorldTransform(btTransform(btQuaternion::getIdentity(), Bt(p + glm::vec3(1.5f, 0, 0))));
        catcher_->placed.Place(catcher_->object.getWorldTransform());
        drill_->placed.Place(drill_->object.getWorldTransform());
        world_.updateSingleAabb(&catcher_->object);
        world_.updateSingleAabb(&drill_->object);
    }

    void Touch(RawObject& a, RawObject& b) {
        const uint64_t key = tide::PairTable::Key(a.id, b.id);
        uint32_t slot = table_.Find(key);
        if (slot != tide::PairTable::kNone) {
            // A pair may be reported more than once in a step; the stamp makes the second report
            // do nothing. Found first at step 10 it counts as an enter, at step 11 as a stay.
            if (contacts_[slot].lastStep == steps_) return;
            contacts_[slot].lastStep = steps_;
            a.handler(counts, 1);
            b.handler(counts, 1);
            return;
        }
        if (!free_.empty()) {
            // Slots of ended contacts are used again before the list grows, so its length follows
            // the largest number of contacts held at once.
            slot = free_.back();
            free_.pop_back();
        } else {
            slot = static_cast<uint32_t>(contacts_.size());
            contacts_.emplace_back();
        }
        // Slot and table entry are written together: every key in table_ leads to the slot that
        // holds the same key. The stamp keeps the new contact from counting as ended at the end of
        // this step.
        contacts_[slot] = {&a, &b, key, steps_};
        table_.Insert(key, slot);
        a.handler(counts, 0);
        b.handler(counts, 0);
    }

    // The order of these members matters: the dispatcher takes the address of config_, and the
    // world those of all three before it, so the world has to be built last and destroyed first.
    btDefaultCollisionConfiguration config_;
    btCollisionDispatcher dispatcher_{&config_};
    btDbvtBroadphase broadphase_;
    btCollisionWorld world_;
    std::vector<std::unique_ptr<RawObject>> owned_;
    std::vector<RawObject*> objects_;
    std::vector<RawObject*> fish_;
    RawObject* capsule_ = nullptr;
    RawObject* catcher_ = nullptr;
    RawObject* drill_ = nullptr;
    std::vector<tide::CapsuleMover::Contact> hits_;
    glm::vec3 feet_{0};
    float velocityY_ = 0;
    bool grounded_ = false;
    std::vector<Contact> contacts_;
    std::vector<uint32_t> free_;
    tide::PairTable table_;
    uint64_t steps_ = 0;
    static inline RawLoad* stepping_ = nullptr;  // the load whose pairs the near callback is deciding
    // Declared before world2d_, so it outlives the world that keeps its address. It refers to
    // counts, which is declared earlier still.
    RawListener listener_;
    b2World world2d_;
    b2Body* sub_ = nullptr;
};

// ---- the comparison ----

class PhysicsStep : public Comparison {
public:
    PhysicsStep() {
        for (int i = 0; i < kWarmUpFrames; ++i) {
            empty_.Frame(kFrame);
            load_->engine.Frame(kFrame);
        }
        // The engine side is warmed up in frames and the raw side in steps: 200 steps are 4
        // seconds, and the frames above must cover the same time for the contact counts to agree.
        for (int i = 0; i < kWarmUpSteps; ++i) raw_.Step();
    }
    void Engine() override {
        for (int i = 0; i < kFramesPerSample; ++i) load_->engine.Frame(kFrame);
    }
    void Fixed() override {
        for (int i = 0; i < kFramesPerSample; ++i) empty_.Frame(kFrame);
    }
    int frames() const override { return kFramesPerSample; }
    void Baseline() override {
        for (int i = 0; i < kStepsPerSample; ++i) raw_.Step();
    }
    double units() const override { return kStepsPerSample; }
    std::string Mismatch() const override {
        const uint64_t engineSteps = load_->engine.time().physicsStepCount;
        if (!(load_->counts == raw_.counts))
            return "after " + std::to_string(engineSteps) + " steps the engine handed out " + load_->counts.Text() +
                   ", the raw worlds " + raw_.counts.Text();
        // Two worlds without contacts would agree at zero, so equality alone proves little. An
        // enter needs no test of its own, since an exit can come only from a contact that was
        // entered.
        if (load_->counts.stays == 0 || load_->counts.begins == 0 || load_->counts.exits == 0)
            return "the load did not exercise every kind of contact: " + load_->counts.Text();
        const glm::vec3 feet = load_->controller->transform().position();
        // Positions get a tolerance of a thousandth of a unit because they pass through float
        // rounding, while the contact counts above must match exactly.
        if (glm::distance(feet, raw_.capsule()) > 1e-3f)
            return "the capsules parted: engine at x " + std::to_string(feet.x) + ", raw at x " +
                   std::to_string(raw_.capsule().x);
        if (glm::distance(load_->body->position(), raw_.sub()) > 1e-3f) return "the submarines parted";
        return {};
    }

private:
    tide::Engine empty_;  // made first, so the loaded engine below is the running one
    std::unique_ptr<EngineLoad> load_ = std::make_unique<EngineLoad>();
    RawLoad raw_;
};

// The lambda builds both loads on demand, so the worlds take no time or memory until this
// comparison is asked for.
const Registrar physicsStep({"Physics/GameStep", "physics step", 1.2, true,
                             []() -> std::unique_ptr<Comparison> { return std::make_unique<PhysicsStep>(); }});

}  // namespace
}  // namespace bench
