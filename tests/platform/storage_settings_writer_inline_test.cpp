// Without threads (the browser page) the settings writer writes inside Post, with the same crash-safe
// replace and the same failure handling.

#include "platform/log/Log.h"
#include "platform/storage/SettingsWriter.h"
#include "platform/storage/SimFileSystem.h"

#include <gtest/gtest.h>

namespace tide {
namespace {

TEST(SettingsWriterInline, PostWritesBeforeItReturnsAndAFailureKeepsTheOldFile) {
    SimFileSystem sim;
    ASSERT_TRUE(sim.CreateFolders("/data"));
    SettingsWriter writer(sim, "/data/settings.json", Threading::Inline);

    writer.Post("one", 1);
    EXPECT_EQ(sim.File("/data/settings.json"), "one");
    EXPECT_EQ(writer.savedGeneration(), 1u);

    {
        LogCapture expected;
        sim.FailOnce(SimOp::Rename);
        writer.Post("two", 2);
        EXPECT_EQ(expected.Count(LogLevel::Error, "could not save"), 1);
    }
    EXPECT_EQ(sim.File("/data/settings.json"), "one");
    EXPECT_FALSE(sim.File(SettingsWriter::TempPathFor("/data/settings.json")));
    EXPECT_EQ(writer.savedGeneration(), 1u);

    writer.Post("three", 3);
    writer.WaitUntilIdle();  // nothing to wait for, and it must not hang
    EXPECT_EQ(sim.File("/data/settings.json"), "three");
    EXPECT_EQ(writer.savedGeneration(), 3u);
}

}  // namespace
}  // namespace tide
