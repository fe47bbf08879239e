/*
 * Tests two ways of giving a component class one shared instance. SharedInstance is a static slot
 * that components claim from Awake: the first claim stays, and a later component is removed by the
 * next frame while its object remains. FishingSingleton is asked through Instance(), which adopts
 * a component found in the scene or creates one, and answers null once its instance has been
 * destroyed. Both keep static state that outlives a single test, so the tests reset the singleton
 * and the counter before using them.
 */
#include <gtest/gtest.h>

#include "core/FishingSingleton.h"
#include "core/SharedInstance.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace raft {
namespace {

using tide::LogLevel;

// A manager of the guard-and-return kind.
class Pile : public tide::Behaviour {
public:
    static inline SharedInstance<Pile> Instance;
    int awakeWork = 0;
    void Awake() override {
        // Register returns false for a duplicate, so the work below is skipped for it and
        // awakeWork counts just for the component that holds the slot.
        if (!Instance.Register(*this)) return;
        ++awakeWork;
    }
};

// A manager whose follow-on work runs duplicate or not.
class Ledger : public tide::Behaviour {
public:
    static inline SharedInstance<Ledger> Instance;
    static inline int listenersRegistered = 0;
    void Awake() override {
        // The result is ignored, so the count below also rises for a component that lost the
        // claim.
        Instance.Register(*this);
        ++listenersRegistered;
    }
};

class Marker : public tide::Component {};

using SharedInstanceTest = tide::test::EngineTest;

TEST_F(SharedInstanceTest, DuplicateDestroysOnlyItsOwnComponent) {
    tide::SceneObject* second = nullptr;
    {
        // Both objects are built within one batch, First before Second, and the checks below
        // expect creation order to decide the winner.
        tide::Scene::Batch batch(scene());
        Make("First").AddComponent<Pile>();
        second = &Make("Second");
        second->AddComponent<Marker>();
        second->AddComponent<Pile>();
    }
    ASSERT_TRUE(Pile::Instance);
    EXPECT_EQ(Pile::Instance->sceneObject().name, "First") << "the first creation handler wins";
    EXPECT_EQ(Pile::Instance->awakeWork, 1);
    Frames(1);
    EXPECT_EQ(second->GetComponent<Pile>(), nullptr);
    EXPECT_NE(second->GetComponent<Marker>(), nullptr) << "the object and its other components stay";
    EXPECT_TRUE(second->IsAlive());
}

TEST_F(SharedInstanceTest, FollowOnWorkRunsForTheDuplicateToo) {
    // The counter is static and keeps its value between tests, so it starts from zero here.
    Ledger::listenersRegistered = 0;
    Make("A").AddComponent<Ledger>();
    Make("B").AddComponent<Ledger>();
    EXPECT_EQ(Ledger::listenersRegistered, 2);
    // The duplicate is gone after one frame, but its Awake has already counted: two increments,
    // one Ledger left.
    Frames(1);
    EXPECT_EQ(scene().FindAll<Ledger>().size(), 1u);
}

TEST_F(SharedInstanceTest, ADestroyedManagerLeavesAnInstanceThatTestsFalse) {
    auto& p = Make("Pile").AddComponent<Pile>();
    ASSERT_TRUE(Pile::Instance);
    Destroy(p.sceneObject());
    // The slot is not reset by hand: the instance tests false once the object is destroyed, which
    // leaves it free for the next Register.
    EXPECT_FALSE(Pile::Instance);
    // A fresh one may register once the old one is gone.
    Make("Pile2").AddComponent<Pile>();
    EXPECT_EQ(Pile::Instance->sceneObject().name, "Pile2");
}

class Gadget : public FishingSingleton<Gadget> {};

class FishingSingletonTest : public tide::test::EngineTest {
protected:
    // A destroyed Gadget leaves Instance() answering null, so without this reset the result would
    // depend on which test ran before.
    void SetUp() override { Gadget::ResetForTests(); }
    // The compiler spells the anonymous namespace ("{anonymous}" or "(anonymous namespace)").
    const std::string gadget = tide::TypeOf<Gadget>().fullName;
};

TEST_F(FishingSingletonTest, CreatesOneObjectThatSurvivesASceneLoad) {
    Gadget* g = Gadget::Instance();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(gadget.starts_with("raft::") && gadget.ends_with("::Gadget")) << gadget;
    EXPECT_EQ(g->sceneObject().name, "(singleton) " + gadget);
    EXPECT_EQ(log.Count(LogLevel::Info, "[Singleton] An instance of " + gadget + " is needed in the scene, so '"), 1);
    engine.LoadScene([](tide::Scene& s) { s.CreateObject("Level"); });
    EXPECT_EQ(Gadget::Instance(), g);
    EXPECT_NE(scene().Find("Level"), nullptr);
    const auto lines = log.entries().size();
    EXPECT_EQ(Gadget::Instance(), g);
    EXPECT_EQ(log.entries().size(), lines) << "no further log line once the instance exists";
}

TEST_F(FishingSingletonTest, AdoptsTheOneInTheScene) {
    auto& g = Make("Tools").AddComponent<Gadget>();
    EXPECT_EQ(Gadget::Instance(), &g);
    EXPECT_EQ(log.Count(LogLevel::Info, "[Singleton] Using instance already created: Tools"), 1);
}

TEST_F(FishingSingletonTest, TwoInTheSceneIsAnErrorAndTheFirstIsReturned) {
    auto& first = Make("One").AddComponent<Gadget>();
    Make("Two").AddComponent<Gadget>();
    EXPECT_EQ(Gadget::Instance(), &first);
    EXPECT_EQ(log.Count(LogLevel::Error, "[Singleton] Something went really wrong  - there should never be more than "
                                         "1 singleton! Reopening the scene might fix it."),
              1);
    EXPECT_EQ(scene().objectCount(), 2u) << "nothing is created";
}

TEST_F(FishingSingletonTest, AfterDestructionAnswersNullEvenWithAFreshOne) {
    auto& g = Make("Tools").AddComponent<Gadget>();
    Gadget::Instance();
    Destroy(g);
    Frames(1);
    Make("Again").AddComponent<Gadget>();
    EXPECT_EQ(Gadget::Instance(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning, "[Singleton] Instance '" + gadget + "' already destroyed on "
                                           "application quit. Won't create again - returning null."),
              1);
}

}  // namespace
}  // namespace raft
