/*
 * Checks the manager that holds the money, the upgrade levels and the labels that show them.
 * BuildHud assembles a small scene with a save component, five labels and three price tracks, and
 * the first frame then loads any record and fills the labels. Capacity and unlocked drills are not
 * saved as such but rebuilt from the saved levels. The tests therefore write fields or a record
 * first, run a frame, and read the results.
 */
#include <gtest/gtest.h>

#include <climits>

#include <fmt/format.h>

#include "economy/MainManager.h"
#include "save/save_fixture.h"

namespace raft::test {
namespace {

struct Hud {
    MainManager* manager = nullptr;
    tide::Label *money = nullptr, *fish = nullptr, *fishCap = nullptr, *drill = nullptr, *speed = nullptr;
    tide::SceneObject* max = nullptr;
};

// Builds a track with the given number of unused levels. The prices are a separate list, so a test
// can make the two disagree.
MainManager::Upgrades Track(int levels, std::vector<int> prices) {
    MainManager::Upgrades t;
    t.isUsed.assign(static_cast<std::size_t>(levels), false);
    t.levelPrice = std::move(prices);
    return t;
}

Hud BuildHud(GameRun& run) {
    tide::Scene& s = run.engine.scene();
    // The batch lasts until the function returns, so labels, drills and tracks are all assigned
    // before it closes.
    tide::Scene::Batch batch(s);
    s.CreateObject("Save").AddComponent<SaveManager::SaveImplementation>();
    tide::SceneObject& canvas = s.CreateObject("Hud");
    auto label = [&](const char* name) { return &s.CreateObject(name, &canvas).AddComponent<tide::Label>(); };
    Hud h;
    h.money = label("Money");
    h.fish = label("Fish");
    h.fishCap = label("FishCap");
    h.drill = label("Drill");
    h.speed = label("Speed");
    h.max = &s.CreateObject("Max", &canvas);
    h.max->SetActive(false);
    tide::SceneObject& managers = s.CreateObject("Managers");
    // The id is the key of this object's record. The hand-written record further down uses the
    // same "main", or its levels would not reach the manager.
    managers.AddComponent<SaveManager::SavedEntityImplementation>().id = "main";
    MainManager& m = managers.AddComponent<MainManager>();
    m.moneyText = h.money;
    m.fishText = h.fish;
    m.fishCapUpTxt = h.fishCap;
    m.drillUpTxt = h.drill;
    m.speedUpTxt = h.speed;
    m.MaxUI = h.max;
    m.unlockedDrills.assign(3, false);
    // The order is fixed: fish capacity, drill, speed. The tests rely on it, for example when they
    // use index 1 for the drill.
    m.allUpgrades = {Track(5, {100, 200, 300, 400, 500}), Track(3, {1000, 2000, 3000}), Track(2, {50, 60})};
    h.manager = &m;
    return h;
}

TEST(MainManagerTest, MoneyTextTruncatesToWholeUnits) {
    // The value is cut, never rounded up: 1999 is still 1 K and 999999 is 999 K. Negative amounts
    // are shown in full, without a unit.
    const std::pair<int, const char*> cases[] = {
        {0, "0"},          {999, "999"},       {1000, "1 K"},        {1999, "1 K"},          {999999, "999 K"},
        {1000000, "1 M"},  {999999999, "999 M"}, {1000000000, "1 B"}, {INT_MAX, "2 B"},      {-5000, "-5000"},
    };
    for (const auto& [money, text] : cases) EXPECT_EQ(MainManager::MoneyText(money), text) << money;
}

TEST(MainManagerTest, ANewGameShowsEmptyCountersAndFirstPrices) {
    tide::SimFileSystem disk;
    GameRun run(disk);
    Hud h = BuildHud(run);
    run.driver.RunFrames(1);
    EXPECT_EQ(h.fish->text, "0/10");
    EXPECT_EQ(h.money->text, "0");
    EXPECT_EQ(h.fishCap->text, "100");
    EXPECT_EQ(h.drill->text, "1000");
    EXPECT_EQ(h.speed->text, "50");
}

TEST(MainManagerTest, ASavedRecordRebuildsCapacityDrillsAndLabels) {
    tide::SimFileSystem disk;
    {
        // The first run lives in its own block so that it has ended before the second one opens.
        // The disk is declared outside and carries the record across.
        GameRun run(disk);
        Hud h = BuildHud(run);
        run.driver.RunFrames(1);
        h.manager->money = 500;
        h.manager->fishUpLevel = 2;
        h.manager->drillUpLevel = 1;
        h.manager->UpdateMoneyUI();
        run.SettleSaves();
    }
    GameRun again(disk);
    Hud h = BuildHud(again);
    again.driver.RunFrames(1);
    EXPECT_EQ(h.money->text, "500");
    // Capacity starts at 10 and gains 2 a level, so level 2 gives 14. Drill level 1 has unlocked
    // the first drill, index 0, and the labels show the price of the next step: 300 for fish and
    // 2000 for the drill.
    EXPECT_EQ(h.manager->fishCapacity, 14);
    EXPECT_TRUE(h.manager->unlockedDrills[0]);
    EXPECT_FALSE(h.manager->unlockedDrills[1]);
    EXPECT_EQ(h.manager->currentUnlockedDrill, 0);
    EXPECT_EQ(h.fishCap->text, "300");
    EXPECT_EQ(h.drill->text, "2000");
    EXPECT_EQ(h.speed->text, "50");
}

TEST(MainManagerTest, SavedLevelsOutsideTheirTracksAreClamped) {
    struct Case {
        const char* record;
        int fish, drill, speed, capacity;
        const char *fishLabel, *drillLabel, *speedLabel;
        int warnings;
    };
    // A level may equal the track's length, which means fully bought and shows MAX; this is why
    // the second record warns once, for the fish alone. Doubling the 1073741824 of the first
    // record would not fit in an int, so levels have to be clamped before capacity is worked out.
    const Case cases[] = {
        {R"("fishUpLevel":1073741824,"drillUpLevel":99,"speedUpLevel":-3)", 5, 3, 0, 20, "MAX", "MAX", "50", 3},
        {R"("fishUpLevel":-2147483648,"drillUpLevel":3,"speedUpLevel":2)", 0, 3, 2, 10, "100", "MAX", "MAX", 1},
        {R"("fishUpLevel":6,"drillUpLevel":-1,"speedUpLevel":1)", 5, 0, 1, 20, "MAX", "1000", "60", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        tide::SimFileSystem disk;
        GameRun run(disk);
        // Doubled braces are literal ones in fmt, and the single pair in the middle receives the
        // record. It is stored before the first frame, when the manager loads.
        run.settings->SetString("save_data", fmt::format(R"({{"entities":{{"main":{{"data":{{{}}}}}}}}})", c.record));
        Hud h = BuildHud(run);
        // The capture has to start before the frame that loads, since the warnings are logged
        // there.
        tide::LogCapture log;
        run.driver.RunFrames(1);
        EXPECT_EQ(log.Count(tide::LogLevel::Warning, "is outside its track's 0 to"), c.warnings);
        EXPECT_EQ(h.manager->fishUpLevel, c.fish);
        EXPECT_EQ(h.manager->drillUpLevel, c.drill);
        EXPECT_EQ(h.manager->speedUpLevel, c.speed);
        EXPECT_EQ(h.manager->fishCapacity, c.capacity);
        EXPECT_EQ(h.fish->text, fmt::format("0/{}", c.capacity));
        EXPECT_EQ(h.fishCap->text, c.fishLabel);
        EXPECT_EQ(h.drill->text, c.drillLabel);
        EXPECT_EQ(h.speed->text, c.speedLabel);
        // The original is kept aside, since it was not used as written.
        EXPECT_EQ(log.Count(tide::LogLevel::Error, "save_data.unreadable-"), 1);
    }
}

TEST(MainManagerTest, AFullTrackShowsMaxAndShortListsAreClearErrors) {
    tide::SimFileSystem disk;
    GameRun run(disk);
    Hud h = BuildHud(run);
    // A level below the track's length with no price to show is a setup mistake, so it must be
    // logged and not read past the end of the list.
    h.manager->allUpgrades[1].levelPrice.clear();
    tide::LogCapture log;
    run.driver.RunFrames(1);
    EXPECT_EQ(log.Count(tide::LogLevel::Error, "the drill track has no price for level 0"), 1);
    h.manager->allUpgrades[1].levelPrice = {1000, 2000, 3000};
    h.manager->speedUpLevel = 2;  // after the load, which restores the saved levels
    // Start already ran in the first frame, so it is called again to refresh the labels from the
    // changed fields. Level 2 is the end of the speed track.
    h.manager->Start();
    EXPECT_EQ(h.speed->text, "MAX");
}

TEST(MainManagerTest, MoneySaturatesAndTheIndicatorFollows) {
    tide::SimFileSystem disk;
    GameRun run(disk);
    Hud h = BuildHud(run);
    run.driver.RunFrames(1);
    // Adding 10 would pass the largest int by 5. The sum has to stop at INT_MAX instead of
    // wrapping to a negative amount, and coins is emptied all the same.
    h.manager->money = INT_MAX - 5;
    h.manager->coins = 10;
    h.manager->GiveMoney();
    EXPECT_EQ(h.manager->money, INT_MAX);
    EXPECT_EQ(h.manager->coins, 0);
    EXPECT_EQ(h.money->text, "2 B");
    h.manager->GlowFishMaxUI();
    EXPECT_TRUE(h.max->activeSelf());
    h.manager->DisableMaxUI();
    EXPECT_FALSE(h.max->activeSelf());
}

}  // namespace
}  // namespace raft::test
