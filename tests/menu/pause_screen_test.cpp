#include <gtest/gtest.h>

#include "menu/PauseScreen.h"
#include "save/save_fixture.h"

namespace raft::test {
namespace {

// The app goes to the background and may be killed there: what changed must be on disk already,
// and the game waits, under its "Paused" screen, for a tap.
TEST(PauseScreenTest, FocusLossWritesTheSaveAndTheGameWaitsForTheTap) {
    tide::SimFileSystem disk;
    {
        GameRun run(disk);
        Keeper* keeper = run.Build({"main"})[0];
        tide::SceneObject& overlay = run.engine.scene().CreateObject("Paused");
        overlay.SetActive(false);
        tide::SceneObject& pause = run.engine.scene().CreateObject("Pause");
        pause.SetActive(false);
        pause.AddComponent<PauseScreen>().overlay = &overlay;
        pause.SetActive(true);
        run.driver.RunFrames(2);
        keeper->Set(77);
        run.driver.RunFrames(1);  // well before the periodic save

        run.engine.FocusLost();
        EXPECT_TRUE(overlay.activeSelf());
        const double time = run.engine.time().time;
        run.driver.RunFrames(30);
        run.engine.FocusGained();  // the focus back is not enough: the tap resumes
        run.driver.RunFrames(30);
        EXPECT_TRUE(run.engine.paused());
        EXPECT_EQ(run.engine.time().time, time);

        // Killed in the background: no quit, but the file on disk already holds the change.
        const std::string onDisk = disk.File("/data/settings.json").value_or("");
        EXPECT_NE(onDisk.find("77"), std::string::npos) << onDisk;

        pause.GetComponent<PauseScreen>()->Resume();
        EXPECT_FALSE(run.engine.paused());
        EXPECT_FALSE(overlay.activeSelf());
    }
}

}  // namespace
}  // namespace raft::test
