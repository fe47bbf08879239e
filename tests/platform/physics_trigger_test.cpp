#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld3D.h"
#include "platform/physics/SphereCollider.h"
#include "platform/reflect/Value.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

std::vector<std::string> g_events;

// Logs "object enter|stay|exit other" for every trigger handler it receives.
class TriggerLog : public Behaviour {
public:
    void OnTriggerEnter(Collider& c) override { Note("enter", c); }
    void OnTriggerStay(Collider& c) override { Note("stay", c); }
    void OnTriggerExit(Collider& c) override { Note("exit", c); }

private:
    void Note(const char* what, Collider& c) { g_events.push_back(sceneObject().name + " " + what + " " + c.sceneObject().name); }
};

class PhysicsTriggerTest : public test::EngineTest {
protected:
    // 50 frames a second: exactly one physics step per frame.
    HeadlessDriver steps{engine, 50};

    void SetUp() override { g_events.clear(); }
    std::vector<std::string> Take() { return std::exchange(g_events, {}); }
    void Steps(int n) { steps.RunFrames(n); }

    // A 2x2x2 trigger volume at the origin.
    SceneObject& Zone() {
        SceneObject& z = Make("Zone");
        auto& box = z.AddComponent<BoxCollider>();
        box.size = {2, 2, 2};
        box.isTrigger = true;
        z.AddComponent<TriggerLog>();
        return z;
    }
    // A solid ball of radius 0.25.
    SceneObject& Fish(const glm::vec3& at, const std::string& name = "Fish") {
        SceneObject& f = Make(name);
        f.transform.SetPosition(at);
        f.AddComponent<SphereCollider>().radius = 0.25f;
        f.AddComponent<TriggerLog>();
        return f;
    }
};

TEST_F(PhysicsTriggerTest, EnterOnceStayEveryStepExitOnLeaving) {
    Zone();
    SceneObject& fish = Fish({5, 0, 0});
    Steps(2);
    EXPECT_TRUE(Take().empty());

    fish.transform.SetPosition({0.5f, 0, 0});
    EXPECT_TRUE(Take().empty()) << "nothing happens until the next physics step";
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone enter Fish", "Fish enter Zone"}));
    Steps(3);
    std::vector<std::string> stays;
    for (int i = 0; i < 3; ++i) stays.insert(stays.end(), {"Zone stay Fish", "Fish stay Zone"});
    EXPECT_EQ(Take(), stays);

    fish.transform.SetPosition({1.2f, 0, 0});  // still over the face at x = 1
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone stay Fish", "Fish stay Zone"}));
    fish.transform.SetPosition({1.2f, 0, 0.1f});
    fish.transform.SetPosition({1.2f, 0, 0});  // moved and back: still one contact
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone stay Fish", "Fish stay Zone"}));

    fish.transform.SetPosition({1.2f, 3, 0});
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone exit Fish", "Fish exit Zone"}));
    Steps(2);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(engine.System<PhysicsWorld3D>().contactCount(), 0u);
}

TEST_F(PhysicsTriggerTest, ContactFollowsTheShapesStepByStepWhileWalkingThrough) {
    SceneObject& station = Make("Station");
    station.transform.SetPosition({0, 1.2f, 0});
    auto& box = station.AddComponent<BoxCollider>();
    box.size = {1, 2, 3};
    box.isTrigger = true;
    station.AddComponent<TriggerLog>();
    SceneObject& walker = Make("Walker");
    walker.AddComponent<CapsuleCollider>();  // radius 0.5, 2 high; its lower cap pokes out below the box
    walker.AddComponent<TriggerLog>();
    // Across the station and back, 0.06 a step; they overlap while |x| < 1 (never within 0.01 of it).
    bool inside = false;
    for (int k = 0; k < 100; ++k) {
        const int leg = k % 50;
        const float x = (k < 50 ? -1.51f : 1.49f) + (k < 50 ? 0.06f : -0.06f) * static_cast<float>(leg);
        walker.transform.SetPosition({x, 1.02f, 0});
        Steps(1);
        const bool now = std::fabs(x) < 1;
        const char* expected = now ? (inside ? "stay" : "enter") : (inside ? "exit" : nullptr);
        inside = now;
        const std::vector<std::string> events = Take();
        if (!expected)
            EXPECT_TRUE(events.empty()) << "x " << x;
        else
            EXPECT_EQ(events, (std::vector<std::string>{fmt::format("Station {} Walker", expected),
                                                        fmt::format("Walker {} Station", expected)}))
                << "x " << x;
    }
}

