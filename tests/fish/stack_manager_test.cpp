/*
 * Checks the two displays of the catch, the tail of bubbles in the water and the pile on the
 * player's back, together with the sale that empties the pile. Catches go into the inventory of a
 * StackRig, the stack manager turns each kind into one bubble, and the tests read back the
 * bubbles, counters and worth. The tail follows each catch by itself, while the pile changes only
 * when AddFishOnPlayerBubblesNew or a walk over it runs. Frames matter throughout: tails need one
 * before they can carry anything, and sales are spaced out in game time.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "fish/OnBoardFish.h"
#include "fish/stack_fixture.h"
#include "fx/JumpToTarget.h"
#include "support/EngineFixture.h"

namespace raft::test {
namespace {

// Tests of the tail in the water. The rig is built with the fixture and no frame has run yet, so a
// test decides whether its first catch comes before or after the tails are captured.
class StackManagerTest : public tide::test::EngineTest {
protected:
    // Declared before the two references because members are initialised in declaration order and
    // both read from it.
    StackRig rig{scene()};
    InventorySystem& inventory = *rig.inventory;
    StackManager& stack = *rig.stack;

    // The bubble hanging on chain transform `bone` of tails[tail], or null.
    tide::SceneObject* BubbleOn(int tail, int bone) {
        // The at() calls throw on a bad index, so a wrong tail or bone fails the test instead of
        // reading outside the chain.
        const auto& bones = stack.tailBones.at(static_cast<std::size_t>(tail)).bones;
        for (const tide::Transform* c : bones.at(static_cast<std::size_t>(bone))->transform.children())
            if (c->sceneObject().IsAlive() && c->sceneObject().name == "Bubble") return &c->sceneObject();
        return nullptr;
    }
    static const ItemObject* FirstItem(const tide::SceneObject& bubble) {
        return bubble.GetComponentInChildren<ItemObject>(true);
    }
    int LiveBubblesUnderTails() {
        int n = 0;
        // Each match adds the bool as 1. Every tail is searched, hidden ones too, so bubbles left
        // behind on a tail no longer shown are counted as well.
        for (const auto& t : stack.tails)
            t->sceneObject().VisitTree([&](tide::SceneObject& o) { n += o.IsAlive() && o.name == "Bubble"; });
        return n;
    }
};

TEST_F(StackManagerTest, NoTailShowsUntilEveryTailHasItsBonesThenEachCatchRebuildsTheTail) {
    const auto tuna = rig.Kind("tuna"), cod = rig.Kind("cod", 10, true), eel = rig.Kind("eel");
    inventory.Add(tuna);  // before the tails have generated their meshes
    EXPECT_FALSE(stack.tailsSet);
    EXPECT_EQ(rig.ShownTails(), std::vector<int>({0, 1, 2, 3})) << "the tails start shown, to generate";
    Frames(1);
    ASSERT_TRUE(stack.tailsSet);
    ASSERT_EQ(stack.tailBones.size(), 4u);
    // Tail k carries k bubbles from bone 3 onward, so it needs k + 3 bones: 4 for the first tail,
    // 7 for the last.
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(stack.tailBones[static_cast<std::size_t>(k - 1)].bones.size(), static_cast<std::size_t>(k + 3));
    EXPECT_TRUE(rig.ShownTails().empty()) << "captured tails are hidden";
    EXPECT_EQ(LiveBubblesUnderTails(), 0) << "the early catch showed nothing";

    // The early tuna is still in the inventory although it showed nothing, so the next tuna makes
    // two of a kind. Three kinds select tails[2].
    inventory.Add(cod);
    inventory.Add(tuna);
    inventory.Add(eel);  // three kinds: tuna x2, cod, eel
    EXPECT_EQ(stack.stackSizeInWater, 3);
    EXPECT_EQ(rig.ShownTails(), std::vector<int>{2});
    // Bubbles follow the order in which kinds were first caught, not the last catch: tuna stays
    // first even though cod came between its two fish.
    const std::vector<std::pair<const InventoryItemAsset*, std::vector<std::string>>> expected = {
        {tuna.get(), {"PlayerFish", "PlayerFish"}}, {cod.get(), {"PlayerSpecialFish"}}, {eel.get(), {"PlayerFish"}}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        tide::SceneObject* b = BubbleOn(2, i + 3);
        ASSERT_NE(b, nullptr) << "bubble i hangs on chain transform i + 3";
        EXPECT_EQ(b->transform.localPosition(), glm::vec3(0));
        EXPECT_EQ(FirstItem(*b)->itemAsset.get(), expected[static_cast<std::size_t>(i)].first);
        EXPECT_EQ(StackRig::FishIn(*b), expected[static_cast<std::size_t>(i)].second);
        EXPECT_EQ(stack.allBubbles.at(static_cast<std::size_t>(i)).get(), b);
        for (const tide::Transform* f : b->transform.children()) {
            EXPECT_FALSE(f->sceneObject().GetComponent<tide::BoxCollider>()->enabled()) << "a copy catches nothing";
            EXPECT_LE(glm::length(f->localPosition()), stack.bubbleRadius + 1e-5f);
        }
    }
    Frames(1);
    EXPECT_EQ(LiveBubblesUnderTails(), 3) << "the bubbles of earlier refreshes are gone";

    stack.DeactivateTail();
    Frames(1);
    EXPECT_EQ(LiveBubblesUnderTails(), 0);
    EXPECT_TRUE(rig.ShownTails().empty());
    EXPECT_TRUE(stack.allBubbles.empty());
}

TEST_F(StackManagerTest, MoreKindsThanTailsOrAChainTooShortLeavesTheTailOnShow) {
    Frames(1);
    std::vector<tide::AssetRef<InventoryItemAsset>> kinds;
    for (int i = 0; i < 5; ++i) kinds.push_back(rig.Kind("kind" + std::to_string(i)));
    // Four kinds use the longest tail, tails[3]. The fifth raises stackSizeInWater to 5, but there
    // is no tails[4], so the four bubbles already on show must survive.
    for (int i = 0; i < 4; ++i) inventory.Add(kinds[static_cast<std::size_t>(i)]);
    ASSERT_EQ(rig.ShownTails(), std::vector<int>{3});
    inventory.Add(kinds[4]);
    EXPECT_EQ(stack.stackSizeInWater, 5);
    EXPECT_EQ(rig.ShownTails(), std::vector<int>{3});
    Frames(1);
    EXPECT_EQ(LiveBubblesUnderTails(), 4);

    // A chain that cannot carry its bubbles: told, and nothing lost.
    stack.tailBones[3].bones.resize(6);
    // Back to four kinds, which fit the number of tails again, so only the chain's length can stop
    // the refresh: the bubbles need bones 3 to 6, and six bones end at index 5. The log is cleared
    // next so that the message must come from the explicit RefreshTail.
    inventory.Remove(kinds[4]);
    log.Clear();
    stack.RefreshTail();
    EXPECT_TRUE(log.Contains("tails[3] cannot carry 4 bubbles: its chain has 6 bones and needs 7")) << ::testing::PrintToString(log.Lines(tide::LogLevel::Error));
    Frames(1);
    EXPECT_EQ(LiveBubblesUnderTails(), 4);
}

TEST_F(StackManagerTest, TheOnboardingFishsCopiesStayInTheirBubblesInTheTailAndOnTheBack) {
    // The spawned onboarding fish starts where the first dive sees it; its display copies must not.
    auto model = tide::Template::Create(scene(), "starterModel");
    model->root().tag = "OnBoardFish";
    auto& show = model->root().AddComponent<OnBoardFish>();
    show.placeInView = true;
    show.showAt = {40, -30, 0};
    const auto starter = rig.Kind("starter", 10, false, "OnBoardFish");
    // Replaces the plain model from Kind before the catch, so both displays copy the one whose
    // OnBoardFish component asks to be placed at showAt.
    starter->prefab = tide::TemplateRef(model);
    Frames(1);
    inventory.Add(starter);
    stack.AddFishOnPlayerBubblesNew();
    Frames(2);  // past the copies' first frame
    // A single kind uses tails[0], and its only bubble hangs on bone 3.
    tide::SceneObject* inTail = BubbleOn(0, 3);
    ASSERT_NE(inTail, nullptr);
    ASSERT_EQ(stack.allBubblesOnPlayer.size(), 1u);
    for (const tide::SceneObject* b : std::vector<const tide::SceneObject*>{inTail, stack.allBubblesOnPlayer[0].get()}) {
        SCOPED_TRACE(b->name);
        ASSERT_EQ(StackRig::FishIn(*b).size(), 1u);
        const tide::Transform& fish = *b->transform.children().front();
        EXPECT_LE(glm::length(fish.localPosition()), stack.bubbleRadius + 1e-5f) << "it rides in its bubble";
    }
}

class PileTest : public tide::test::EngineTest {
protected:
    // A bubble scale of 0.8 instead of the default 1 tells stacking by bubble height apart from
    // stacking by index: the third bubble belongs at 1.6, not 2.
    StackRig rig{scene(), 4, 0.8f};
    InventorySystem& inventory = *rig.inventory;
    StackManager& stack = *rig.stack;
};

TEST_F(PileTest, ThePileStacksByBubbleHeightAndCountsOnlyOrdinaryFishInItsWorth) {
    const auto tuna = rig.Kind("tuna", 7), pearl = rig.Kind("pearl", 100, true), cod = rig.Kind("cod", 3);
    for (const auto& k : {tuna, pearl, cod, tuna, pearl}) inventory.Add(k);
    // The second pass catches sums that are added up instead of started afresh: the worth would
    // read 34 instead of 17 and the count 10 instead of 5. The two pearls count as fish but add
    // nothing to the worth.
    for (int dive = 0; dive < 2; ++dive) {  // two returns without a sale in between
        stack.AddFishOnPlayerBubblesNew();
        Frames(1);
        EXPECT_EQ(stack.fishPriceSum, 2 * 7 + 3);
        EXPECT_EQ(stack.onPlayerFishCount, 5);
        ASSERT_EQ(stack.allBubblesOnPlayer.size(), 3u);
        EXPECT_EQ(rig.fishParent->transform.childCount(), 3) << "the old pile is gone";
    }
    const float heights[] = {0, 0.8f, 1.6f};
    const std::vector<std::string> names[] = {
        {"PlayerFish", "PlayerFish"}, {"PlayerSpecialFish", "PlayerSpecialFish"}, {"PlayerFish"}};
    for (std::size_t i = 0; i < 3; ++i) {
        const tide::SceneObject& b = *stack.allBubblesOnPlayer[i];
        EXPECT_EQ(b.transform.parent(), &rig.fishParent->transform);
        EXPECT_NEAR(b.transform.localPosition().y, heights[i], 1e-5f);
        EXPECT_EQ(StackRig::FishIn(b), names[i]);
    }
    // The scale is measured in the world, so the bubble's own 0.8 has to be cancelled: the fish
    // needs a local scale of 0.5 / 0.8 = 0.625.
    const tide::Transform& fish = stack.allBubblesOnPlayer[2]->transform.GetChild(0);
    EXPECT_NEAR(fish.lossyScale().x, 0.5f, 1e-4f) << "a carried fish is half its model's size";

    // A kind without a model: its bubble stays empty, and the rest of the pile is still built.
    inventory.ClearInventory();
    // The kind without a model goes in first, so the cod bubble after it proves that the build
    // carried on.
    const auto bare = rig.Kind("bare");
    bare->prefab.Reset();
    inventory.Add(bare);
    inventory.Add(cod);
    stack.AddFishOnPlayerBubblesNew();
    ASSERT_EQ(stack.allBubblesOnPlayer.size(), 2u);
    EXPECT_TRUE(StackRig::FishIn(*stack.allBubblesOnPlayer[0]).empty());
    EXPECT_EQ(StackRig::FishIn(*stack.allBubblesOnPlayer[1]).size(), 1u);
    EXPECT_TRUE(log.Contains("has no prefab"));

    inventory.ClearInventory();
    stack.AddFishOnPlayerBubblesNew();
    EXPECT_TRUE(stack.allBubblesOnPlayer.empty());
    EXPECT_EQ(stack.fishPriceSum, 0);
    EXPECT_EQ(stack.onPlayerFishCount, 0);
}

TEST_F(PileTest, ASaleTakesTheOrdinaryBubblesFromTheTopOneEveryTenthOfASecond) {
    const auto a = rig.Kind("a"), pearl = rig.Kind("pearl", 100, true), b = rig.Kind("b"), c = rig.Kind("c");
    // Four bubbles from five fish: a at index 0, pearl at 1, b at 2 and both c at 3.
    for (const auto& k : {a, pearl, b, c, c}) inventory.Add(k);
    Frames(1);
    stack.AddFishOnPlayerBubblesNew();
    // A copy, because the manager's list shrinks during the sale. The indices here stay put, and a
    // reference turns false once its bubble is destroyed, which the lambda below checks before
    // using it.
    const std::vector<tide::Ref<tide::SceneObject>> pile = stack.allBubblesOnPlayer;
    rig.main->currentCaughtFish = 5;

    stack.DeletePlayerFish();
    auto jumping = [&](std::size_t i) { return pile[i] && pile[i]->GetComponent<JumpToTarget>() != nullptr; };
    EXPECT_TRUE(jumping(3)) << "the top bubble leaves at once";
    EXPECT_FALSE(jumping(2));
    EXPECT_EQ(pile[3]->transform.parent(), nullptr);
    EXPECT_EQ(pile[3]->GetComponent<JumpToTarget>()->target.get(), rig.sellPoint);
    Frames(5);  // 60 frames a second: 0.1 s is six frames
    EXPECT_FALSE(jumping(2));
    Frames(1);
    EXPECT_TRUE(jumping(2));
    Frames(5);
    EXPECT_FALSE(jumping(0));
    Frames(1);
    EXPECT_TRUE(jumping(0)) << "the special bubble is passed over without a wait";
    EXPECT_FALSE(jumping(1));
    EXPECT_EQ(rig.main->currentCaughtFish, 5) << "the counter falls once the last removal has had its wait";
    // The sale's third wait: c left at frame 0, b at 6 and a at 12, so the sale finishes at frame
    // 18.
    Frames(6);

    ASSERT_EQ(stack.allBubblesOnPlayer.size(), 1u);
    EXPECT_EQ(stack.allBubblesOnPlayer[0], pile[1]);
    EXPECT_NEAR(pile[1]->transform.localPosition().y, 0, 1e-5f) << "the pile closes up";
    ASSERT_EQ(inventory.currentInventory.size(), 1u);
    EXPECT_EQ(inventory.currentInventory[0].asset, pearl);
    EXPECT_EQ(rig.main->currentCaughtFish, 1);
    EXPECT_EQ(rig.main->fishText->text, "1/10");
    // Four ordinary fish at the default price of 10; the pearl's 100 was never part of it.
    EXPECT_EQ(stack.fishPriceSum, 40) << "the worth stays for the coins";
    driver.RunSeconds(1.2f);
    EXPECT_FALSE(pile[3]) << "a sold bubble is gone once it lands";
    EXPECT_EQ(rig.onboarding->lvlOfUnlock, 0);
}

TEST_F(PileTest, SellingTheOnboardingFishAdvancesTheRaftOnceAndAnEmptyPileSellsNothing) {
    // Set without any fish on the player, so a sale that ran anyway would show up as a changed
    // counter.
    rig.main->currentCaughtFish = 4;
    stack.DeletePlayerFish();
    driver.RunSeconds(0.3f);
    EXPECT_EQ(rig.main->currentCaughtFish, 4) << "nothing on the player: no sale runs";

    const auto guide = rig.Kind("guide", 10, false, "OnBoardFish");
    inventory.Add(guide);
    // Two onboarding fish share one bubble, yet the raft must advance by a single stage.
    inventory.Add(guide);
    inventory.Add(rig.Kind("tuna"));
    stack.AddFishOnPlayerBubblesNew();
    stack.DeletePlayerFish();
    driver.RunSeconds(0.5f);
    EXPECT_EQ(rig.onboarding->lvlOfUnlock, 1);
    EXPECT_TRUE(inventory.currentInventory.empty());
    // Taking the three sold fish from 4 would leave 1; the expected 0 agrees with the emptied
    // inventory instead.
    EXPECT_EQ(rig.main->currentCaughtFish, 0);
}

TEST_F(PileTest, OverlappingWalksAndARebuildKeepEveryIndexInsideThePileAndHandleEachBubbleOnce) {
    const auto a = rig.Kind("a"), p = rig.Kind("p", 10, true), b = rig.Kind("b"), q = rig.Kind("q", 10, true),
               c = rig.Kind("c");
    for (const auto& k : {a, p, b, q, c}) inventory.Add(k);
    Frames(1);
    stack.AddFishOnPlayerBubblesNew();
    const std::vector<tide::Ref<tide::SceneObject>> pile = stack.allBubblesOnPlayer;

    std::vector<std::size_t> visits(pile.size(), 0);
    auto indexOf = [&](const tide::SceneObject& o) {
        for (std::size_t i = 0; i < pile.size(); ++i)
            if (pile[i].get() == &o) return i;
        return pile.size();
    };
    // Two walks that take the specials, as two quick visits of the aquarium would, over a sale.
    int done = 0;
    // Builds a walk whose take callback returns true for a bubble it has removed and false for one
    // to pass over. The item can be null, as in a bubble without fish. The callbacks hold
    // references to this test's locals, so the walks have to end before the test does.
    auto specials = [&] {
        StackManager::PileWalk w;
        w.take = [&](tide::SceneObject& bubble, ItemObject* item, std::size_t index) {
            EXPECT_LT(index, stack.allBubblesOnPlayer.size());
            if (!item || !item->isSpecial) return false;
            ++visits[indexOf(bubble)];
            bubble.transform.SetParent(nullptr, true);
            tide::Destroy(bubble);
            return true;
        };
        w.done = [&] { ++done; };
        return w;
    };
    stack.DeletePlayerFish();  // c leaves at once
    stack.WalkPile(specials());
    Frames(3);
    // Starts while the sale and the first walk may still be waiting between bubbles, so all three
    // share one shrinking pile. The 40 frames after it leave time for each to finish.
    stack.WalkPile(specials());
    Frames(40);

    EXPECT_EQ(done, 2);
    EXPECT_EQ(visits[1], 1u);
    EXPECT_EQ(visits[3], 1u);
    for (std::size_t i : {0u, 2u, 4u}) EXPECT_EQ(visits[i], 0u);
    EXPECT_TRUE(stack.allBubblesOnPlayer.empty());
    // The special walks destroy bubbles without touching the inventory, so p and q are still
    // listed there.
    EXPECT_EQ(inventory.currentInventory.size(), 2u) << "the sale took the three ordinary kinds";

    // A rebuild to a shorter pile while a sale waits: the sale goes on over the new pile, in range.
    inventory.ClearInventory();
    for (const auto& k : {a, b, c}) inventory.Add(k);
    stack.AddFishOnPlayerBubblesNew();
    // Takes c at once and then waits, with b at index 1 next in line. The rebuild a frame later
    // leaves only index 0, so the waiting sale must adjust its position before it goes on to sell
    // a.
    stack.DeletePlayerFish();
    Frames(1);
    inventory.ClearInventory();
    inventory.Add(a);
    stack.AddFishOnPlayerBubblesNew();
    Frames(30);
    EXPECT_TRUE(stack.allBubblesOnPlayer.empty());
    EXPECT_EQ(log.Count(tide::LogLevel::Error), 0);
}

TEST(StackManagerStageTest, AtStageOneThePlayerStartsCarryingTheOnboardingFish) {
    // The engine is declared first and so destroyed last, after the driver and the rig that refer
    // to it.
    tide::Engine engine;
    tide::HeadlessDriver driver{engine, 60};
    StackRig rig{engine.scene()};
    // Must be set before the first frame, since that frame is the one expected to put the fish on
    // the player's back.
    rig.onboarding->lvlOfUnlock = 1;  // as the save left it
    driver.RunFrames(1);
    StackManager& stack = *rig.stack;
    ASSERT_EQ(stack.allBubblesOnPlayer.size(), 1u);
    const tide::SceneObject& bubble = *stack.allBubblesOnPlayer[0];
    EXPECT_EQ(bubble.transform.parent(), &rig.fishParent->transform);
    EXPECT_EQ(bubble.transform.localPosition(), glm::vec3(0));
    EXPECT_EQ(StackRig::FishIn(bubble), std::vector<std::string>{"PlayerFish"});
    ASSERT_EQ(rig.inventory->currentInventory.size(), 1u);
    EXPECT_EQ(rig.inventory->currentInventory[0].asset, rig.guide);
    EXPECT_EQ(rig.inventory->currentInventory[0].items, 1);
    EXPECT_EQ(stack.onPlayerFishCount, 1);
    // The guide kind has a price of 10, so a worth of 0 shows that this starting pile is not
    // priced like ordinary fish.
    EXPECT_EQ(stack.fishPriceSum, 0) << "the onboarding fish adds nothing to the worth of the pile";
}

}  // namespace
}  // namespace raft::test
