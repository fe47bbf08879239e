/*
 * Drives FishCatcher with real trigger contacts and checks everything a catch touches: the hold's
 * count and label, the inventory, the spawner's counters for the current layer, and the fish
 * itself as it shrinks and is destroyed. SetUp builds the managers and the catch volume; a test
 * then drops a fish into the volume and runs one step to have it caught. Some tests call
 * OnTriggerEnter directly to repeat a touch at a chosen moment. The hold's count and the inventory
 * are separate records, so tests that write one directly do not change the other.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/GameStateManager.h"
#include "fish/FishCatcher.h"
#include "fish/FishManager.h"
#include "fish/progress_fixture.h"
#include "fx/MoveToTarget.h"
#include "inventory/InventorySystem.h"
#include "inventory/ItemObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Label.h"
#include "support/EngineFixture.h"

namespace raft {
namespace {

using Kind = tide::AssetRef<InventoryItemAsset>;

Kind MakeKind(const std::string& name) {
    // Each call makes a separate asset, so two fish share a kind only when they are given the same
    // reference.
    auto a = std::make_shared<InventoryItemAsset>();
    a->id = name;
    a->named = name;
    return Kind(a);
}

// The submarine's catch volume at the origin, the hold (capacity 3), the inventory, a spawner stocking
// nothing with layer 1 current, and the game state (switched off: only its onboarding record matters).
class FishCatcherTest : public tide::test::EngineTest {
protected:
    // A frame lasts 0.02 s, so RunSeconds(0.2f) is ten steps.
    tide::HeadlessDriver steps{engine, 50};  // one physics step per frame
    MainManager* hold = nullptr;
    FishManager* spawner = nullptr;
    GameStateManager* gameState = nullptr;
    FishCatcher* catcher = nullptr;
    tide::SceneObject* sub = nullptr;
    Kind tuna = MakeKind("Tuna");

    void SetUp() override {
        {
            // Holds back the creation handlers until the block closes, so they see the lists and
            // references filled in below.
            tide::Scene::Batch batch(scene());
            hold = &test::MakeMainManager(scene());
            test::MakeOnboardingManager(scene(), 1);
            Make("Inventory").AddComponent<InventorySystem>();
            spawner = &Make("Spawner").AddComponent<FishManager>();
            // Two layers, so every per-layer list below needs two entries.
            spawner->fishLayers.resize(2);
            spawner->commonfishSpawnRate = {100, 100};
            spawner->specialfishSpawnRate = {100, 100};
            // With a maximum of 0 and 4 fish already counted, the common routine has no room to
            // add one and disturb the counts.
            spawner->commonfishSpawnMax = {0, 0};
            spawner->commonfishCurrently = {4, 4};
            spawner->specialfishCurrently = {1, 1};
            tide::SceneObject& state = Make("GameState");
            gameState = &state.AddComponent<GameStateManager>();
            gameState->SetEnabled(false);
            sub = &Make("Submarine");
            sub->transform.SetPosition({0, 0, 0});
            tide::SceneObject& volume = Make("CatchVolume", sub);
            auto& box = volume.AddComponent<tide::BoxCollider>();
            // Reaches from -1 to 1 on each axis around the submarine, so a fish placed at x = 0.5
            // overlaps it.
            box.size = {2, 2, 2};
            box.isTrigger = true;
            catcher = &volume.AddComponent<FishCatcher>();
        }
        Steps(1);
        spawner->currentLayer = 1;  // the first frame stocked layer 0; layer 1 is where the catch happens
        hold->fishCapacity = 3;
    }
    void Steps(int n) { steps.RunFrames(n); }
    // A free fish of `kind` touching the volume, caught (or not) at the next physics step.
    tide::SceneObject& Fish(const Kind& kind, bool special = false, const std::string& tag = "Untagged") {
        tide::SceneObject& f = Make("Fish");
        f.tag = tag;
        f.transform.SetPosition({0.5f, 0, 0});
        f.AddComponent<tide::BoxCollider>();
        auto& item = f.AddComponent<ItemObject>();
        item.itemAsset = kind;
        item.isSpecial = special;
        return f;
    }
    std::string FishText() const { return hold->fishText->text; }
    int Held() const { return InventorySystem::Instance->GetTotalFishes(); }
};

TEST_F(FishCatcherTest, ACatchCountsTheFishAddsItsKindAndPullsItInWhileItShrinks) {
    tide::SceneObject& fish = Fish(tuna);
    // Turns false when the object is destroyed; the plain reference must not be used after that.
    tide::Ref<tide::SceneObject> alive(&fish);
    Steps(1);
    EXPECT_TRUE(fish.GetComponent<ItemObject>()->wasCaught);
    EXPECT_EQ(hold->currentCaughtFish, 1);
    EXPECT_EQ(FishText(), "1/3");
    ASSERT_EQ(InventorySystem::Instance->currentInventory.size(), 1u);
    // Compares the pointer: the inventory must hold the very asset of the fish, not a copy of it.
    EXPECT_EQ(InventorySystem::Instance->currentInventory[0].asset.get(), tuna.get());
    EXPECT_EQ(spawner->commonfishCurrently, (std::vector<int>{4, 3})) << "the current layer's count";
    EXPECT_EQ(spawner->specialfishCurrently, (std::vector<int>{1, 1}));
    EXPECT_FALSE(fish.GetComponent<tide::BoxCollider>()->enabled());
    EXPECT_EQ(fish.transform.parent(), &catcher->transform());
    EXPECT_NE(fish.GetComponent<MoveToTarget>(), nullptr);
    steps.RunSeconds(0.2f);
    EXPECT_TRUE(alive);
    EXPECT_LT(fish.transform.localScale().x, 0.5f);
    // The fish started 0.5 from the centre, so any smaller distance means it has moved inward.
    EXPECT_LT(glm::length(fish.transform.localPosition()), 0.5f) << "drawn toward the catcher";
    steps.RunSeconds(0.1f);
    EXPECT_FALSE(alive) << "gone once shrunk, after destroyIn (0.25 s)";
    EXPECT_EQ(hold->currentCaughtFish, 1);
}

TEST_F(FishCatcherTest, EachCatchPlaysTheAbsorbEffectAfreshAndTheCatchAndTheFullTouchAreAnnounced) {
    tide::SceneObject& vfx = Make("Absorb", &catcher->sceneObject());
    vfx.SetActive(false);
    catcher->absorbVfx = tide::Ref<tide::SceneObject>(&vfx);
    // The second catch comes about 0.3 s after the first. At about 0.6 s the first effect's 0.5 s
    // are over, so only a restarted timer keeps it on; by about 0.9 s the second has run out too.
    catcher->absorbingTime = 0.5f;
    std::vector<std::string> heard;
    tide::Connection caught = FishCatcher::OnCaught.Add([&](tide::SceneObject& f) { heard.push_back(f.name); });
    tide::Connection full = FishCatcher::OnFull.Add([&] { heard.push_back("full"); });
    Fish(tuna);
    Steps(1);
    EXPECT_TRUE(vfx.activeSelf());
    steps.RunSeconds(0.3f);
    Fish(tuna);  // a second catch while the first effect plays keeps it on for its own time
    Steps(1);
    steps.RunSeconds(0.3f);
    EXPECT_TRUE(vfx.activeSelf());
    steps.RunSeconds(0.3f);
    EXPECT_FALSE(vfx.activeSelf());
    // Two fish are already held, so the next touch finds the hold full and is announced as "full",
    // not as a catch.
    hold->fishCapacity = 2;
    Fish(tuna);
    Steps(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"Fish", "Fish", "full"}));
    // The events are static and outlive the test, while the handlers refer to local variables;
    // left connected, they would write to a dead vector in later tests.
    FishCatcher::OnCaught.Remove(caught);
    FishCatcher::OnFull.Remove(full);
}

TEST_F(FishCatcherTest, AFullHoldLeavesTheFishFreeAndFlashesTheIndicatorEvenForACaughtFish) {
    // Set directly, without adding to the inventory, which is why Held() is 0 below and 1 after
    // the later catch.
    hold->currentCaughtFish = 3;
    tide::SceneObject& free = Fish(tuna);
    Steps(1);
    auto* item = free.GetComponent<ItemObject>();
    EXPECT_FALSE(item->wasCaught);
    EXPECT_TRUE(free.GetComponent<tide::BoxCollider>()->enabled());
    EXPECT_EQ(hold->currentCaughtFish, 3);
    EXPECT_EQ(Held(), 0);
    EXPECT_EQ(spawner->commonfishCurrently, (std::vector<int>{4, 4}));
    EXPECT_TRUE(hold->MaxUI->activeSelf());

    hold->MaxUI->SetActive(false);
    item->wasCaught = true;  // caught already, touched again with the hold full
    catcher->OnTriggerEnter(*free.GetComponent<tide::BoxCollider>());
    // The indicator comes on for a fish already marked as caught, so the full hold has to be
    // tested before that mark.
    EXPECT_TRUE(hold->MaxUI->activeSelf());

    // Room again: the free fish can be caught later.
    hold->currentCaughtFish = 2;
    item->wasCaught = false;
    catcher->OnTriggerEnter(*free.GetComponent<tide::BoxCollider>());
    EXPECT_EQ(hold->currentCaughtFish, 3);
    EXPECT_EQ(Held(), 1);
}

TEST_F(FishCatcherTest, AFishTouchingTwiceDuringItsShrinkIsCountedOnce) {
    tide::SceneObject& fish = Fish(tuna);
    Steps(1);
    // Called by hand because the first catch switched the collider off. The wasCaught mark must
    // stop the second touch before any of the three counters moves.
    catcher->OnTriggerEnter(*fish.GetComponent<tide::BoxCollider>());
    EXPECT_EQ(hold->currentCaughtFish, 1);
    EXPECT_EQ(Held(), 1);
    EXPECT_EQ(spawner->commonfishCurrently[1], 3);
}

TEST_F(FishCatcherTest, ASpecialFishIsLoggedLowersTheSpecialCountAndMarksItsKindForGood) {
    Kind golden = MakeKind("Golden");
    tide::Ref<tide::SceneObject> special(&Fish(golden, true));
    Steps(1);
    EXPECT_TRUE(log.Contains("Special Fish: Golden"));
    // Only layer 1 changes, from 1 to 0, because it is the current layer.
    EXPECT_EQ(spawner->specialfishCurrently, (std::vector<int>{1, 0}));
    EXPECT_EQ(spawner->commonfishCurrently, (std::vector<int>{4, 4}));
    steps.RunSeconds(1);
    EXPECT_FALSE(special);
    EXPECT_TRUE(golden->isSpecial) << "the shared asset stays special after the fish is gone";

    // An ordinary fish of the same kind: counted as common, but its kind is special now.
    Fish(golden, false);
    Steps(1);
    // The counter is chosen by the flag on the fish's own ItemObject, not by the mark on the
    // shared asset: common drops from 4 to 3 although the kind is special.
    EXPECT_EQ(spawner->commonfishCurrently[1], 3);
    EXPECT_TRUE(golden->isSpecial);
    EXPECT_FALSE(tuna->isSpecial);
}

TEST_F(FishCatcherTest, TheOnboardingFishRecordsItsCatchWhenItsObjectGoes) {
    tide::Ref<tide::SceneObject> fish(&Fish(tuna, false, "OnBoardFish"));
    Steps(1);
    EXPECT_TRUE(fish->GetComponent<ItemObject>()->wasCaught);
    steps.RunSeconds(0.2f);
    // The fish is caught but still shrinking. The record is written when the object goes, so
    // anything waiting for it sees it about a quarter of a second after the catch.
    EXPECT_FALSE(gameState->onBoardFishCaught);
    steps.RunSeconds(0.1f);
    EXPECT_FALSE(fish);
    EXPECT_TRUE(gameState->onBoardFishCaught);
}

TEST_F(FishCatcherTest, WithoutAttachingTheFishShrinksInPlace) {
    catcher->attachToThis = false;
    tide::SceneObject& fish = Fish(tuna);
    Steps(1);
    steps.RunSeconds(0.2f);
    EXPECT_EQ(fish.transform.parent(), nullptr);
    // Exact equality holds because nothing moves the fish: it gets neither a parent nor a
    // MoveToTarget, only a smaller scale.
    EXPECT_EQ(fish.transform.position(), glm::vec3(0.5f, 0, 0));
    EXPECT_EQ(fish.GetComponent<MoveToTarget>(), nullptr);
    EXPECT_LT(fish.transform.localScale().x, 0.5f);
}

TEST_F(FishCatcherTest, ObjectsWithoutAnItemAreIgnored) {
    tide::SceneObject& rock = Make("Rock");
    rock.transform.SetPosition({0.5f, 0, 0});
    rock.AddComponent<tide::BoxCollider>();
    // The hold is full, so a rock mistaken for a fish would light the indicator.
    hold->currentCaughtFish = 3;
    Steps(2);
    EXPECT_FALSE(hold->MaxUI->activeSelf()) << "not even the full indicator";
    EXPECT_TRUE(rock.GetComponent<tide::BoxCollider>()->enabled());
}

}  // namespace
}  // namespace raft