TEST_F(PhysicsTriggerTest, SolidsNeverMakeContactsWithEachOtherAndOneObjectsCollidersNeverMeet) {
    Fish({0, 0, 0}, "A");
    Fish({0.1f, 0, 0}, "B");
    SceneObject& both = Make("Both");
    both.AddComponent<TriggerLog>();
    both.AddComponent<BoxCollider>().isTrigger = true;
    both.AddComponent<SphereCollider>();
    both.transform.SetPosition({10, 0, 0});
    Steps(2);
    EXPECT_TRUE(Take().empty());
}

TEST_F(PhysicsTriggerTest, TwoCollidersOnOneObjectAreTwoContacts) {
    Zone();
    SceneObject& fish = Fish({0, 0, 0});
    fish.AddComponent<BoxCollider>().size = {0.2f, 0.2f, 0.2f};
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone enter Fish", "Fish enter Zone", "Zone enter Fish",
                                                "Fish enter Zone"}));
    fish.GetComponent<SphereCollider>()->SetEnabled(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone exit Fish", "Fish exit Zone"}));
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone stay Fish", "Fish stay Zone"}));
}

// A contact that goes on is found again through the pair's broadphase record while both colliders are
// alone on their objects; a second collider joining one of them must be tested too, and its leaving
// hands the pair back.
TEST_F(PhysicsTriggerTest, AColliderJoiningAnObjectInContactMakesItsOwnContact) {
    Zone();
    SceneObject& fish = Fish({0, 0, 0});
    Steps(2);
    Take();
    auto& second = fish.AddComponent<BoxCollider>();
    second.size = {0.2f, 0.2f, 0.2f};
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone enter Fish", "Fish enter Zone", "Zone stay Fish",
                                                "Fish stay Zone"}));
    EXPECT_EQ(engine.System<PhysicsWorld3D>().contactCount(), 2u);
    second.SetEnabled(false);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone exit Fish", "Fish exit Zone"}));
    fish.transform.SetPosition({5, 0, 0});
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone exit Fish", "Fish exit Zone"}));
}

TEST_F(PhysicsTriggerTest, TriggersMeetTriggersAndEveryShapeFollowsItsTransform) {
    SceneObject& zone = Zone();
    // A trigger capsule lying along x, on a child of a scaled and turned parent.
    SceneObject& parent = Make("Parent");
    parent.transform.SetPosition({0, 10, 0});
    parent.transform.SetLocalScale({1, 1, 3});
    parent.transform.SetLocalEulerAngles({0, 90, 0});  // the parent's z now runs along world x
    SceneObject& child = Make("Stick", &parent);
    auto& stick = child.AddComponent<CapsuleCollider>();
    stick.direction = 2;
    stick.height = 1;  // 3 units long in the world, along world x
    stick.radius = 0.1f;
    stick.isTrigger = true;
    child.AddComponent<TriggerLog>();
    Steps(1);
    EXPECT_TRUE(Take().empty());

    // The stick spans 1.5 either side of its centre: from x = 2.45 it reaches 0.95, inside the zone
    // (x up to 1); from 2.55 it stops at 1.05.
    parent.transform.SetPosition({2.45f, 0, 0});
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone enter Stick", "Stick enter Zone"}));
    parent.transform.SetPosition({2.55f, 0, 0});
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone exit Stick", "Stick exit Zone"}));

    // Scaling the zone's object reaches the stick again.
    zone.transform.SetLocalScale({1.2f, 1, 1});
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone enter Stick", "Stick enter Zone"}));
    // So does growing the box itself.
    zone.transform.SetLocalScale({1, 1, 1});
    zone.GetComponent<BoxCollider>()->size = {2.5f, 2, 2};
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone stay Stick", "Stick stay Zone"}));
}

