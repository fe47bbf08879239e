/*
 * Checks three trigger components that announce contacts by comparing the entering object's name
 * with a configured one. A solid box is dropped into a shared trigger volume, one physics step
 * runs, and the static events fill `heard` in the order they were raised; TriggerGameState also
 * keeps an `underwater` flag. Tests that expect announcements call Listen() before Enter(), and
 * TearDown unhooks the handlers because the events outlive the fixture. The last test sets the
 * names through scene file text instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/TriggerGameState.h"
#include "core/TriggerOnRaft.h"
#include "core/TriggerUnderwater.h"
#include "platform/physics/BoxCollider.h"
#include "platform/reflect/SceneFile.h"
#include "support/EngineFixture.h"

namespace raft::test {
namespace {

// One volume carrying all three announcers, and solid boxes that are dropped into it by name.
class ZoneTriggersTest : public tide::test::EngineTest {
protected:
    tide::HeadlessDriver steps{engine, 50};  // one physics step per frame

    void SetUp() override {
        tide::SceneObject& zone = Make("Detector");
        auto& box = zone.AddComponent<tide::BoxCollider>();
        box.size = {2, 2, 2};
        box.isTrigger = true;
        // The expected lists put the entries of TriggerUnderwater and TriggerOnRaft before those
        // of TriggerGameState, matching the order in which they are added here.
        underwater = &zone.AddComponent<TriggerUnderwater>();
        underwater->waterColliderName = "Sea";
        onRaft = &zone.AddComponent<TriggerOnRaft>();
        onRaft->raftColliderName = "RaftDeck";
        gameState = &zone.AddComponent<TriggerGameState>();
        gameState->waterColliderName = "Sea";
        gameState->raftCollidername = "RaftDeck";
    }
    void TearDown() override {
        // The handlers capture this fixture, so leaving them on the static events would let a
        // later test call into a destroyed object. A test that never called Listen() passes
        // default connections here.
        TriggerUnderwater::Underwater.Remove(heardWater);
        TriggerOnRaft::OnRaft.Remove(heardRaft);
        TriggerGameState::OnCollisionDetected.Remove(heardState);
    }
    void Listen() {
        heardWater = TriggerUnderwater::Underwater.Add([this] { heard.push_back("water"); });
        heardRaft = TriggerOnRaft::OnRaft.Add([this] { heard.push_back("raft"); });
        heardState = TriggerGameState::OnCollisionDetected.Add(
            [this](bool under) { heard.push_back(under ? "state:true" : "state:false"); });
    }
    // A solid box over the detector, entering it at the next step.
    tide::SceneObject& Enter(const std::string& name) {
        tide::SceneObject& o = Make(name);
        o.AddComponent<tide::BoxCollider>().size = {1, 1, 1};
        steps.RunFrames(1);
        return o;
    }

    TriggerUnderwater* underwater = nullptr;
    TriggerOnRaft* onRaft = nullptr;
    TriggerGameState* gameState = nullptr;
    std::vector<std::string> heard;
    tide::Connection heardWater, heardRaft, heardState;
};

TEST_F(ZoneTriggersTest, EachAnnouncesOnlyTheExactNameItWatches) {
    Listen();
    struct Case {
        const char* name;
        std::vector<std::string> heard;
        bool underwaterAfter;
    };
    // Rows run in order on one fixture and the flag carries over: Sea sets it to true, the three
    // near misses leave it true, RaftDeck clears it, and Rock leaves it false.
    const Case cases[] = {
        {"Sea", {"water", "state:true"}, true},
        {"sea", {}, true},  // case matters; the flag keeps its value
        {"Sea (1)", {}, true},
        {"", {}, true},
        {"RaftDeck", {"raft", "state:false"}, false},
        {"Rock", {}, false},
    };
    for (const Case& c : cases) {
        heard.clear();
        tide::SceneObject& o = Enter(c.name);
        EXPECT_EQ(heard, c.heard) << "entering: '" << c.name << "'";
        EXPECT_EQ(gameState->underwater, c.underwaterAfter) << "after: '" << c.name << "'";
        // The object is removed and a step is run, so it is out of the volume before the next row
        // enters.
        tide::Destroy(o);
        steps.RunFrames(1);
    }
}

TEST_F(ZoneTriggersTest, EveryEntryCountsAndStayingOrLeavingIsSilent) {
    Listen();
    tide::SceneObject& sea = Enter("Sea");
    steps.RunFrames(5);  // staying
    EXPECT_EQ(heard, (std::vector<std::string>{"water", "state:true"}));
    tide::SceneObject& second = Enter("Sea");  // a second water collider while the first is inside
    // Each Sea entry adds two items, water and state:true: 2 after the first, 4 after the second,
    // and 6 once the first comes back.
    EXPECT_EQ(heard.size(), 4u);
    sea.SetActive(false);  // leaving
    second.SetActive(false);
    steps.RunFrames(2);
    EXPECT_EQ(heard.size(), 4u);
    sea.SetActive(true);  // back in: announced again
    steps.RunFrames(1);
    EXPECT_EQ(heard.size(), 6u);
}

TEST_F(ZoneTriggersTest, OneNameForWaterAndRaftRaisesTrueThenFalse) {
    Listen();
    // Both names now match the same contact. TriggerGameState handles water first and raft second
    // without stopping at the first match, so the flag ends false.
    gameState->raftCollidername = "Sea";
    Enter("Sea");
    EXPECT_EQ(heard, (std::vector<std::string>{"water", "state:true", "state:false"}));
    EXPECT_FALSE(gameState->underwater);
}

TEST_F(ZoneTriggersTest, WithoutListenersContactsAreSilent) {
    // The events are static, so these also confirm that earlier tests removed their handlers.
    ASSERT_TRUE(TriggerUnderwater::Underwater.Empty());
    ASSERT_TRUE(TriggerOnRaft::OnRaft.Empty());
    ASSERT_TRUE(TriggerGameState::OnCollisionDetected.Empty());
    Enter("Sea");
    Enter("RaftDeck");
    EXPECT_FALSE(gameState->underwater) << "the flag still follows the contacts";
    EXPECT_TRUE(log.Lines(tide::LogLevel::Error).empty());
    EXPECT_TRUE(log.Lines(tide::LogLevel::Warning).empty());
}

TEST(ZoneTriggersFileTest, NamesAreSetFromTheSceneFile) {
    tide::Engine engine;
    // The two raft keys differ in case, as the fields do: raftColliderName for TriggerOnRaft but
    // raftCollidername for TriggerGameState.
    const tide::SceneLoadResult r = tide::SceneFile::LoadText(
        R"({"objects": [{"name": "Player", "components": [
            {"type": "BoxCollider", "isTrigger": true},
            {"type": "TriggerUnderwater", "waterColliderName": "Sea"},
            {"type": "TriggerOnRaft", "raftColliderName": "RaftDeck"},
            {"type": "TriggerGameState", "waterColliderName": "Sea", "raftCollidername": "RaftDeck"}]}]})",
        engine.scene(), "zones.json");
    ASSERT_TRUE(r.ok()) << r.Report();
    tide::SceneObject* p = engine.scene().Find("/Player");
    EXPECT_EQ(p->GetComponent<TriggerUnderwater>()->waterColliderName, "Sea");
    EXPECT_EQ(p->GetComponent<TriggerOnRaft>()->raftColliderName, "RaftDeck");
    EXPECT_EQ(p->GetComponent<TriggerGameState>()->raftCollidername, "RaftDeck");
}

}  // namespace
}  // namespace raft::test
