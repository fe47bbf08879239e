/*
 * Runs the raft's economy on a simulated engine and checks how special fish move from the player's
 * back into the tank and how the tank then pays. AddFishToAquarium takes the special catch, leaves
 * ordinary fish for the sale and starts the payout schedule. Later CollectMoney turns the worth of
 * the fish in fishesInAquarium into coins on the tank's generator, and main->money grows when they
 * land. The tests share that list, so several of them fill or clear it by hand. Timing matters
 * throughout: checks sit just before and just after the moment something is due.
 */
#include <gtest/gtest.h>

#include "economy/AquariumFishSwimming.h"
#include "economy/economy_fixture.h"
#include "platform/reflect/SceneLibrary.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "support/EngineFixture.h"

namespace raft::test {
namespace {

class AquariumTest : public tide::test::EngineTest {
protected:
    // The rig must stay above the reference below it, because members are initialised in
    // declaration order and coins is read out of the finished rig.
    EconomyRig rig{scene()};
    CoinsManager& coins = *rig.coins;

    void SetUp() override { Frames(1); }

    // A fish already in the tank, worth `price` there.
    tide::SceneObject& TankFish(int price, bool withItem = true) {
        // The object is named after the list's size before it is added, so the first is TankFish0.
        // The fish goes straight into fishesInAquarium without AddFishToAquarium, so no payout
        // schedule starts and no bubble is needed. With withItem false it has no ItemObject to
        // take a price from.
        tide::SceneObject& f = scene().CreateObject("TankFish" + std::to_string(coins.fishesInAquarium.size()), rig.tank);
        if (withItem) f.AddComponent<ItemObject>().price = price;
        coins.fishesInAquarium.emplace_back(f);
        return f;
    }
    // Triggers the payout by name instead of waiting for its schedule, then reads the generator's
    // amount two frames later. The read has to be this early because amount returns to 0 once the
    // coins have been released.
    int CoinsPaidOut() {
        coins.CallLater("CollectMoney", 0);
        Frames(2);
        return rig.tankCoins->amount;
    }
};

TEST_F(AquariumTest, ASpecialBubbleBecomesOneEnlargedFishInTheTankAndItsKindLeavesTheInventory) {
    const auto gold = rig.Kind("gold", 50, true), tuna = rig.Kind("tuna");
    rig.onboarding->lvlOfUnlock = 3;
    rig.Carry({tuna, gold, gold, gold});
    rig.main->currentCaughtFish = 4;
    // The reference is taken before the visit because the bubble leaves the stack's list during
    // it. Once the object is destroyed the reference tests false, which the last check relies on.
    const tide::Ref<tide::SceneObject> bubble = rig.stack->allBubblesOnPlayer[1];

    coins.AddFishToAquarium();
    ASSERT_EQ(coins.fishesInAquarium.size(), 1u);
    tide::SceneObject& fish = *coins.fishesInAquarium[0];
    EXPECT_EQ(fish.name, "gold");
    EXPECT_EQ(fish.transform.parent(), &rig.tank->transform);
    EXPECT_NEAR(fish.transform.lossyScale().x, 2, 1e-5f) << "twice the template's scale";
    EXPECT_FALSE(fish.activeSelf()) << "hidden until the bubble lands";
    EXPECT_NE(fish.GetComponent<AquariumFishSwimming>(), nullptr);
    EXPECT_EQ(coins.moneyAmounts, std::vector<int>{1});
    EXPECT_EQ(rig.onboarding->lvlOfUnlock, 4) << "a release at stage 3 grows the raft";
    ASSERT_EQ(rig.inventory->currentInventory.size(), 1u);
    EXPECT_EQ(rig.inventory->currentInventory[0].asset, tuna);
    ASSERT_EQ(rig.stack->allBubblesOnPlayer.size(), 1u) << "the ordinary bubble stays";

    // The two runs bracket the landing: at 0.9 s the fish is still hidden, at 1.1 s it is shown.
    // The counters have already dropped by the first check.
    driver.RunSeconds(0.9f);
    EXPECT_FALSE(fish.activeSelf());
    EXPECT_EQ(rig.main->currentCaughtFish, 1) << "the counter drops by the three fish";
    EXPECT_EQ(rig.stack->onPlayerFishCount, 1) << "the one fish still on the back";
    driver.RunSeconds(0.2f);
    EXPECT_TRUE(fish.activeSelf()) << "shown about a second after the visit";
    EXPECT_FALSE(bubble);
}

TEST_F(AquariumTest, ThePayoutRoundsToWholeCoinsHalvesToEvenAndComesTenSecondsAfterTheLatestVisit) {
    coins.aquariumFishPriceMultiplier = 1;
    // At multiplier 1 a coin stands for 10 of worth, so 5, 15 and 25 give 0.5, 1.5 and 2.5 coins.
    // Halves go to the even neighbour: 0, 2 and 2. The last case has no fish at all.
    const std::pair<int, int> cases[] = {{5, 0}, {15, 2}, {25, 2}, {0, 0}};
    for (const auto& [value, expected] : cases) {
        // The list is cleared along with the objects, so the next case counts its own fish alone.
        for (const auto& f : coins.fishesInAquarium) tide::Destroy(*f);
        coins.fishesInAquarium.clear();
        rig.tankCoins->amount = 0;
        if (value) TankFish(value);
        EXPECT_EQ(CoinsPaidOut(), expected) << value;
        // Gives the coins time to land before the next case sets amount to 0. Their money also has
        // to be in before paid is read as the baseline further down.
        driver.RunSeconds(2);
    }
    // Four fish worth 1, doubled: 0.8 coins, rounded to one coin.
    coins.aquariumFishPriceMultiplier = 2;
    for (const auto& f : coins.fishesInAquarium) tide::Destroy(*f);
    coins.fishesInAquarium.clear();
    // Rounding applies to the total, not to each fish: one fish worth 1 gives 0.2 coins, which
    // would round to 0 four times over.
    for (int i = 0; i < 4; ++i) TankFish(1);

    // A visit with only ordinary fish moves nothing but restarts the schedule; an empty inventory does not.
    const int paid = rig.main->money;  // the coins of the table above
    coins.AddFishToAquarium();
    driver.RunSeconds(30);
    EXPECT_EQ(rig.main->money, paid) << "no visit that found fish yet, no payout";
    rig.Carry({rig.Kind("tuna")});
    coins.AddFishToAquarium();
    driver.RunSeconds(9.8f);
    EXPECT_EQ(rig.main->money, paid);
    driver.RunSeconds(1);
    EXPECT_EQ(rig.main->money, paid + 10) << "first payout 10 s after the visit";
    // This ends 24.8 s after the visit with the first coin still the only one paid. The next 1.5 s
    // reach 26.3 s, so the second payout lands between those two times.
    driver.RunSeconds(14);
    EXPECT_EQ(rig.main->money, paid + 10);
    driver.RunSeconds(1.5f);
    EXPECT_EQ(rig.main->money, paid + 20) << "then every collectMoneyIn seconds";
}

TEST_F(AquariumTest, APayoutWhileTheCatchIsOnTheBackLeavesItForTheStall) {
    const auto tuna = rig.Kind("tuna", 25), gold = rig.Kind("gold", 50, true);
    rig.Carry({gold, tuna});
    // At the default multiplier a price of 5 is enough for one coin, while the table above gets 0
    // from it at multiplier 1.
    TankFish(5);
    EXPECT_EQ(CoinsPaidOut(), 1) << "the tank's coin is on its way";
    // Only the tuna's 25 counts towards the sale, since gold is special. The tank's payout must
    // not reset this sum, or the sale below would have nothing to sell.
    EXPECT_EQ(rig.stack->fishPriceSum, 25);

    // 25 gives two whole coins of 10. Together with the tank's one coin that makes 30, and the
    // special gold stays in the inventory.
    coins.AddSellCoins(rig.stack->fishPriceSum);
    driver.RunSeconds(2);
    EXPECT_EQ(rig.main->money, 10 + 20) << "the tank's coin and the sale's two";
    ASSERT_EQ(rig.inventory->currentInventory.size(), 1u) << "the tuna is sold";
    EXPECT_EQ(rig.inventory->currentInventory[0].asset, gold);
}

// Each run its own engine: one economy manager at a time.
TEST(AquariumSaveTest, TheTanksFishAreSavedOldestFirstAndComeBackPayingAfterARestart) {
    {
        tide::Engine engine;
        tide::HeadlessDriver driver{engine, 60};
        EconomyRig rig{engine.scene()};
        rig.coins->maxFishInAquarium = 2;
        driver.RunFrames(1);
        // Three visits to a tank for two push out a, which is why the saved list starts at b. Each
        // visit gets 1.5 s, longer than the second or so a fish needs to appear.
        for (const char* id : {"a", "b", "c"}) {
            rig.Carry({rig.Kind(id, 10, true)});
            rig.coins->AddFishToAquarium();
            driver.RunSeconds(1.5f);
        }
        SaveManager::SavedEntityData data;
        rig.coins->SaveState(data);
        EXPECT_EQ(data.GetValue("tank", ""), R"(["b","c"])") << "the trimmed tank, oldest first";
    }

    struct Case {
        const char* what;
        const char* saved;
        std::vector<std::string> names;
    };
    // The expected names follow the tank's list, not the order of age. Two fish fit and keep their
    // saved order, b then c. With a, b and c the third takes a's place at the front, giving c then
    // b. Text that is not a list leaves the tank empty.
    const Case cases[] = {
        {"two kinds and one this scene lacks", R"(["b","c","gone"])", {"b", "c"}},
        {"more than the tank holds", R"(["a","b","c"])", {"c", "b"}},
        {"not a list", "{oops", {}},
    };
    for (const Case& c : cases) {
        tide::Engine engine;
        tide::HeadlessDriver again{engine, 60};
        EconomyRig next{engine.scene()};
        next.coins->maxFishInAquarium = 2;
        next.coins->aquariumFishPriceMultiplier = 10;  // a coin a fish
        tide::SceneLibrary::Assets kinds;
        // Saved ids are looked up among the scene's assets, so a, b and c are registered here. The
        // id gone is left out on purpose and must be skipped without losing the others.
        for (const char* id : {"a", "b", "c"}) kinds[id] = next.Kind(id, 10, true).shared();
        tide::LibraryOf(engine.scene()).Replace({}, std::move(kinds));
        SaveManager::SavedEntityData stored;
        stored.SetValue("tank", c.saved);
        // The state is loaded before the first frame, as the start of a restarted game, and no
        // visit follows. Any payout below therefore comes from the loaded fish alone.
        next.coins->LoadSavedState(stored);
        again.RunFrames(1);

        std::vector<std::string> names;
        for (const auto& f : next.coins->fishesInAquarium) {
            names.push_back(f->name);
            EXPECT_TRUE(f->activeSelf()) << c.what;
            EXPECT_EQ(f->transform.parent(), &next.tank->transform) << c.what;
            EXPECT_NE(f->GetComponent<AquariumFishSwimming>(), nullptr) << c.what;
        }
        EXPECT_EQ(names, c.names) << c.what;
        // Long enough for the payout at 10 s to land and too short for a second one, so the money
        // shows exactly one payout.
        again.RunSeconds(12.5f);
        EXPECT_EQ(next.main->money, 10 * static_cast<int>(c.names.size()))
            << c.what << ": the tank pays 10 seconds after the start, as after a visit";
    }
}

TEST_F(AquariumTest, TheTankKeepsItsNewestFishAndAFishWithoutItsItemIsReportedOnce) {
    coins.maxFishInAquarium = 2;
    std::vector<tide::Ref<tide::SceneObject>> released;
    for (const char* id : {"a", "b", "c"}) {
        rig.Carry({rig.Kind(id, 10, true)});
        coins.AddFishToAquarium();
        driver.RunSeconds(1.5f);
        // A new fish can stand at either end of the list: b joins behind a, but c arrives at the
        // front of a full tank. Comparing the name with the id picks the one just released.
        released.push_back(coins.fishesInAquarium.front()->name == id ? coins.fishesInAquarium.front()
                                                                      : coins.fishesInAquarium.back());
    }
    ASSERT_EQ(coins.fishesInAquarium.size(), 2u);
    EXPECT_EQ(coins.fishesInAquarium[0]->name, "c") << "newest first";
    EXPECT_EQ(coins.fishesInAquarium[1]->name, "b");
    Frames(1);
    EXPECT_FALSE(released[0]) << "the oldest is gone";

    TankFish(0, false);
    TankFish(0, false);
    // Two fish without an item and two payouts make four chances to log the error, yet it must
    // appear once.
    CoinsPaidOut();
    CoinsPaidOut();
    EXPECT_EQ(log.Count(tide::LogLevel::Error, "has no ItemObject"), 1);
}

TEST_F(AquariumTest, ATankFishWandersOnlyWhileSeenAndStopsPickingOnceUnseen) {
    tide::SceneObject& fish = scene().CreateObject("Fish", rig.tank);
    tide::SceneObject& body = scene().CreateObject("Body", &fish);
    // The renderer sits on a child, so the fish has to find it below itself to know whether it is
    // seen.
    body.AddComponent<tide::SkinnedMeshRenderer>().localBounds = {{0, 0, 0}, {1, 1, 1}};
    auto& swim = fish.AddComponent<AquariumFishSwimming>();
    Frames(1);
    swim.targetPosition = {1, 0, 0};
    driver.RunSeconds(1);
    EXPECT_TRUE(swim.isVisible);
    EXPECT_NEAR(fish.transform.localPosition().x, 0.5f, 0.02f) << "half a unit a second";
    EXPECT_TRUE(swim.startedInvoke);

    rig.camera->sceneObject().SetActive(false);  // nobody looks
    const glm::vec3 held = fish.transform.localPosition();
    driver.RunSeconds(4);  // the first Randomizer runs at 3 s, unseen
    EXPECT_FALSE(swim.isVisible);
    EXPECT_EQ(fish.transform.localPosition(), held);
    // Read after the unseen stretch, so the comparison covers the 15 s in which the fish is
    // visible again. Half a unit is left to swim, which takes about one second.
    const glm::vec3 last = swim.targetPosition;
    rig.camera->sceneObject().SetActive(true);
    driver.RunSeconds(15);
    EXPECT_EQ(swim.targetPosition, last) << "no new targets for the rest of the run";
    EXPECT_LT(glm::distance(fish.transform.localPosition(), last), 1e-4f) << "it finishes its last move";
}

}  // namespace
}  // namespace raft::test