// How a contact may end, and what each side hears.
struct Ending {
    const char* name;
    void (*end)(SceneObject& zone, SceneObject& fish);
    bool atOnce;  // the exits arrive inside the call, before any further frame
    std::vector<std::string> exits;
};
void PrintTo(const Ending& p, std::ostream* os) { *os << p.name; }

class PhysicsTriggerEndingTest : public PhysicsTriggerTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(PhysicsTriggerEndingTest, EndsItsContactsWithExitsAndNoMoreStays) {
    const Ending& e = GetParam();
    SceneObject& zone = Zone();
    SceneObject& fish = Fish({0, 0, 0});
    Steps(2);
    Take();

    e.end(zone, fish);
    if (e.atOnce) {
        EXPECT_EQ(Take(), e.exits);
        Steps(3);
        EXPECT_TRUE(Take().empty());
    } else {
        EXPECT_TRUE(Take().empty());
        Steps(1);  // the destruction happens at the end of this frame
        EXPECT_EQ(Take(), e.exits);
        Steps(2);
        EXPECT_TRUE(Take().empty());
    }
    EXPECT_EQ(engine.System<PhysicsWorld3D>().contactCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, PhysicsTriggerEndingTest,
    ::testing::Values(
        Ending{"FishColliderDisabled", [](SceneObject&, SceneObject& f) { f.GetComponent<SphereCollider>()->SetEnabled(false); },
               true, {"Zone exit Fish", "Fish exit Zone"}},
        Ending{"ZoneColliderDisabled", [](SceneObject& z, SceneObject&) { z.GetComponent<BoxCollider>()->SetEnabled(false); },
               true, {"Zone exit Fish", "Fish exit Zone"}},
        Ending{"FishDeactivated", [](SceneObject&, SceneObject& f) { f.SetActive(false); }, true, {"Zone exit Fish"}},
        Ending{"ZoneDeactivated", [](SceneObject& z, SceneObject&) { z.SetActive(false); }, true, {"Fish exit Zone"}},
        Ending{"FishDestroyed", [](SceneObject&, SceneObject& f) { Destroy(f); }, false, {"Zone exit Fish"}},
        Ending{"ZoneColliderDestroyed", [](SceneObject& z, SceneObject&) { Destroy(*z.GetComponent<BoxCollider>()); },
               false, {"Zone exit Fish", "Fish exit Zone"}},
        Ending{"ZoneIsTriggerCleared", [](SceneObject& z, SceneObject&) { z.GetComponent<BoxCollider>()->isTrigger = false; },
               false, {"Zone exit Fish", "Fish exit Zone"}}),
    [](const ::testing::TestParamInfo<Ending>& i) { return std::string(i.param.name); });

TEST_F(PhysicsTriggerTest, DestroyedBetweenStepsExitsAtTheEndOfThatFrame) {
    Zone();
    SceneObject& fish = Fish({0, 0, 0});
    Steps(1);
    Take();
    Destroy(fish);
    engine.Frame(0.001f);  // too short for a physics step: the end-of-frame destruction ends the contact
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone exit Fish"}));
    EXPECT_EQ(engine.System<PhysicsWorld3D>().contactCount(), 0u);
}

// Catches what enters: switches the other collider off from inside its enter handler, as a fish
// catcher does, and destroys the object when it is tagged "Doomed".
class Catcher : public Behaviour {
public:
    void OnTriggerEnter(Collider& c) override {
        c.SetEnabled(false);
        if (c.sceneObject().CompareTag("Doomed")) Destroy(c.sceneObject());
    }
};

class Thrower : public Behaviour {
public:
    void OnTriggerEnter(Collider&) override { throw ContentError("broken handler"); }
};

TEST_F(PhysicsTriggerTest, HandlersMayEndContactsWhileTheyAreHandedOut) {
    SceneObject& zone = Zone();
    zone.AddComponent<Catcher>();
    Fish({0, 0, 0}, "A");
    Fish({0.2f, 0, 0}, "B").tag = "Doomed";
    Steps(1);
    auto about = [](const std::vector<std::string>& all, const std::string& fish) {
        std::vector<std::string> out;
        for (const std::string& e : all)
            if (e.find(fish) != std::string::npos) out.push_back(e);
        return out;
    };
    const std::vector<std::string> all = Take();
    // A hears its enter (the pair was already being handed out), then the exit its capture caused;
    // B is destroyed in the zone's handler and hears nothing.
    EXPECT_EQ(about(all, "A"), (std::vector<std::string>{"Zone enter A", "A enter Zone", "Zone exit A", "A exit Zone"}));
    EXPECT_EQ(about(all, "B"), (std::vector<std::string>{"Zone enter B", "Zone exit B"}));
    Steps(2);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(engine.System<PhysicsWorld3D>().contactCount(), 0u);
}

TEST_F(PhysicsTriggerTest, ThrowingHandlerIsLoggedAndTheOthersStillHear) {
    SceneObject& zone = Zone();
    zone.AddComponent<Thrower>();
    zone.AddComponent<TriggerLog>();
    Fish({0, 0, 0});
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone enter Fish", "Zone enter Fish", "Fish enter Zone"}));
    EXPECT_EQ(log.Count(LogLevel::Error, "broken handler"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "OnTriggerEnter"), 1);
}

TEST_F(PhysicsTriggerTest, DisabledBehavioursDoNotHearButTheirColliderStillCounts) {
    SceneObject& zone = Zone();
    zone.GetComponent<TriggerLog>()->SetEnabled(false);
    Fish({0, 0, 0});
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Fish enter Zone"}));
    zone.GetComponent<TriggerLog>()->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone stay Fish", "Fish stay Zone"}));
}

TEST_F(PhysicsTriggerTest, ReenabledColliderEntersAfresh) {
    Zone();
    SceneObject& fish = Fish({0, 0, 0});
    Steps(1);
    Take();
    fish.SetActive(false);
    fish.SetActive(true);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone exit Fish"}));
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone enter Fish", "Fish enter Zone"}));
}

// A pair whose bounds still meet after its contact ended keeps its broadphase record, and the slot it
// remembers may go to another pair meanwhile: coming back in is a new contact, not that pair's stay.
TEST_F(PhysicsTriggerTest, APairBackAfterItsSlotWentToAnotherEntersAfresh) {
    Zone();
    SceneObject& first = Fish({0.5f, 0, 0}, "First");
    SceneObject& second = Fish({5, 0, 0}, "Second");
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone enter First", "First enter Zone"}));
    first.transform.SetPosition({1.2f, 1.2f, 0});  // off the corner, its bounds over the zone's
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone exit First", "First exit Zone"}));
    second.transform.SetPosition({-0.5f, 0, 0});
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone enter Second", "Second enter Zone"}));
    first.transform.SetPosition({0.5f, 0, 0});
    Steps(1);
    std::vector<std::string> events = Take();
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"First enter Zone", "Second stay Zone", "Zone enter First",
                                                "Zone stay Second"}));
    EXPECT_EQ(engine.System<PhysicsWorld3D>().contactCount(), 2u);
}

