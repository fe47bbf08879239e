/*
 * Checks the way from a sale to money on the counter. AddSellCoins turns a price sum into whole
 * coins and requests them from a generator, which releases them one at a time; each flies to the
 * counter on screen and pays 10 when it lands. Money therefore lags behind the request, and the
 * tests run the engine for a while before reading it. Picking up a pile of coins differs, as it
 * pays at once and the flight is only for show. The remaining tests cover the stations that start
 * these actions and a divider that cannot be used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "economy/TriggerSell.h"
#include "economy/economy_fixture.h"
#include "fx/MoveToTargetEasing.h"
#include "platform/physics/BoxCollider.h"
#include "support/EngineFixture.h"

namespace raft::test {
namespace {

class CoinsTest : public tide::test::EngineTest {
protected:
    // Must come before the two references, which are initialised from it in declaration order.
    EconomyRig rig{scene()};
    CoinsManager& coins = *rig.coins;
    MainManager& main = *rig.main;

    void SetUp() override { Frames(1); }

    std::vector<MoveToUI*> Flying() { return scene().FindAll<MoveToUI>(false); }
};

TEST(CoinsSaleTest, ASalePaysWholeCoinsAsTheyLandAndLessThanOneCoinSellsNothing) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, bool>> fish;  // price, special
        int coins, paid;
    };
    // A coin needs a full 10 of ordinary fish and the rest is dropped: 10 + 15 gives 25, so two
    // coins and 20 money. Special fish add nothing to the sum, so 10 with a special 40 is still
    // one coin.
    const Case cases[] = {
        {"25 in two kinds", {{10, false}, {15, false}}, 2, 20},
        {"9", {{9, false}}, 0, 0},
        {"only special fish", {{50, true}}, 0, 0},
        {"exactly one coin", {{10, false}, {40, true}}, 1, 10},
    };
    for (const Case& c : cases) {
        tide::Engine engine;
        tide::HeadlessDriver driver{engine, 60};
        EconomyRig rig{engine.scene()};
        driver.RunFrames(1);
        int n = 0;
        // The running number gives each fish a kind of its own, so fish in one case never merge
        // into one inventory entry.
        for (const auto& [price, special] : c.fish) rig.inventory->Add(rig.Kind("k" + std::to_string(n++), price, special));
        rig.stack->AddFishOnPlayerBubblesNew();
        const std::size_t carried = rig.stack->allBubblesOnPlayer.size();

        rig.coins->AddSellCoins(rig.stack->fishPriceSum);
        EXPECT_EQ(rig.sellCoins->amount, c.coins) << c.what;
        driver.RunSeconds(2);
        EXPECT_EQ(rig.main->money, c.paid) << c.what;
        EXPECT_EQ(rig.main->moneyText->text, std::to_string(c.paid)) << c.what;
        // Counts the special fish by subtracting the ordinary ones from the total. These are what
        // must remain after a sale, while a case with 0 coins must leave the whole pile as it was.
        const std::size_t special = c.fish.size() - static_cast<std::size_t>(std::count_if(
            c.fish.begin(), c.fish.end(), [](const auto& f) { return !f.second; }));
        EXPECT_EQ(rig.stack->allBubblesOnPlayer.size(), c.coins ? special : carried)
            << c.what << ": a sale takes the ordinary fish; no sale leaves them all";
        EXPECT_EQ(rig.stack->onPlayerFishCount, static_cast<int>(c.coins ? special : carried))
            << c.what << ": the count on the back is what is still carried";
        EXPECT_EQ(rig.sellCoins->amount, 0) << c.what;
    }
}

TEST_F(CoinsTest, AGeneratorReleasesOneCoinEveryDelayAndARequestDuringItsReleaseJoinsIt) {
    rig.sellCoins->coinDelay = 0.5f;
    // Set by hand and unrelated to the three coins requested below. It makes visible that the
    // sale's generator clears the sum, which is checked after the loop.
    rig.stack->fishPriceSum = 70;
    rig.tankCoins->Request(1);
    rig.sellCoins->Request(3);
    std::vector<double> times;  // when each coin was first seen
    std::vector<MoveToUI*> before;
    double emptiedAt = -1;
    const double t0 = tide::Time::time();
    // Steps one frame at a time so that the release times are known to within a frame.
    while (tide::Time::time() < t0 + 3) {
        Frames(1);
        const std::vector<MoveToUI*> now = Flying();
        // A coin missing from the previous frame's list has just been released. Comparing lists
        // works even while other coins are still in the air.
        for (MoveToUI* m : now)
            if (std::find(before.begin(), before.end(), m) == before.end()) times.push_back(tide::Time::time() - t0);
        before = now;
        if (emptiedAt < 0 && rig.sellCoins->amount == 0) emptiedAt = tide::Time::time() - t0;
    }
    EXPECT_EQ(rig.stack->fishPriceSum, 0);
    ASSERT_EQ(times.size(), 4u) << "three coins of the sale, one of the tank";
    std::sort(times.begin(), times.end());
    EXPECT_NEAR(times[1], times[0], 1e-6) << "the first coins come at the next physics step";
    // Sorted, the first two times are the first coin of each generator. The sale's second and
    // third coins follow 0.5 s and 1.0 s after them, and amount empties at 1.5 s, one delay later.
    EXPECT_NEAR(times[2] - times[0], 0.5, 0.02);
    EXPECT_NEAR(times[3] - times[0], 1.0, 0.02);
    EXPECT_NEAR(emptiedAt - times[0], 1.5, 0.02) << "amount goes back to 0 one delay after the last coin";
    EXPECT_EQ(main.money, 40);

    // A second request while coins are still going out adds to them instead of cutting them short.
    rig.sellCoins->Request(3);
    driver.RunSeconds(0.6f);
    rig.sellCoins->Request(2);
    driver.RunSeconds(4);
    EXPECT_EQ(main.money, 40 + 50);
    EXPECT_EQ(rig.sellCoins->amount, 0);
}

TEST_F(CoinsTest, ACoinLandsOnTheCounterAsTheLiveCameraShowsItAndPaysOnce) {
    rig.sellCoins->coinDelay = 0.3f;
    rig.sellCoins->Request(4);
    std::vector<int> landed;
    // The listener captures landed by reference, and the event belongs to the class rather than to
    // one coin. It has to be removed before this test returns.
    const tide::Connection listening = MoveToUI::Landed.Add([&](tide::RectTransform& r, int worth) {
        EXPECT_EQ(&r, rig.counter);
        landed.push_back(worth);
    });
    // Another camera takes the view while the coins fly, and moves.
    tide::SceneObject& other = scene().CreateObject("ShopView");
    // Kept inactive until frame 40, so the first coins set off under the raft camera and finish
    // under this one. From then on it shifts by 0.02 each frame, so a screen target worked out
    // once would go stale.
    other.SetActive(false);
    other.transform.SetPosition({4, 8, -6});
    other.transform.SetRotation(tide::QuatFromEuler({40, -20, 0}));
    other.AddComponent<tide::Camera>();

    std::map<const MoveToUI*, glm::vec3> last;
    int checked = 0;
    for (int frame = 0; frame < 150; ++frame) {
        if (frame == 40) other.SetActive(true);
        if (frame > 40) other.transform.SetPosition({4 + 0.02f * static_cast<float>(frame - 40), 8, -6});
        const int before = main.money;
        Frames(1);
        // Where the player sees each coin in this frame's picture.
        tide::CameraView shown;
        ASSERT_TRUE(tide::Camera::ShownView(shown));
        std::map<const MoveToUI*, glm::vec3> now;
        // Converts with the view shown in this frame rather than with a fixed camera, so the
        // switch at frame 40 is included. The z value is the depth, and above 0 means in front of
        // the camera.
        for (MoveToUI* m : Flying()) now[m] = tide::WorldToScreenPoint(shown, m->transform().position());
        // A coin that has landed no longer exists, so its place is judged by the position stored
        // from the frame before.
        for (const auto& [coin, seen] : last) {
            if (now.count(coin)) continue;
            // Gone this frame: in the last picture that showed it, it was on the counter.
            const tide::UiRect r = rig.counter->ScreenRect();
            EXPECT_GT(seen.z, 0);
            EXPECT_TRUE(seen.x >= r.min.x && seen.x <= r.max.x && seen.y >= r.min.y && seen.y <= r.max.y)
                << "coin ended at " << seen.x << ", " << seen.y << " on screen, outside the counter";
            ++checked;
        }
        // Bounds the money by the coins that vanished in this frame. The extra 1 allows for a coin
        // released as another lands: with 2 before and 2 after, 10 may still be paid.
        EXPECT_LE(main.money - before, 10 * static_cast<int>(last.size() - now.size() + 1));
        last = std::move(now);
    }
    MoveToUI::Landed.Remove(listening);
    // Without this count the loop could pass with no landing examined.
    EXPECT_EQ(checked, 4);
    EXPECT_EQ(main.money, 40) << "each coin pays once, on landing";
    EXPECT_EQ(landed, std::vector<int>(4, 10));
    EXPECT_TRUE(Flying().empty());
}

TEST_F(CoinsTest, TheCharacterActsOnTheStationItEntersByName) {
    tide::SceneObject& character = *rig.player;
    auto& sell = character.AddComponent<TriggerSell>();
    // Builds a collider on an object with the given name, so a test can call OnTriggerEnter
    // directly without moving the character.
    auto station = [&](const char* name) -> tide::Collider& {
        return scene().CreateObject(name).AddComponent<tide::BoxCollider>();
    };
    rig.Carry({rig.Kind("tuna", 30)});
    sell.OnTriggerEnter(station("sellTrigger"));
    sell.OnTriggerEnter(station("Shop"));
    EXPECT_EQ(rig.sellCoins->amount, 0) << "names are compared exactly";
    sell.OnTriggerEnter(station("SellTrigger"));
    EXPECT_EQ(rig.sellCoins->amount, 3);
    sell.OnTriggerEnter(station("UpgradeTrigger"));
    EXPECT_TRUE(rig.panel->activeSelf());
}

TEST_F(CoinsTest, PickingUpAPilePaysForEveryObjectUnderItsParentAndSendsThemToThePlayer) {
    tide::SceneObject& pile = scene().CreateObject("CoinPile");
    tide::SceneObject& trigger = scene().CreateObject("CoinTrigger", &pile);
    // With the trigger the pile has six children, and at 10 each that makes 60.
    for (int i = 0; i < 5; ++i) scene().CreateObject("Coin" + std::to_string(i), &pile);
    std::vector<int> paid;
    const tide::Connection heard = MainManager::Paid.Add([&paid](int m) { paid.push_back(m); });
    coins.PickCoinsUp(trigger);
    MainManager::Paid.Remove(heard);
    EXPECT_EQ(main.money, 60) << "the trigger counts too";
    EXPECT_EQ(paid, std::vector<int>{60}) << "announced for the counter's feel, as landing coins are";
    EXPECT_EQ(main.moneyText->text, "60");
    EXPECT_FALSE(coins.pickingCoins);
    // The flight component is added by the pickup itself and aims at the rig's coinToPlayerTarget,
    // which is fishParent.
    const auto* ease = trigger.GetComponent<MoveToTargetEasing>();
    ASSERT_NE(ease, nullptr);
    EXPECT_EQ(ease->target.get(), rig.fishParent);
    coins.PickCoinsUp(trigger);
    EXPECT_EQ(main.money, 120) << "entering again before they are gone pays again";
    Frames(120);
    EXPECT_EQ(pile.transform.childCount(), 0u) << "the pile has flown into the player";
}

TEST_F(CoinsTest, ADividerBelowOneIsReportedOnceAndPaysNothing) {
    // A divider of 0 could not be divided by, so the sale must stop before the division. Two
    // attempts log one error.
    coins.amountDivider = 0;
    coins.AddSellCoins(100);
    coins.AddSellCoins(100);
    EXPECT_EQ(rig.sellCoins->amount, 0);
    EXPECT_EQ(log.Count(tide::LogLevel::Error, "amountDivider is 0"), 1);
}

}  // namespace
}  // namespace raft::test
