#include <gtest/gtest.h>

#include "analytics/VantreEventCall.h"
#include "economy/MainManager.h"
#include "platform/reflect/SceneFile.h"
#include "platform/services/Analytics.h"
#include "save/save_fixture.h"

namespace raft::test {
namespace {

// The progress fixture (three drill levels) with the analytics object: each drill purchase reports the
// layer it reached, in the idle-game mode only.
TEST(LevelReachedTest, EachDrillPurchaseReportsItsLayer) {
    for (bool idle : {true, false}) {
        SCOPED_TRACE(idle);
        tide::SimFileSystem disk;
        GameRun run(disk);
        tide::AnalyticsRecorder events;
        events.Install();
        const auto loaded = tide::SceneFile::Load(RAFT_TEST_SCENES "/progress.json", run.engine.scene());
        ASSERT_TRUE(loaded.ok()) << loaded.Report();
        run.engine.scene().CreateObject("Analytics").AddComponent<VantreEventCall>().isArcadeIdle = idle;
        run.driver.RunFrames(1);
        events.Clear();
        MainManager::Instance->money = 100000;
        for (int i = 0; i < 4; ++i) MainManager::Instance->UpgradeDrill();  // the fourth is past the track
        std::vector<std::string> names;
        for (const auto& e : events.events()) names.push_back(e.service + " " + e.name);
        if (idle)
            EXPECT_EQ(names, (std::vector<std::string>{"package LevelReached:Layer 1", "package LevelReached:Layer 2",
                                                       "package LevelReached:Layer 3"}));
        else
            EXPECT_TRUE(names.empty());
        EXPECT_EQ(MainManager::Instance->drillUpLevel, 3);
    }
}

}  // namespace
}  // namespace raft::test