TEST_F(PhysicsTriggerTest, ACollidersLifeBetweenStepsLeavesNoTraceAndTheNextStepSeesWhatStayed) {
    Zone();
    Steps(1);
    // Copies switched off as soon as they are made, and one destroyed, all between two steps.
    SceneObject& off = Fish({0, 0, 0}, "Off");
    off.GetComponent<SphereCollider>()->SetEnabled(false);
    SceneObject& gone = Fish({0, 0, 0}, "Gone");
    Destroy(gone);
    SceneObject& moved = Fish({0, 0, 0}, "Moved");
    moved.transform.SetPosition({5, 0, 0});  // made inside, moved out before any step
    Fish({0.5f, 0, 0}, "Stays");
    EXPECT_TRUE(Take().empty());
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone enter Stays", "Stays enter Zone"}));
    off.GetComponent<SphereCollider>()->SetEnabled(true);
    Steps(1);
    const std::vector<std::string> events = Take();
    EXPECT_NE(std::find(events.begin(), events.end(), "Zone enter Off"), events.end()) << "switched on later, it counts";
}

// A pooled copy keeps its collider's memory: in its next life it is a new collider to the world, with
// its template's shape, and none of its contacts, shape or trigger flag from the life before.
TEST_F(PhysicsTriggerTest, APooledCopysKeptColliderJoinsTheWorldAsANewOne) {
    auto tmpl = Template::Create(scene(), "Fish");
    auto& proto = tmpl->root().AddComponent<BoxCollider>();
    proto.size = {0.5f, 0.5f, 0.5f};
    tmpl->root().AddComponent<TriggerLog>();
    Zone();
    const glm::quat still(1, 0, 0, 0);
    SceneObject& first = InstantiatePooled(*tmpl, {0.5f, 0, 0}, still);
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone enter Fish", "Fish enter Zone"}));
    auto* box = first.GetComponent<BoxCollider>();
    box->size = {10, 10, 10};
    box->isTrigger = true;
    const float nan = std::nanf("");
    first.transform.SetPosition({nan, 0, 0});
    Steps(1);
    Take();
    Destroy(first);
    Steps(1);
    Take();

    SceneObject& again = InstantiatePooled(*tmpl, {nan, 0, 0}, still);
    ASSERT_EQ(again.GetComponent<BoxCollider>(), box) << "remade rather than kept";
    EXPECT_EQ(box->size.get(), glm::vec3(0.5f));
    EXPECT_FALSE(box->isTrigger.get());
    Steps(1);
    EXPECT_EQ(log.Count(LogLevel::Error, "is not a number"), 2) << "a new collider warns of its own bad pose";
    again.transform.SetPosition({3, 0, 0});  // beyond the old size's reach
    Steps(1);
    Take();  // the bad pose left it where a new collider starts
    Steps(1);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(engine.System<PhysicsWorld3D>().contactCount(), 0u);
    again.transform.SetPosition({0.5f, 0, 0});
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone enter Fish", "Fish enter Zone"}));
    EXPECT_EQ(engine.System<PhysicsWorld3D>().contactCount(), 1u);
}

