/*
 * Checks the simulated disk: what survives a power cut, where a cut lands and how injected errors
 * behave. Written data stays pending until Flush and name changes until FlushFolder, and SimFate
 * picks what a cut does to pending work. A cut also switches the disk off, so the tests call
 * PowerOn before they read back what lasted.
 */
#include "platform/storage/SimFileSystem.h"

#include <gtest/gtest.h>

namespace tide {
namespace {

// Replaces /d/f by way of /d/t, with or without each of the two flushes, then cuts the power.
std::optional<std::string> ReplaceThenCut(bool flushFile, bool flushFolder, SimFate fate) {
    SimFileSystem sim;
    sim.SetFile("/d/f", "old");
    FsResult<FileHandle> h = sim.OpenForWrite("/d/t");
    EXPECT_TRUE(h.ok()) << h.error;
    EXPECT_TRUE(sim.Write(h.value, "new content"));
    if (flushFile) {
        // Needs the open handle, so it has to come before Close.
        EXPECT_TRUE(sim.Flush(h.value));
    }
    EXPECT_TRUE(sim.Close(h.value));
    EXPECT_TRUE(sim.Rename("/d/t", "/d/f"));
    if (flushFolder) {
        EXPECT_TRUE(sim.FlushFolder("/d"));
    }
    EXPECT_EQ(sim.File("/d/f"), "new content");  // before the cut a reader sees the new file
    sim.CutPowerNow(7, fate);
    sim.PowerOn();
    return sim.File("/d/f");
}

TEST(SimFileSystem, OnlyFlushedDataAndFlushedNamesSurviveAPowerCut) {
    struct Case {
        bool flushFile;
        bool flushFolder;
        SimFate fate;
        std::optional<std::string> expected;
    };
    // In the torn case /d/f already names the file written as /d/t, but its bytes are lost, so the
    // result is an empty text: neither "old" nor a missing file.
    const Case cases[] = {
        {false, false, SimFate::Kept, "new content"},
        {false, false, SimFate::Dropped, "old"},
        {false, false, SimFate::Garbled, "old"},  // a garbled folder change counts as lost
        {true, false, SimFate::Dropped, "old"},   // the data is safe but the rename is not
        {false, true, SimFate::Dropped, ""},      // the rename is safe but the data is not: the torn case
        {true, true, SimFate::Dropped, "new content"},
        {true, true, SimFate::Garbled, "new content"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceThenCut(c.flushFile, c.flushFolder, c.fate), c.expected)
            << "flush file " << c.flushFile << ", flush folder " << c.flushFolder << ", fate "
            << static_cast<int>(c.fate);
}

TEST(SimFileSystem, GarbledWritesAreTornOrWrong) {
    for (std::uint32_t seed = 0; seed < 50; ++seed) {
        SimFileSystem sim;
        // The name exists before the write, so only the data is at stake and File must still give
        // a value after the cut.
        sim.SetFile("/d/f", "");
        FsResult<FileHandle> h = sim.OpenForWrite("/d/f");
        ASSERT_TRUE(sim.Write(h.value, "0123456789"));
        // No Flush comes before this; flushed data would survive even a Garbled cut.
        sim.CutPowerNow(seed, SimFate::Garbled);
        sim.PowerOn();
        const std::optional<std::string> after = sim.File("/d/f");
        ASSERT_TRUE(after.has_value());
        EXPECT_NE(*after, "0123456789") << "seed " << seed;
        EXPECT_LE(after->size(), 10u);
    }
}

TEST(SimFileSystem, CutsAtTheChosenOperationAndStaysOffUntilPowerOn) {
    SimFileSystem sim;
    ASSERT_TRUE(sim.CreateFolders("/a/b"));
    const std::uint64_t before = sim.OpCount();
    // Two more operations succeed, the open and the write, and the next one meets the cut.
    sim.CutPowerAfter(2, 1);
    FsResult<FileHandle> h = sim.OpenForWrite("/a/b/f");
    EXPECT_TRUE(h.ok());
    EXPECT_TRUE(sim.Write(h.value, "x"));
    const FsStatus cut = sim.Flush(h.value);  // the third operation
    EXPECT_NE(cut.error.find("power"), std::string::npos) << cut.error;
    EXPECT_FALSE(sim.powered());
    EXPECT_FALSE(sim.Exists("/a/b"));
    // The operation that hit the cut is counted too: open, write and flush make 3.
    EXPECT_EQ(sim.OpCount(), before + 3);
    // The cut drops open handles, so h is stale from here on.
    EXPECT_EQ(sim.OpenFileCount(), 0);
    sim.PowerOn();
    EXPECT_TRUE(sim.Exists("/a/b"));  // folders are durable at once
    EXPECT_FALSE(sim.Exists("/a/b/f"));
}

TEST(SimFileSystem, InjectedFailuresHitOnceOrForGood) {
    SimFileSystem sim;
    sim.SetFile("/d/f", "old");
    sim.FailOnce(SimOp::Rename, "No space left on device");
    const FsStatus first = sim.Rename("/d/f", "/d/g");
    EXPECT_EQ(first.error, "rename '/d/f' to '/d/g': No space left on device");
    EXPECT_EQ(sim.File("/d/f"), "old");
    EXPECT_TRUE(sim.Rename("/d/f", "/d/g"));

    sim.FailAlways(SimOp::Write);
    FsResult<FileHandle> h = sim.OpenForWrite("/d/h");
    for (int i = 0; i < 3; ++i) EXPECT_NE(sim.Write(h.value, "x").error.find("Input/output error"), std::string::npos);
    // The open had already created the file, and the three failed writes added nothing to it.
    EXPECT_EQ(sim.File("/d/h"), "");
    sim.StopFailing();
    // A failed write leaves the handle usable.
    EXPECT_TRUE(sim.Write(h.value, "x"));
    EXPECT_EQ(sim.File("/d/h"), "x");
    EXPECT_TRUE(sim.Close(h.value));
    EXPECT_FALSE(sim.Close(h.value));  // a handle is gone once closed

    EXPECT_FALSE(sim.OpenForWrite("/missing/f").ok());
    // The file holds "old", 3 bytes, so a limit of 2 refuses it rather than returning a shortened
    // text.
    EXPECT_NE(sim.ReadFile("/d/g", 2).error.find("more than the limit of 2"), std::string::npos);
    EXPECT_EQ(sim.FileNames("/d"), (std::vector<std::string>{"g", "h"}));
}

}  // namespace
}  // namespace tide
