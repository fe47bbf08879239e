// When and how StoredSettings reaches the disk: the save schedule, a failing disk, and power cuts.

#include "platform/log/Log.h"
#include "platform/storage/SimFileSystem.h"
#include "platform/storage/StoredSettings.h"

#include <gtest/gtest.h>

namespace tide {
namespace {

const std::string kFolder = "/data";
const std::string kFile = "/data/settings.json";

// The int "a" as the file on the simulated disk has it now, or -1 if there is no readable file.
int SavedA(SimFileSystem& sim) {
    std::optional<std::string> text = sim.File(kFile);
    if (!text) return -1;
    SettingsFormat::ReadResult read = SettingsFormat::Read(*text);
    if (!read.ok() || !read.values.count("a")) return -1;
    return std::get<int>(read.values.at("a"));
}

// Keeps the console clear of the errors a test provokes on purpose (captures still see them).
struct QuietConsole {
    QuietConsole() { Log::SetConsoleEnabled(false); }
    ~QuietConsole() { Log::SetConsoleEnabled(true); }
};

TEST(StoredSettingsSaving, ChangesAreSavedSoonButNotEveryFrame) {
    SimFileSystem sim;
    StoredSettings s(kFolder, sim);
    const double frame = 0.125;  // exact in binary, so the sums below are exact

    // A single change is saved once the game has been quiet for 0.25 s.
    s.SetInt("a", 1);
    s.Update(frame);
    s.WaitUntilIdle();
    EXPECT_EQ(SavedA(sim), -1);
    s.Update(frame);
    s.WaitUntilIdle();
    EXPECT_EQ(SavedA(sim), 1);

    // A change every frame is still saved 1 s after the first one.
    for (int i = 2; i <= 8; ++i) {
        s.SetInt("a", i);
        s.Update(frame);
        s.WaitUntilIdle();
        EXPECT_EQ(SavedA(sim), 1) << "frame " << i;
    }
    s.SetInt("a", 9);
    s.Update(frame);
    s.WaitUntilIdle();
    EXPECT_EQ(SavedA(sim), 9);

    // Nothing changed, nothing written; setting the same value again is no change either.
    const std::uint64_t ops = sim.OpCount();
    s.SetInt("a", 9);
    for (int i = 0; i < 20; ++i) s.Update(frame);
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(sim.OpCount(), ops);
}

TEST(StoredSettingsSaving, FramesNeverWaitForTheDisk) {
    SimFileSystem sim;
    StoredSettings s(kFolder, sim);
    sim.Hold();  // the writer thread blocks on its first file operation
    s.SetInt("a", 1);
    s.Update(1.0);
    s.SetInt("a", 2);
    s.Update(1.0);  // replaces the snapshot waiting behind the blocked one
    s.SetInt("a", 3);
    EXPECT_EQ(s.GetInt("a"), 3);
    EXPECT_EQ(SavedA(sim), -1);
    sim.Release();
    EXPECT_TRUE(s.Flush());
    EXPECT_EQ(SavedA(sim), 3);
}

TEST(StoredSettingsSaving, FailingDiskKeepsThePreviousFileAndTriesAgain) {
    QuietConsole quiet;
    const SimOp failing[] = {SimOp::OpenForWrite, SimOp::Write, SimOp::Flush, SimOp::Close, SimOp::Rename};
    for (const SimOp op : failing) {
        SCOPED_TRACE(SimOpName(op));
        SimFileSystem sim;
        StoredSettings s(kFolder, sim);
        s.SetInt("a", 1);
        ASSERT_TRUE(s.Flush());
        const std::string before = *sim.File(kFile);
        LogCapture log;
        auto expectOldFileOnly = [&] {
            EXPECT_EQ(sim.File(kFile), before);
            EXPECT_EQ(sim.FileNames(kFolder), std::vector<std::string>{"settings.json"});  // no temp left
            EXPECT_EQ(sim.OpenFileCount(), 0);
        };

        // Once: the save fails with one error naming the file and the reason, and Flush tries again.
        sim.FailOnce(op);
        s.SetInt("a", 2);
        s.Update(1.0);
        s.WaitUntilIdle();
        expectOldFileOnly();
        ASSERT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_EQ(log.Count(LogLevel::Error, "could not save '" + kFile + "'"), 1);
        EXPECT_EQ(log.Count(LogLevel::Error, std::string("(simulated ") + SimOpName(op) + " failure)"), 1)
            << log.Lines(LogLevel::Error)[0];
        EXPECT_TRUE(s.Flush());
        EXPECT_EQ(SavedA(sim), 2);
        EXPECT_EQ(log.Count(LogLevel::Info, "saved '" + kFile + "' again"), 1);

        // For good: every attempt fails with one error and keeps the old file; the next change after the
        // disk recovers is saved.
        log.Clear();
        sim.FailAlways(op);
        s.SetInt("a", 3);
        EXPECT_FALSE(s.Flush());
        EXPECT_FALSE(s.Flush());
        s.Update(1.0);  // no new change, no new attempt
        s.WaitUntilIdle();
        EXPECT_EQ(log.Count(LogLevel::Error), 2);
        EXPECT_EQ(SavedA(sim), 2);
        EXPECT_EQ(sim.FileNames(kFolder), std::vector<std::string>{"settings.json"});
        sim.StopFailing();
        s.SetInt("a", 4);
        s.Update(1.0);
        s.WaitUntilIdle();
        EXPECT_EQ(SavedA(sim), 4);
        EXPECT_EQ(log.Count(LogLevel::Error), 2);
    }
}

// The old and the new document; each text repeats its int, so a mix of the two is caught.
void SetDocument(StoredSettings& s, int n) {
    s.SetInt("a", n);
    s.SetFloat("f", static_cast<float>(n) + 0.5f);
    s.SetString("t", std::string(3000, static_cast<char>('0' + n)));
}

void ExpectDocument(const StoredSettings& s, int n) {
    EXPECT_EQ(s.GetFloat("f", -1), static_cast<float>(n) + 0.5f);
    EXPECT_EQ(s.GetString("t"), std::string(3000, static_cast<char>('0' + n)));
}

TEST(StoredSettingsSaving, PowerCutDuringASaveLeavesTheOldOrTheNewFile) {
    QuietConsole quiet;
    auto oldFileOnDisk = [](SimFileSystem& sim) {
        StoredSettings s(kFolder, sim);
        SetDocument(s, 1);
        ASSERT_TRUE(s.Flush());
    };
    // How many operations one save takes.
    std::uint64_t saveOps;
    {
        SimFileSystem sim;
        oldFileOnDisk(sim);
        StoredSettings s(kFolder, sim);
        SetDocument(s, 2);
        const std::uint64_t before = sim.OpCount();
        ASSERT_TRUE(s.Flush());
        saveOps = sim.OpCount() - before;
    }
    ASSERT_GE(saveOps, 4u);

    int oldSeen = 0, newSeen = 0;
    for (std::uint64_t k = 0; k <= saveOps; ++k) {
        for (std::uint32_t seed = 0; seed < 20; ++seed) {
            SCOPED_TRACE("cut before operation " + std::to_string(k) + " of " + std::to_string(saveOps) + ", seed " +
                         std::to_string(seed));
            SimFileSystem sim;
            oldFileOnDisk(sim);
            {
                LogCapture expectedErrors;
                StoredSettings s(kFolder, sim);
                SetDocument(s, 2);
                if (k < saveOps) {
                    sim.CutPowerAfter(k, seed);
                    EXPECT_FALSE(s.Flush());
                } else {
                    // A save that Flush reported done must survive the cut.
                    EXPECT_TRUE(s.Flush());
                    sim.CutPowerNow(seed);
                }
            }
            sim.PowerOn();
            LogCapture log;
            StoredSettings after(kFolder, sim);
            EXPECT_EQ(log.Count(LogLevel::Error), 0) << (log.entries().empty() ? "" : log.entries()[0].text);
            const int a = after.GetInt("a", -1);
            ASSERT_TRUE(a == 1 || a == 2) << "a = " << a;
            ExpectDocument(after, a);
            if (k == saveOps) {
                EXPECT_EQ(a, 2);
            }
            (a == 1 ? oldSeen : newSeen)++;
        }
    }
    // Both outcomes happen, so the cuts really landed inside the save.
    EXPECT_GT(oldSeen, 0);
    EXPECT_GT(newSeen, 20);
}

}  // namespace
}  // namespace tide