// A copy whose collider was switched off before its handlers never joined the world: reused, it joins
// as a new one.
TEST_F(PhysicsTriggerTest, APooledCopysColliderThatNeverJoinedJoinsWhenReused) {
    auto tmpl = Template::Create(scene(), "Fish");
    tmpl->root().AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
    tmpl->root().AddComponent<TriggerLog>();
    Zone();
    SceneObject& off =
        InstantiatePooled(*tmpl, nullptr, [](SceneObject& o) { o.GetComponent<BoxCollider>()->SetEnabled(false); });
    auto* box = off.GetComponent<BoxCollider>();
    Steps(1);
    EXPECT_TRUE(Take().empty());
    Destroy(off);
    Steps(1);
    SceneObject& again = InstantiatePooled(*tmpl);
    ASSERT_EQ(again.GetComponent<BoxCollider>(), box) << "remade rather than kept";
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone enter Fish", "Fish enter Zone"}));
    EXPECT_EQ(engine.System<PhysicsWorld3D>().contactCount(), 1u);
}

// Each shape field of a collider that does not move reaches its contacts at the next step: a probe
// 1.5 from the zone's face (x = 1) first misses it, then reaches in through the field alone.
struct FieldChange {
    const char* name;
    void (*make)(SceneObject& probe);
    void (*change)(SceneObject& probe);
};
void PrintTo(const FieldChange& p, std::ostream* os) { *os << p.name; }

