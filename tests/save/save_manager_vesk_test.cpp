/*
 * Loads the progress scene, adds a SaveManagerVesk and checks both directions of its work: what
 * the managers hold after the first frame on an empty disk, and which integers a quit leaves in
 * the settings.
 */
#include <gtest/gtest.h>

#include "economy/MainManager.h"
#include "platform/reflect/SceneFile.h"
#include "progression/OnboardingManager.h"
#include "save/SaveManagerVesk.h"
#include "save_fixture.h"

namespace raft::test {
namespace {

void LoadProgressScene(GameRun& run) {
    const auto loaded = tide::SceneFile::Load(RAFT_TEST_SCENES "/progress.json", run.engine.scene());
    ASSERT_TRUE(loaded.ok()) << loaded.Report();
    run.engine.scene().CreateObject("Prefs").AddComponent<SaveManagerVesk>();
}

TEST(SaveManagerVeskTest, NoStoredKeysStartsAtZeroWithTheStageZeroActions) {
    tide::SimFileSystem disk;
    GameRun run(disk);
    LoadProgressScene(run);
    run.driver.RunFrames(1);
    EXPECT_EQ(MainManager::Instance->money, 0);
    EXPECT_EQ(OnboardingManager::Instance->lvlOfUnlock, 0);
    EXPECT_TRUE(run.engine.scene().Find("/Raft/ShopView")->activeSelf()) << "stage 0's unlock sequence runs";
    EXPECT_FALSE(run.engine.scene().Find("/Raft/PortalSub")->activeSelf());
}

TEST(SaveManagerVeskTest, QuitStoresTheBalanceAndTheStage) {
    tide::SimFileSystem disk;
    GameRun run(disk);
    LoadProgressScene(run);
    run.driver.RunFrames(1);
    // Changed after the first frame, when start-up is over, so the values at quit differ from the
    // zeros of an empty store.
    MainManager::Instance->money = 1200;
    OnboardingManager::Instance->lvlOfUnlock = 2;
    run.engine.Quit();
    // The default of -1 differs from both expected values, so a key that Quit left unwritten fails
    // the check.
    EXPECT_EQ(run.settings->GetInt("money", -1), 1200);
    EXPECT_EQ(run.settings->GetInt("raftUnlock", -1), 2);
}

}  // namespace
}  // namespace raft::test
