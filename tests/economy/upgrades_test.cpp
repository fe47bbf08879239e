/*
 * Buys upgrades through the MainManager methods and checks the money taken, the levels reached and
 * the labels shown, then opens and closes the upgrade panel. Each test gets its own rig and one
 * frame before its body. Tests write money, speed or limits straight into the managers, call an
 * upgrade, and read the same public fields back. Refused purchases matter as much as successful
 * ones: they must leave money and level alone.
 */
#include <gtest/gtest.h>

#include "economy/economy_fixture.h"
#include "support/EngineFixture.h"

namespace raft::test {
namespace {

class UpgradesTest : public tide::test::EngineTest {
protected:
    EconomyRig rig{scene()};
    // Must stay below rig, because members are initialised in declaration order and this binds to
    // the object the rig holds.
    MainManager& main = *rig.main;

    void SetUp() override { Frames(1); }
};

TEST_F(UpgradesTest, PurchasesPayTheExactPriceStopSilentlyAndShowMaxAtTheCap) {
    // Fish capacity: prices 100, 200, ... ; the exact balance buys, leaving 0.
    main.money = 100;
    main.UpgradeFishCapacity();
    EXPECT_EQ(main.money, 0);
    EXPECT_EQ(main.moneyText->text, "0");
    EXPECT_EQ(main.fishCapacity, 12);
    EXPECT_EQ(main.fishText->text, "0/12");
    EXPECT_EQ(main.fishCapUpTxt->text, "200");
    main.money = 199;
    main.UpgradeFishCapacity();
    EXPECT_EQ(main.money, 199) << "short of money: nothing happens";
    EXPECT_EQ(main.fishUpLevel, 1);

    // The capacity limit stops the track even with levels left.
    main.money = 10000;
    main.maximumUpgradableFishCapacity = 14;
    // Only the first of the two calls buys, taking the capacity from 12 to 14 for 200; the second
    // meets the limit and leaves 9800.
    main.UpgradeFishCapacity();
    main.UpgradeFishCapacity();
    EXPECT_EQ(main.fishCapacity, 14);
    EXPECT_EQ(main.money, 10000 - 200);

    // Drill: three levels, then the cap shows "MAX" and takes nothing.
    for (int i = 0; i < 4; ++i) main.UpgradeDrill();
    EXPECT_EQ(main.drillUpLevel, 3);
    EXPECT_EQ(main.currentUnlockedDrill, 2);
    EXPECT_EQ(std::vector<bool>(main.unlockedDrills.begin(), main.unlockedDrills.end()),
              std::vector<bool>({true, true, true}));
    EXPECT_EQ(main.money, 10000 - 200 - 600);
    // The placeholder proves that the refused call writes "MAX" itself.
    main.drillUpTxt->text = "?";
    main.UpgradeDrill();
    EXPECT_EQ(main.drillUpTxt->text, "MAX");
}

TEST_F(UpgradesTest, SpeedRisesByFifteenPercentWithinFourAndTen) {
    struct Case {
        float from, after;
    };
    // 4.0 * 1.15 is 4.6; 2.0 gives 2.3 and is lifted to 4; 9.5 gives 10.925 and is cut to 10, as
    // is 12.
    for (const Case c : {Case{4.0f, 4.6f}, Case{2.0f, 4.0f}, Case{9.5f, 10.0f}, Case{12.0f, 10.0f}}) {
        rig.sub->speed = c.from;
        // Level and used flags go back to the start so that each case buys the first level with
        // 100.
        main.speedUpLevel = 0;
        for (auto& used : main.allUpgrades[2].isUsed) used = false;
        main.money = 100;
        main.UpgradeSpeed();
        EXPECT_NEAR(rig.sub->speed, c.after, 1e-5f) << c.from;
    }
    main.money = 100000;
    for (int i = 0; i < 5; ++i) main.UpgradeSpeed();
    EXPECT_LE(rig.sub->speed, 10.0f);
    EXPECT_EQ(main.speedUpTxt->text, "MAX");
}

TEST_F(UpgradesTest, ACapacityPurchaseAtStageTwoGrowsTheRaftAndAtOtherStagesDoesNot) {
    for (int stage : {1, 2, 3}) {
        rig.onboarding->lvlOfUnlock = stage;
        // Capacity levels carry over between stages, so the money must also cover the dearer
        // second and third purchases.
        main.money = 1000;
        main.UpgradeFishCapacity();
        EXPECT_EQ(rig.onboarding->lvlOfUnlock, stage == 2 ? 3 : stage) << stage;
    }
}

TEST_F(UpgradesTest, APriceListShorterThanItsTrackIsReportedOnceAndSellsNothing) {
    main.allUpgrades[0].levelPrice = {100};
    main.money = 1000;
    main.UpgradeFishCapacity();
    main.UpgradeFishCapacity();
    main.UpgradeFishCapacity();
    EXPECT_EQ(main.fishUpLevel, 1);
    // One sale at 100; the two later calls are refused, yet log a single error between them.
    EXPECT_EQ(main.money, 900);
    EXPECT_EQ(log.Count(tide::LogLevel::Error, "fish-capacity track has no price for level 1"), 1);

    // Fewer drill flags than drill levels: the purchase that has no flag to set is refused whole.
    main.unlockedDrills.assign(1, false);
    main.UpgradeDrill();
    main.UpgradeDrill();
    EXPECT_EQ(main.drillUpLevel, 1);
    EXPECT_EQ(main.money, 800);
    EXPECT_EQ(log.Count(tide::LogLevel::Error, "unlockedDrills has 1 entries"), 1);
}

TEST_F(UpgradesTest, ThePanelStopsTheControlsAndTheyComeBackOnlyAfterTheClosingDelay) {
    rig.walker->direction = {1, 0, 0};
    rig.walker->magnitude = 1;
    main.ShowUpgradeUI();
    EXPECT_TRUE(rig.panel->activeSelf());
    EXPECT_FALSE(rig.joystick->enabled());
    EXPECT_FALSE(rig.walker->movementActive);
    EXPECT_EQ(rig.walker->direction, glm::vec3(0));
    EXPECT_EQ(rig.walker->magnitude, 0);

    main.HideUpgradeUI();
    EXPECT_FALSE(rig.panel->activeSelf());
    driver.RunSeconds(0.5f);
    main.ShowUpgradeUI();  // back on the station within the delay
    EXPECT_FALSE(rig.panel->activeSelf()) << "the panel does not reopen";
    EXPECT_FALSE(rig.walker->movementActive);
    // About 1.1 s after closing, the controls are back although the panel was requested again
    // midway.
    driver.RunSeconds(0.6f);
    EXPECT_TRUE(rig.joystick->enabled());
    EXPECT_TRUE(rig.walker->movementActive);
    EXPECT_FALSE(main.upgradingLogicEnabled);
    main.ShowUpgradeUI();
    EXPECT_TRUE(rig.panel->activeSelf());
}

}  // namespace
}  // namespace raft::test
