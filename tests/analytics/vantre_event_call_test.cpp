/*
 * Runs VantreEventCall through whole launches of the game on a simulated disk and checks the
 * events it sends, the lines it logs and the settings it leaves behind. A Launch built on the disk
 * of an earlier one acts as the next run of the game. Dates come from fakeNow, which the tests
 * move by hand, while played time comes from the frames the driver runs, so the two clocks advance
 * independently.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "analytics/BinaryDateTime.h"
#include "analytics/VantreEventCall.h"
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Analytics.h"
#include "platform/storage/SettingsSystem.h"
#include "platform/storage/SimFileSystem.h"
#include "platform/storage/StoredSettings.h"

namespace raft::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// Midday in June: no zone changes its clock near it.
const Clock::time_point kFirstQuit = Clock::from_time_t(1781697600);  // 2026-06-17 12:00 UTC
Clock::time_point fakeNow = kFirstQuit;

// One launch of the game on stored settings that outlive it; the events go to a recorder.
struct Launch {
    // Declared ahead of the engine and the system because the system is built from both; members
    // are destroyed in reverse order, so the system goes before what it refers to.
    tide::StoredSettings settings;
    tide::Engine engine;
    tide::SettingsSystem system{engine, settings};
    tide::HeadlessDriver driver{engine, 60};
    tide::AnalyticsRecorder events;
    tide::LogCapture log;
    VantreEventCall* calls = nullptr;

    Launch(tide::SimFileSystem& disk, bool idle = false) : settings("/data", disk) {
        events.Install();
        // Replaced before the component is created, so none of its callbacks can read the real
        // clock. The lambda reads fakeNow at the time of the call, so a test can move the time
        // while a launch is running.
        VantreEventCall::wallClock = [] { return fakeNow; };
        calls = &engine.scene().CreateObject("Analytics").AddComponent<VantreEventCall>();
        calls->isArcadeIdle = idle;
        // The session events are out by the time the constructor returns, which is why tests can
        // check them at once. This frame also counts towards played time.
        driver.RunFrames(1);
    }
    // wallClock is static and would otherwise stay faked after the launch is gone.
    ~Launch() { VantreEventCall::wallClock = &Clock::now; }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : events.events()) names.push_back(e.name);
        return names;
    }
};

class VantreEventCallTest : public ::testing::Test {
protected:
    // Ten minutes before the quit time, so a date stored at start-up could not pass for the one
    // stored at quit.
    void SetUp() override { fakeNow = kFirstQuit - 10min; }
    tide::SimFileSystem disk;
};

TEST_F(VantreEventCallTest, FirstRunSendsTheLaunchAndTheFirstSession) {
    Launch run(disk);
    ASSERT_EQ(run.events.events().size(), 2u);
    EXPECT_EQ(run.events.events()[0], (tide::AnalyticsEvent{"publisher", "design", "GameLaunched", 0.0, {}}));
    EXPECT_EQ(run.events.events()[1], (tide::AnalyticsEvent{"publisher", "design", "Session:1:Started", 0.0, {}}));
    const auto lines = run.log.Lines(tide::LogLevel::Info);
    const auto first = std::find(lines.begin(), lines.end(), "1st Session");
    ASSERT_NE(first, lines.end());
    // The second search begins at the greeting, so a distance of 1 means the very next line.
    EXPECT_EQ(std::find(first, lines.end(), "sessions: 1") - first, 1) << "the count follows the greeting";
    // The default of -1 differs from the expected value, so a key that was never written fails
    // here.
    EXPECT_EQ(run.settings.GetInt("first_launch", -1), 1);
    EXPECT_EQ(run.settings.GetInt("SessionStarted", -1), 1);
    EXPECT_EQ(run.log.Count(tide::LogLevel::Warning), 0);
}

TEST_F(VantreEventCallTest, QuitStoresTheSessionEndAndSendsThePlayedTime) {
    Launch run(disk);
    // The constructor already ran one frame: 180 frames at 60 a second make 3 seconds.
    run.driver.RunFrames(179);  // 3 real seconds in all
    fakeNow = kFirstQuit;
    run.engine.Quit();
    const auto& last = run.events.events().back();
    EXPECT_EQ(last.name, "Session:1:Played");
    EXPECT_NEAR(*last.value, 3.0, 1e-3);
    EXPECT_TRUE(run.log.Contains("Session Time: 3"));
    const std::string stored = run.settings.GetString("lastSessionDate", "");
    // Read as a signed 64-bit number, a value with its top bit set is negative, hence the minus
    // sign.
    EXPECT_EQ(stored.front(), '-') << "a local time has bit 63 set";
    const auto back = analytics::LocalDateTime::Parse(stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->utcTicks, analytics::LocalDateTime::From(kFirstQuit).utcTicks);
    // The quit is 1,781,697,600 s after 1970, which is itself 62,135,596,800 s after year 1. The
    // sum, 63,917,294,400 s, times 10,000,000 ticks a second gives this number.
    EXPECT_EQ(back->utcTicks, 639'172'944'000'000'000) << "ticks since 0001-01-01 UTC";
}

TEST_F(VantreEventCallTest, SecondRunNinetyMinutesLaterSendsNinety) {
    {
        // The block closes the first run completely before the second opens the same disk.
        Launch first(disk);
        fakeNow = kFirstQuit;
        first.engine.Quit();
    }
    fakeNow = kFirstQuit + 90min;
    Launch second(disk);
    ASSERT_EQ(second.Names(), std::vector<std::string>{"Session:2:Started"}) << "the launch event is sent once ever";
    EXPECT_EQ(second.events.events()[0].value, 90.0);
    EXPECT_TRUE(second.log.Contains("Sessions are: 2 and time since last session is: 90"));
    EXPECT_EQ(second.calls->timeSinceLastSession, 90.0f);
    EXPECT_EQ(second.settings.GetInt("SessionStarted", -1), 2);
}

TEST_F(VantreEventCallTest, TheCountStopsAtOneHundred) {
    {
        // Seeds a player who has already reached the limit. The first_launch flag keeps the launch
        // event out, and the valid date leaves the count as the reason for the silence.
        tide::StoredSettings s("/data", disk);
        s.SetInt("first_launch", 1);
        s.SetInt("SessionStarted", 100);
        s.SetString("lastSessionDate", std::to_string(analytics::LocalDateTime::From(kFirstQuit).ToBinary()));
    }
    Launch run(disk);
    EXPECT_TRUE(run.events.events().empty());
    EXPECT_FALSE(run.log.Contains("sessions:"));
    EXPECT_EQ(run.settings.GetInt("SessionStarted", -1), 100);
    run.engine.Quit();
    // The limit stops new session starts, but the played time is still sent, under the unchanged
    // number.
    EXPECT_EQ(run.Names(), std::vector<std::string>{"Session:100:Played"});
}

TEST_F(VantreEventCallTest, AMissingOrBrokenLastDateSendsZeroWithOneWarning) {
    // Being a number is not enough: 12345 and -1 are refused as dates too. The last entry, near
    // 1e20, does not fit in 64 bits.
    for (const char* stored : {"", "soon", "12345", "-1", "99999999999999999999"}) {
        SCOPED_TRACE(stored);
        // A new disk for each case, because a launch raises the stored count and the next case
        // again expects session 4.
        tide::SimFileSystem fresh;
        {
            tide::StoredSettings s("/data", fresh);
            s.SetInt("first_launch", 1);
            s.SetInt("SessionStarted", 3);
            // An entry without characters is not written at all, which covers the missing key.
            if (*stored) s.SetString("lastSessionDate", stored);
        }
        Launch run(fresh);
        ASSERT_EQ(run.Names(), std::vector<std::string>{"Session:4:Started"});
        EXPECT_EQ(run.events.events()[0].value, 0.0);
        EXPECT_EQ(run.log.Count(tide::LogLevel::Warning, "lastSessionDate"), 1);
    }
}

TEST_F(VantreEventCallTest, LevelEventsNameTheLevelFromOne) {
    Launch run(disk);
    run.events.Clear();
    run.calls->LevelCompleted(0);
    run.calls->LevelStarted(4);
    // The largest 32-bit int: adding one in that type would overflow, so the level number has to
    // be widened first.
    run.calls->LevelFailed(2147483647);
    const std::vector<tide::AnalyticsEvent> expected{
        {"publisher", "progression", "Level 1", 0.0, "Complete"},
        {"publisher", "progression", "Level 5", 0.0, "Start"},
        {"publisher", "progression", "Level 2147483648", 0.0, "Fail"},
    };
    EXPECT_EQ(run.events.events(), expected);
    EXPECT_TRUE(run.log.Contains("Level Completed: 1"));
    EXPECT_TRUE(run.log.Contains("Level started: 5"));
    EXPECT_TRUE(run.log.Contains("Level Failed: 2147483648"));
}

TEST_F(VantreEventCallTest, IdleModeOffSendsNoLevelOrPlaytimeEvents) {
    Launch run(disk, false);
    run.events.Clear();
    run.calls->LevelReached("Layer 3");
    run.driver.RunSeconds(61);
    EXPECT_TRUE(run.events.events().empty());
    EXPECT_FALSE(run.settings.HasKey("totalPlaytime"));
}

TEST_F(VantreEventCallTest, IdleModeOnReportsLevelsAndEachRealMinuteOfPlay) {
    {
        tide::StoredSettings s("/data", disk);
        // Play time from earlier runs; the first full minute must report 100 + 60 = 160.
        s.SetFloat("totalPlaytime", 100);
    }
    Launch run(disk, true);
    run.events.Clear();
    run.calls->LevelReached("Layer 3");
    ASSERT_EQ(run.events.events().size(), 1u);
    EXPECT_EQ(run.events.events()[0], (tide::AnalyticsEvent{"package", "design", "LevelReached:Layer 3", {}, {}}));
    EXPECT_TRUE(run.log.Contains("Level Reached: Layer 3"));

    // Game time at a quarter speed: the play-time clock is the real one.
    tide::Time::SetTimeScale(0.25f);
    // Stops just short of a minute. The next second crosses it, at about 60.5 real seconds, when
    // barely 15 seconds of game time have passed.
    run.driver.RunSeconds(59.5f);
    EXPECT_EQ(run.events.events().size(), 1u);
    run.driver.RunSeconds(1);
    ASSERT_EQ(run.events.events().size(), 2u);
    EXPECT_EQ(run.events.events()[1].service, "package");
    EXPECT_EQ(run.events.events()[1].name, "PlaytimeReached:160");
    EXPECT_TRUE(run.log.Contains("Playtime Reached: 160 seconds"));
    EXPECT_FLOAT_EQ(run.settings.GetFloat("totalPlaytime", 0), 160);
    run.driver.RunSeconds(60);
    EXPECT_EQ(run.events.events().back().name, "PlaytimeReached:220");
}

TEST_F(VantreEventCallTest, ASecondInstanceDestroysItsObjectAndTheFirstStaysAcrossLoads) {
    Launch run(disk);
    auto& extra = run.engine.scene().CreateObject("Extra");
    extra.AddComponent<VantreEventCall>();
    run.driver.RunFrames(1);
    EXPECT_EQ(run.engine.scene().Find("/Extra"), nullptr);
    // Comparing pointers shows that the original survived, not a replacement; the same check is
    // repeated after the scene load.
    EXPECT_EQ(VantreEventCall::Instance(), run.calls);
    EXPECT_EQ(run.Names().size(), 2u) << "the copy sent nothing";

    run.engine.LoadScene([](tide::Scene& s) { s.CreateObject("Other"); });
    run.driver.RunFrames(1);
    EXPECT_EQ(VantreEventCall::Instance(), run.calls);
    EXPECT_NE(run.engine.scene().Find("/Analytics"), nullptr);
}

}  // namespace
}  // namespace raft::test