class PhysicsFieldChangeTest : public PhysicsTriggerTest, public ::testing::WithParamInterface<FieldChange> {
protected:
    // The zone and the probe beside it, a few steps on, touching nothing.
    template <class... Extra>
    SceneObject& ProbeBesideZone() {
        Zone();
        SceneObject& probe = Make("Probe");
        probe.transform.SetPosition({2.5f, 0, 0});
        GetParam().make(probe);
        probe.AddComponent<TriggerLog>();
        (probe.AddComponent<Extra>(), ...);
        Steps(3);
        EXPECT_TRUE(Take().empty());
        return probe;
    }
};

TEST_P(PhysicsFieldChangeTest, AFieldChangedOnAStillColliderCountsAtTheNextStep) {
    SceneObject& probe = ProbeBesideZone();
    GetParam().change(probe);
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone enter Probe", "Probe enter Zone"}));
}

// The same on a collider that moves every step, with a query between the write and the step: the
// move alone must not stand for the shape it was built with.
class Drift : public Behaviour {
public:
    void FixedUpdate() override {
        glm::vec3 p = transform().position();
        p.y = p.y == 0 ? 0.001f : 0;
        transform().SetPosition(p);
    }
};

TEST_P(PhysicsFieldChangeTest, AFieldChangedOnAMovingColliderCountsAtTheNextStep) {
    SceneObject& probe = ProbeBesideZone<Drift>();
    GetParam().change(probe);
    probe.transform.SetPosition({2.5f, 0.002f, 0});
    RaycastHit hit;
    Physics::Raycast({10, 5, 0}, {0, -1, 0}, hit);
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone enter Probe", "Probe enter Zone"}));
}

