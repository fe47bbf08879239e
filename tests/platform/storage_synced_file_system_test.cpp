// The browser's data folder lasts only once copied out: the hook must come after a save is durable on
// the file system below, and never for a save that failed (the old copy is the good one).

#include <mutex>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/storage/SimFileSystem.h"
#include "platform/storage/StoredSettings.h"
#include "platform/storage/SyncedFileSystem.h"

#include <gtest/gtest.h>

namespace tide {
namespace {

TEST(SyncedFileSystem, EachDurableSaveIsHandedOnOnceAndAFailedOneNever) {
    SimFileSystem sim;
    std::mutex lock;  // the hook runs on the thread that wrote
    std::vector<std::string> seen;  // the settings file as the hook found it
    SyncedFileSystem synced(sim, [&](const std::string& folder) {
        std::lock_guard<std::mutex> guard(lock);
        EXPECT_EQ(folder, "/data");
        seen.push_back(sim.File("/data/settings.json").value_or("(none)"));
    });
    StoredSettings settings("/data", synced);

    settings.SetInt("a", 1);
    ASSERT_TRUE(settings.Flush());
    {
        LogCapture expected;
        sim.FailOnce(SimOp::Rename);
        settings.SetInt("a", 2);
        EXPECT_FALSE(settings.Flush());
    }
    settings.SetInt("a", 3);
    ASSERT_TRUE(settings.Flush());

    std::lock_guard<std::mutex> guard(lock);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].find("\"a\": 1"), std::string::npos) << seen[0];
    EXPECT_NE(seen[1].find("\"a\": 3"), std::string::npos) << seen[1];
}

}  // namespace
}  // namespace tide
