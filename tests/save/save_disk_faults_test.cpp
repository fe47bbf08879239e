// The game's save through a disk that loses power or fails: what survives is always the last
// completed save or the one before it, and a failed write is retried.
#include <gtest/gtest.h>

#include "save_fixture.h"

namespace raft::test {
namespace {

// Value 1 saved and on disk; value 2 stored in the settings, its write not yet made.
Keeper& SaveOneThenTwo(GameRun& run) {
    Keeper& k = *run.Build({"thing"})[0];
    run.driver.RunFrames(1);
    k.Set(1);
    run.SettleSaves();
    EXPECT_TRUE(run.settings->Flush());
    k.Set(2);
    // Stop on the frame the game stores the new text: the settings' own write is then still to come.
    for (int i = 0; i < 1000 && run.Stored().find(R"("value":2)") == std::string::npos; ++i) {
        if (SaveManager::SaveImplementation::Instance->saving) std::this_thread::sleep_for(std::chrono::microseconds(200));
        run.driver.RunFrames(1);
    }
    EXPECT_NE(run.Stored().find(R"("value":2)"), std::string::npos);
    return k;
}

int Survivor(tide::SimFileSystem& disk) {
    GameRun again(disk);
    Keeper& k = *again.Build({"thing"})[0];
    again.driver.RunFrames(1);
    return k.value;
}

TEST(SaveDiskFaultsTest, PowerCutAtEveryStepOfASaveKeepsTheOldOrTheNewSave) {
    // How many file operations one save of the settings takes.
    std::uint64_t opsPerSave = 0;
    {
        tide::SimFileSystem disk;
        GameRun run(disk);
        SaveOneThenTwo(run);
        const std::uint64_t before = disk.OpCount();
        ASSERT_TRUE(run.settings->Flush());
        opsPerSave = disk.OpCount() - before;
    }
    ASSERT_GE(opsPerSave, 4u);
    for (std::uint64_t k = 0; k < opsPerSave; ++k)
        for (std::uint32_t seed = 0; seed < 20; ++seed) {
            tide::SimFileSystem disk;
            {
                tide::LogCapture quiet;
                GameRun run(disk);
                SaveOneThenTwo(run);
                disk.CutPowerAfter(k, seed);
                run.settings->Flush();
                // The writer may have finished on its own before the cut came due: the power goes now.
                if (disk.powered()) disk.CutPowerNow(seed);
            }  // the game goes down with the power off
            disk.PowerOn();
            const int value = Survivor(disk);
            EXPECT_TRUE(value == 1 || value == 2) << "cut after " << k << " ops, fate seed " << seed << ": " << value;
        }
}

TEST(SaveDiskFaultsTest, AFailingDiskKeepsThePreviousSaveAndTriesAgain) {
    for (tide::SimOp op : {tide::SimOp::Write, tide::SimOp::Flush, tide::SimOp::Rename, tide::SimOp::Close}) {
        tide::SimFileSystem disk;
        {
            GameRun run(disk);
            Keeper& k = *run.Build({"thing"})[0];
            run.driver.RunFrames(1);
            k.Set(1);
            run.SettleSaves();
            ASSERT_TRUE(run.settings->Flush());
            // From here on every write of this kind fails, whether the writer or Flush tries it.
            tide::LogCapture log;
            disk.FailAlways(op);
            k.Set(2);
            run.SettleSaves();
            EXPECT_FALSE(run.settings->Flush());
            EXPECT_GE(log.Count(tide::LogLevel::Error), 1);
            const auto file = disk.File("/data/settings.json");
            ASSERT_TRUE(file && !file->empty()) << "no empty file may replace the last save";
            EXPECT_NE(file->find(R"(\"value\":1)"), std::string::npos);
            disk.StopFailing();
            k.Set(3);
            run.SettleSaves();
            EXPECT_TRUE(run.settings->Flush()) << "the next save tries again";
        }
        EXPECT_EQ(Survivor(disk), 3);
    }
}

TEST(SaveDiskFaultsTest, ManySaveCyclesWhileTheGameKeepsChanging) {
    tide::SimFileSystem disk;
    GameRun run(disk);
    Keeper& k = *run.Build({"thing"})[0];
    run.driver.RunFrames(1);
    auto& manager = *SaveManager::SaveImplementation::Instance;
    int completed = 0, value = 0;
    while (completed < 10000) {
        k.value = ++value;  // the game changes state while a conversion may be running
        const bool started = !manager.saving;
        if (started) Framework::SetDirty(&k, true);
        run.driver.RunFrames(1);
        if (started && !manager.saving) ++completed;
        // A flight still converting finishes in a later frame; keep the game running meanwhile.
        while (manager.saving) {
            k.value = ++value;
            run.driver.RunFrames(1);
            if (!manager.saving) ++completed;
        }
    }
    Framework::SetDirty(&k, true);
    run.SettleSaves(2);
    std::string error;
    auto doc = SaveManager::SaveData::FromJson(run.Stored(), error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(doc->Find("thing")->GetValue("value", 0), value);
}

}  // namespace
}  // namespace raft::test