INSTANTIATE_TEST_SUITE_P(
    Fields, PhysicsFieldChangeTest,
    ::testing::Values(
        FieldChange{"BoxSize", [](SceneObject& p) { p.AddComponent<BoxCollider>().size = {1, 1, 1}; },
                    [](SceneObject& p) { p.GetComponent<BoxCollider>()->size = {4, 1, 1}; }},
        FieldChange{"SphereRadius", [](SceneObject& p) { p.AddComponent<SphereCollider>().radius = 0.5f; },
                    [](SceneObject& p) { p.GetComponent<SphereCollider>()->radius = 2; }},
        FieldChange{"Center", [](SceneObject& p) { p.AddComponent<SphereCollider>().radius = 0.5f; },
                    [](SceneObject& p) { p.GetComponent<SphereCollider>()->center = {-1.5f, 0, 0}; }},
        FieldChange{"CapsuleHeight",
                    [](SceneObject& p) {
                        auto& c = p.AddComponent<CapsuleCollider>();
                        c.direction = 0;
                        c.radius = 0.25f;
                        c.height = 1;
                    },
                    [](SceneObject& p) { p.GetComponent<CapsuleCollider>()->height = 4; }},
        FieldChange{"CapsuleDirection",
                    [](SceneObject& p) {
                        auto& c = p.AddComponent<CapsuleCollider>();
                        c.radius = 0.25f;
                        c.height = 4;  // upright: it misses the zone
                    },
                    [](SceneObject& p) { p.GetComponent<CapsuleCollider>()->direction = 0; }},
        // As a scene file or a script sets it: through the field's reflected type.
        FieldChange{"BoxSizeByName", [](SceneObject& p) { p.AddComponent<BoxCollider>().size = {1, 1, 1}; },
                    [](SceneObject& p) {
                        Component& box = *p.GetComponent<BoxCollider>();
                        const FieldInfo* f = box.type().FindField("size");
                        ErrorSink errors;
                        ReadContext context(errors, "Probe", nullptr);
                        f->type->read(nlohmann::json::array({4, 1, 1}), f->In(&box), context);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// A shape field takes a whole value; a member written in place would go unseen, so it does not compile.
template <class C>
concept SetsSize = requires(C& c) { c.size = glm::vec3(1); };
template <class C>
concept SetsSizeX = requires(C& c) { c.size.x = 1.0f; };
template <class C>
concept ReadsSizeX = requires(const C& c) { c.size->x; };
static_assert(SetsSize<BoxCollider> && !SetsSizeX<BoxCollider> && ReadsSizeX<BoxCollider>);

TEST_F(PhysicsTriggerTest, BadShapeValueIsLoggedOnceAndClamped) {
    Zone();
    SceneObject& fish = Fish({0, 0, 0});
    fish.GetComponent<SphereCollider>()->radius = -3;
    Steps(3);
    EXPECT_EQ(log.Count(LogLevel::Error, "/Fish:SphereCollider: radius is -3"), 1);
    // A point-sized ball inside the zone still counts.
    EXPECT_EQ(Take().front(), "Zone enter Fish");
}

// A long box that moves and turns: its shape follows each pose, and a pose that is not a number is
// logged once while the box stays where it was, until a good pose comes.
TEST_F(PhysicsTriggerTest, AMovingBoxFollowsItsTurnsAndStaysPutThroughAPoseThatIsNotANumber) {
    Zone();
    SceneObject& eel = Make("Eel");
    eel.transform.SetPosition({5, 0, 0});
    eel.AddComponent<BoxCollider>().size = {3, 0.5f, 0.5f};  // along x: 1.5 either side of its centre
    eel.AddComponent<TriggerLog>();
    Steps(1);
    EXPECT_TRUE(Take().empty());

    // Turned to point at the zone's corner from (2, 0, 2): its end reaches (0.94, 0, 0.94), inside; its
    // bounds meet the zone at any turn, so the turned shape decides.
    eel.transform.SetPosition({2, 0, 2});
    eel.transform.SetRotation(glm::angleAxis(glm::radians(-45.0f), glm::vec3(0, 1, 0)));
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone enter Eel", "Eel enter Zone"}));
    eel.transform.SetPosition({2.2f, 0, 2.2f});  // only moved: its end at (1.14, 0, 1.14), just outside
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone exit Eel", "Eel exit Zone"}));
    eel.transform.SetPosition({2, 0, 2});
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone enter Eel", "Eel enter Zone"}));

    const std::vector<std::string> stay{"Zone stay Eel", "Eel stay Zone"}, stays{stay[0], stay[1], stay[0], stay[1]};
    const char* warning = "/Eel:BoxCollider: its world pose is not a number";
    eel.transform.SetPosition({NAN, 0, 0});
    Steps(2);
    EXPECT_EQ(Take(), stays);
    EXPECT_EQ(log.Count(LogLevel::Error, warning), 1);
    eel.transform.SetPosition({2, 0, 2});
    Steps(1);
    EXPECT_EQ(Take(), stay);
    eel.transform.SetRotation(glm::quat(NAN, 0, 0, 0));
    Steps(2);
    EXPECT_EQ(Take(), stays);
    EXPECT_EQ(log.Count(LogLevel::Error, warning), 2);

    eel.transform.SetRotation(glm::quat(1, 0, 0, 0));  // along x from (2, 0, 2): clear of the zone
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone exit Eel", "Eel exit Zone"}));
}

// Gives whatever enters it a listener, from inside its own enter handler.
class Recruiter : public Behaviour {
public:
    void OnTriggerEnter(Collider& c) override {
        if (!c.sceneObject().GetComponent<TriggerLog>()) c.sceneObject().AddComponent<TriggerLog>();
    }
};

// An object that starts hearing while the contacts are handed out hears the rest of that hand-out,
// its own side of the pair included.
TEST_F(PhysicsTriggerTest, AnObjectThatStartsHearingDuringTheHandOutHearsTheRestOfIt) {
    Zone().AddComponent<Recruiter>();
    SceneObject& fish = Make("Fish");
    fish.AddComponent<SphereCollider>().radius = 0.25f;
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone enter Fish", "Fish enter Zone"}));
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"Zone stay Fish", "Fish stay Zone"}));
}

// Pairs nobody hears cost nothing and make no contact; a listener added while two volumes overlap
// hears the contact begin at the next step.
TEST_F(PhysicsTriggerTest, APairWithoutListenersIsLeftOutUntilAListenerArrives) {
    SceneObject& a = Make("A");
    auto& boxA = a.AddComponent<BoxCollider>();
    boxA.isTrigger = true;
    SceneObject& b = Make("B");
    b.transform.SetPosition({0.5f, 0, 0});
    auto& boxB = b.AddComponent<BoxCollider>();
    boxB.isTrigger = true;
    Steps(2);
    auto& world = engine.System<PhysicsWorld3D>();
    EXPECT_EQ(world.contactCount(), 0u);

    b.AddComponent<TriggerLog>();
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"B enter A"}));
    EXPECT_EQ(world.contactCount(), 1u);
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"B stay A"}));

    engine.scene().Destroy(*b.GetComponent<TriggerLog>());
    Steps(2);
    EXPECT_TRUE(Take().empty());

    // Hearing again, with nothing moved: the contact begins afresh.
    b.AddComponent<TriggerLog>();
    Steps(1);
    EXPECT_EQ(Take(), (std::vector<std::string>{"B enter A"}));
}

