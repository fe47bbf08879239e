/*
 * Checks when a changed setting is written to a simulated disk: some time after the change during
 * play, but at once on quitting or losing focus. Each writing test builds the store first and then
 * the system that ties it to the engine, and reaches it through Settings().
 */
#include <gtest/gtest.h>

#include "platform/storage/SettingsSystem.h"
#include "platform/storage/SimFileSystem.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

class SettingsSystemTest : public test::EngineTest {
protected:
    SimFileSystem files;
    bool Saved(std::string_view fragment) {
        auto text = files.File("/data/settings.json");
        return text && text->find(fragment) != std::string::npos;
    }
};

TEST_F(SettingsSystemTest, AChangeReachesTheDiskWithinASecondOfPlay) {
    StoredSettings settings("/data", files);
    SettingsSystem system(engine, settings);
    Frames(1);
    Settings().SetInt("money", 42);
    Frames(3);
    // Lets any write already under way finish first. Otherwise the check below could pass merely
    // because the write was late.
    settings.WaitUntilIdle();
    EXPECT_FALSE(Saved("42")) << "writes wait for the change to settle";
    Frames(60);
    settings.WaitUntilIdle();
    EXPECT_TRUE(Saved("\"money\": 42")) << files.File("/data/settings.json").value_or("(no file)");
}

TEST_F(SettingsSystemTest, QuitWritesAChangeMadeJustBefore) {
    StoredSettings settings("/data", files);
    SettingsSystem system(engine, settings);
    Settings().SetString("raftUnlock", "2");
    // No frames run and nothing waits after this call, so the write must be complete when Quit
    // returns.
    engine.Quit();
    EXPECT_TRUE(Saved("raftUnlock"));
}

TEST_F(SettingsSystemTest, PausingWritesAChangeMadeJustBefore) {
    StoredSettings settings("/data", files);
    SettingsSystem system(engine, settings);
    Frames(1);
    Settings().SetInt("settings.sound", 0);
    engine.FocusLost();
    EXPECT_TRUE(Saved("\"settings.sound\": 0"));
}

TEST_F(SettingsSystemTest, UsingSettingsBeforeSetUpIsAClearError) {
    EXPECT_FALSE(HasSettings());
    EXPECT_THROW(Settings(), ContentError);
}

}  // namespace
}  // namespace tide
