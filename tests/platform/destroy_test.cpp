/*
 * Checks what destruction does to objects, components and the references to them, and also covers
 * reparenting and lookup in the scene. Destroy marks its target at once, so references test false
 * straight away, while the object itself is freed during a later frame pass; the tests therefore
 * look at the state both before and after running frames. Holder, LateChild and DeadRefMessage
 * provoke uses of dead references, whose error text must name what was destroyed.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

class Holder : public Behaviour {
public:
    Ref<SceneObject> target;
    // The first counts entries into Update and the second the runs that got past the dereference,
    // so their difference is the number of calls that threw.
    int updates = 0, survived = 0;
    void Update() override {
        ++updates;
        static_cast<void>(target->name);  // throws when the target is gone
        ++survived;
    }
};

class Plain : public Component {};

// Hangs a new child under its dying object, as a careless OnDestroy might.
class LateChild : public Component {
public:
    // Static because the component that sets it is itself freed before the test reads it. The test
    // resets it afterwards so that no reference carries over into later tests.
    static inline Ref<SceneObject> made;
    void OnDestroy() override { made = scene().CreateObject("Late", &sceneObject()); }
};

// What dereferencing a dead Ref says.
template <class T>
std::string DeadRefMessage(const Ref<T>& r) {
    try {
        (void)*r;
    } catch (const NullRefError& e) {
        return e.what();
    }
    return "(no error)";
}

using DestroyTest = test::EngineTest;

TEST_F(DestroyTest, RefsTestFalseFromTheCallWhileMemoryLastsToTheEndOfTheFrame) {
    SceneObject& o = Make("Crate");
    SceneObject& child = Make("Lid", &o);
    auto& plain = child.AddComponent<Plain>();
    Ref<SceneObject> ro(o), rc(child);
    Ref<Plain> rp(plain);
    Destroy(o);
    EXPECT_FALSE(ro);
    EXPECT_FALSE(rc) << "children go with their parent";
    EXPECT_FALSE(rp);
    EXPECT_EQ(child.GetComponent<Plain>(), nullptr) << "lookups skip what is marked";
    // Both objects still count here although their references already test false; the count drops
    // to 0 once the frame has run.
    EXPECT_EQ(scene().objectCount(), 2u);
    Frames(1);
    EXPECT_EQ(scene().objectCount(), 0u);
    EXPECT_FALSE(ro);
}

TEST_F(DestroyTest, DelayedDestructionWaitsItsTime) {
    SceneObject& o = Make("Bubble");
    Ref<SceneObject> r(o);
    Destroy(o, 1.0f);
    // The two runs end at 0.95 s and 1.05 s, on either side of the 1 s delay.
    driver.RunSeconds(0.95f);
    EXPECT_TRUE(r);
    driver.RunSeconds(0.1f);
    EXPECT_FALSE(r);
}

TEST_F(DestroyTest, DestroyingOnlyAComponentKeepsTheObject) {
    SceneObject& o = Make("Manager");
    auto& a = o.AddComponent<Plain>();
    auto& b = o.AddComponent<Plain>();
    // Two components of one type show that the instance passed in is removed, not whatever a
    // lookup by type would find first.
    Destroy(a);
    Frames(1);
    ASSERT_EQ(o.components().size(), 1u);
    EXPECT_EQ(o.GetComponent<Plain>(), &b);
}

TEST_F(DestroyTest, UsingADeadRefLogsOneErrorNamingItAndSkipsTheHandler) {
    SceneObject& target = Make("Fish");
    auto& h = Make("Catcher").AddComponent<Holder>();
    h.target = target;
    Frames(1);
    EXPECT_EQ(h.survived, 1);
    Destroy(target);
    // One good frame and two failing ones give 3 updates, 1 survived and 2 errors: a throw ends
    // that call but does not stop Update from being called in the next frame.
    Frames(2);
    EXPECT_EQ(h.updates, 3);
    EXPECT_EQ(h.survived, 1);
    const auto errors = log.Lines(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u) << "one per failing call";
    EXPECT_NE(errors[0].find("'/Fish'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("/Catcher:Holder.Update"), std::string::npos) << errors[0];
}

TEST_F(DestroyTest, ADeadRefNamesThePathItsTargetHadWhenDestroyed) {
    SceneObject& raft = Make("Raft");
    SceneObject& deck = Make("Deck", &raft);
    SceneObject& crate = Make("Crate", &deck);
    SceneObject& lid = Make("Lid", &crate);
    crate.AddComponent<LateChild>();
    Ref<SceneObject> rCrate(crate), rLid(lid);
    Ref<Plain> rOnLid(lid.AddComponent<Plain>());
    Ref<Plain> rOnDeck(deck.AddComponent<Plain>());
    Frames(1);
    Destroy(crate);
    // Takes the component off Deck but leaves Deck alive, so Deck can be renamed below while the
    // dead reference must go on saying '/Raft/Deck:Plain'.
    Destroy(*rOnDeck);
    // Renamed after the call: the names stay those of the moment of destruction.
    crate.name = "Renamed";
    deck.name = "Hold";
    // LateChild's OnDestroy runs in this frame, after both renames, so the child it makes gets the
    // path '/Raft/Hold/Renamed/Late', unlike the objects marked earlier.
    Frames(1);
    for (int i = 0; i < 8; ++i) Make("Reuse" + std::to_string(i));  // slots of the freed objects
    const Ref<SceneObject> rLate = LateChild::made;
    LateChild::made = {};
    // Tells a reference whose target died from one that was never set; it also proves that
    // OnDestroy ran and made the child.
    ASSERT_TRUE(rLate.WasSet());
    const std::pair<std::string, std::string> cases[] = {
        {DeadRefMessage(rCrate), "'/Raft/Deck/Crate'"},
        {DeadRefMessage(rLid), "'/Raft/Deck/Crate/Lid'"},
        {DeadRefMessage(rOnLid), "'/Raft/Deck/Crate/Lid:Plain'"},
        {DeadRefMessage(rOnDeck), "'/Raft/Deck:Plain'"},
        {DeadRefMessage(rLate), "'/Raft/Hold/Renamed/Late'"},
    };
    for (const auto& [message, name] : cases) {
        EXPECT_NE(message.find("the destroyed object " + name + " was used through a reference"), std::string::npos)
            << message;
    }
    EXPECT_EQ(DeadRefMessage(Ref<SceneObject>()), "a reference that was never set was used");
}

// Round after round, a tree torn down, its slots taken by small objects that die one at a time in a
// shuffled order, some living on into the next round: a scene's teardown (a tree too big to keep) and a
// bubble of fish (one that fits). The names kept for dead references stay bounded instead of every
// record keeping the biggest tree it ever held.
TEST_F(DestroyTest, DeadNamesOfTornDownTreesDoNotPileUp) {
    for (const int parts : {200, 40}) {
        unsigned seed = 7;
        // A small generator with a fixed seed, so the order is the same on every run. Unsigned
        // overflow wraps by definition, the division drops the low 16 bits, which vary least in
        // such a generator, and the remainder gives 0 to n - 1.
        auto next = [&seed](unsigned n) { return (seed = seed * 1103515245u + 12345u) / 65536u % n; };
        std::vector<SceneObject*> survivors;
        std::size_t early = 0;
        for (int round = 0; round < 40; ++round) {
            SceneObject& root = Make("Root");
            for (int i = 0; i < parts; ++i) Make("a-long-name-for-a-part-of-the-tree-" + std::to_string(i), &root);
            Destroy(root);
            Frames(1);
            // Survivors were never passed to Destroy, so these plain pointers are still valid;
            // they join this round's 200 coins and may die now.
            std::vector<SceneObject*> small = survivors;
            survivors.clear();
            for (int i = 0; i < 200; ++i) small.push_back(&Make("Coin"));
            // Fisher-Yates shuffle: the last unsettled place swaps with an index from 0 to i - 1,
            // so next is never called with 0.
            for (std::size_t i = small.size(); i > 1; --i) std::swap(small[i - 1], small[next(static_cast<unsigned>(i))]);
            for (SceneObject* o : small) {
                if (next(10) == 0) survivors.push_back(o);
                else Destroy(*o);
            }
            Frames(1);
            // Rounds count from 0, so this is the fifth. It serves as the baseline, taken once the
            // tree's slots have been reused a few times.
            if (round == 4) early = handles::DeadNameBytes();
        }
        for (SceneObject* o : survivors) Destroy(*o);
        Frames(1);
        // Compared with the baseline rather than a fixed size: 35 further rounds may not double
        // the bytes kept, whereas names piling up round by round would.
        EXPECT_LT(handles::DeadNameBytes(), early * 2)
            << parts << " parts; after round 5: " << early << ", after 40: " << handles::DeadNameBytes();
    }
}

TEST_F(DestroyTest, ReparentingKeepsWorldPoseOrLocalValues) {
    SceneObject& a = Make("A");
    a.transform.SetPosition({10, 0, 0});
    a.transform.SetLocalScale({2, 2, 2});
    SceneObject& b = Make("B");
    b.transform.SetPosition({12, 0, 0});
    // Keeping the world pose turns x = 12 into a local (12 - 10) / 2 = 1, since the parent stands
    // at 10 with scale 2.
    b.transform.SetParent(&a.transform, true);
    EXPECT_NEAR(b.transform.position().x, 12, 1e-5);
    EXPECT_NEAR(b.transform.localPosition().x, 1, 1e-5);
    // Keeping the local values instead, the local x of 1 becomes the world x once there is no
    // parent.
    b.transform.SetParent(nullptr, false);
    EXPECT_NEAR(b.transform.position().x, 1, 1e-5);
    a.transform.SetParent(&a.transform);  // refused, logged
    EXPECT_EQ(log.Count(LogLevel::Error, "cannot parent"), 1);
    EXPECT_EQ(scene().roots().size(), 2u);
}

TEST_F(DestroyTest, FindByPathAndByName) {
    SceneObject& raft = Make("Raft");
    SceneObject& player = Make("Player", &raft);
    // Inactive on purpose: Find returns it by default and skips it when the second argument is
    // false.
    Make("Stack", &player).SetActive(false);
    EXPECT_EQ(scene().Find("/Raft/Player"), &player);
    EXPECT_EQ(player.path(), "/Raft/Player");
    EXPECT_NE(scene().Find("Stack"), nullptr);
    EXPECT_EQ(scene().Find("Stack", false), nullptr);
    EXPECT_EQ(scene().Find("/Raft/Nobody"), nullptr);
    EXPECT_EQ(player.transform.GetSiblingIndex(), 0);
    EXPECT_THROW(raft.transform.GetChild(3), ContentError);
}

}  // namespace
}  // namespace tide