// Logs "label stay" for each stay, so that two listeners on one object can be told apart.
class Labelled : public Behaviour {
public:
    std::string label;
    bool recruits = false;  // once, adds a listener "C" to its object from inside its handler
    void OnTriggerStay(Collider&) override {
        g_events.push_back(label + " stay");
        if (std::exchange(recruits, false)) sceneObject().AddComponent<Labelled>().label = "C";
    }
};
class Deaf : public Behaviour {};

// A contact goes to every listener of an object in order, wherever the listeners sit among its other
// components, as components before and among them come and go.
TEST_F(PhysicsTriggerTest, EveryListenerHearsWhereverItSitsAmongTheObjectsComponents) {
    SceneObject& zone = Make("Zone");
    Component& before = zone.AddComponent<Deaf>();
    auto& box = zone.AddComponent<BoxCollider>();
    box.size = {2, 2, 2};
    box.isTrigger = true;
    auto listener = [&](const char* label) -> Labelled& {
        auto& l = zone.AddComponent<Labelled>();
        l.label = label;
        return l;
    };
    Labelled& a = listener("A");
    zone.AddComponent<Deaf>();
    Labelled& b = listener("B");
    Make("Fish").AddComponent<SphereCollider>().radius = 0.25f;
    Steps(2);  // the first step enters, which they do not hear
    EXPECT_EQ(Take(), (std::vector<std::string>{"A stay", "B stay"}));

    engine.scene().Destroy(before);  // gone at the end of the frame: the listeners move up
    Steps(2);
    EXPECT_EQ(Take(), (std::vector<std::string>{"A stay", "B stay", "A stay", "B stay"}));
    engine.scene().Destroy(a);
    Steps(2);
    EXPECT_EQ(Take(), (std::vector<std::string>{"B stay", "B stay"}));
    b.recruits = true;  // the last listener adds one, which hears the rest of that hand-out
    Steps(2);
    EXPECT_EQ(Take(), (std::vector<std::string>{"B stay", "C stay", "B stay", "C stay"}));
}

}  // namespace
}  // namespace tide
