/*
 * Checks the log that writes each analytics event as one JSON line to a file, and the reader that
 * turns the lines back into events. The fixture gives each test a folder of its own and removes it
 * before and after. Events are sent through the current services or straight to the log, then the
 * file is read back, also after a line was cut short or the writing process was killed.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "platform/log/Log.h"
#include "platform/services/Analytics.h"
#include "platform/services/AnalyticsEventLog.h"

namespace tide {
namespace {

class AnalyticsEventLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep runs at the same time out of each other's
        // folder.
        folder = std::filesystem::temp_directory_path() /
                 ("raft-analytics-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string Path() const { return (folder / AnalyticsEventLog::kFileName).string(); }

    std::filesystem::path folder;
};

TEST_F(AnalyticsEventLogTest, EveryEventIsOneLineTheReaderGivesBack) {
    {
        AnalyticsEventLog events(folder.string());
        events.Install();
        PublisherAnalytics::Current().DesignEvent("Session:2:Started", 90);
        PublisherAnalytics::Current().ProgressionEvent(ProgressionStatus::Complete, "Level 1", 0);
        // The quotes and the line break must be escaped, or the event would spread over two lines.
        // It has no value, so it reads back as nullopt and not as 0.
        AnalyticsPackage::Current().DesignEvent("LevelReached:Layer \"3\"\n");
    }
    // The log is gone: the silent defaults are back.
    PublisherAnalytics::Current().DesignEvent("nowhere", 1);

    const AnalyticsLogContents read = ReadAnalyticsEventLog(Path());
    EXPECT_EQ(read.skippedLines, 0);
    const std::vector<AnalyticsEvent> expected{
        {"publisher", "design", "Session:2:Started", 90.0, {}},
        {"publisher", "progression", "Level 1", 0.0, "Complete"},
        {"package", "design", "LevelReached:Layer \"3\"\n", std::nullopt, {}},
    };
    EXPECT_EQ(read.events, expected);
    ASSERT_EQ(read.times.size(), 3u);
    // A time such as 2026-12-26T03:00:00.000Z has 10 + 1 + 12 + 1 = 24 characters.
    EXPECT_EQ(read.times[0].size(), 24u) << read.times[0];
    EXPECT_EQ(read.times[0].back(), 'Z') << "UTC";

    std::ifstream in(Path());
    std::string first;
    std::getline(in, first);
    // A search from the end limited to position 0, so it finds the text only at the very start of
    // the line.
    EXPECT_EQ(first.rfind("{\"time\":", 0), 0u) << first;
    EXPECT_NE(first.find("\"service\":\"publisher\",\"kind\":\"design\",\"name\":\"Session:2:Started\",\"value\":90"),
              std::string::npos)
        << first;
}

TEST_F(AnalyticsEventLogTest, TheSettingKeepsEventsOutOfTheFileAndTheEchoStillShowsThem) {
    LogCapture log;
    bool on = false;
    AnalyticsEventLog events(folder.string());
    // Asked again for each event, so flipping the variable takes effect at the next one without a
    // new log.
    events.enabled = [&] { return on; };
    events.echo = true;
    events.DesignEvent("GameLaunched", 0);
    EXPECT_FALSE(std::filesystem::exists(Path())) << "nothing is created while the log is off";
    on = true;
    events.DesignEvent("Session:1:Started", 0);
    const auto read = ReadAnalyticsEventLog(Path());
    ASSERT_EQ(read.events.size(), 1u);
    EXPECT_EQ(read.events[0].name, "Session:1:Started");
    // Both events were echoed, though only the second reached the file.
    EXPECT_EQ(log.Count(LogLevel::Info, "analytics: {"), 2);
}

TEST_F(AnalyticsEventLogTest, ATornLastLineIsSkippedAndTheNextRunStartsAfterIt) {
    std::filesystem::create_directories(folder);
    {
        std::ofstream out(Path(), std::ios::binary);
        out << R"({"time":"2026-12-26T03:00:00.000Z","service":"publisher","kind":"design","name":"A","value":1})"
            << "\n"
            << R"({"time":"2026-12-26T03:00:01.000Z","service":"publ)";
    }
    EXPECT_EQ(ReadAnalyticsEventLog(Path()).skippedLines, 1);
    // The torn line has no line break, so the new log must begin a fresh line; otherwise B would
    // be glued to the torn text and lost with it.
    AnalyticsEventLog(folder.string()).DesignEvent("B", 2);
    const auto read = ReadAnalyticsEventLog(Path());
    EXPECT_EQ(read.skippedLines, 1);
    ASSERT_EQ(read.events.size(), 2u);
    EXPECT_EQ(read.events[0].name, "A");
    EXPECT_EQ(read.events[1].name, "B");
}

TEST_F(AnalyticsEventLogTest, AFolderThatCannotHoldTheLogIsOneErrorAndPlayGoesOn) {
    std::filesystem::create_directories(folder);
    // A plain file stands where the folder should be, so the log can neither create the folder nor
    // open a file in it.
    std::ofstream(folder / "file") << "x";
    LogCapture log;
    AnalyticsEventLog events((folder / "file").string());
    events.DesignEvent("A", 1);
    events.DesignEvent("B", 2);
    EXPECT_EQ(log.Count(LogLevel::Error, "cannot open the event log"), 1);
}

// Names that tell a whole line from a torn one: "n|....|n".
std::string Marked(int n) { return std::to_string(n) + "|" + std::string(3000, 'x') + "|" + std::to_string(n); }

TEST_F(AnalyticsEventLogTest, KillsAtRandomMomentsLoseNoWholeEvent) {
    // The fixed seed repeats the waiting times, though not the exact point at which a kill lands.
    std::mt19937 random(17);
    std::size_t seen = 0;
    for (int round = 0; round < 12; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The folder's name was worked out before the fork, so the child writes where the
            // parent reads, although the name holds the parent's process id.
            AnalyticsEventLog events(folder.string());
            // Counts up to a million are exact in a float, so the value gives n back unchanged. A
            // child that gets through them all leaves by _exit, which skips the TearDown that
            // would delete the folder.
            for (int n = 0; n < 1'000'000; ++n) events.DesignEvent(Marked(n), static_cast<float>(n));
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution(2000, 20000)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A kill may tear the line being written; the reader skips it and the next run starts on a
        // fresh line, so every whole event survives: each run's counts go 0, 1, 2, ... without a gap.
        // The full log is moved aside now and then (always at a run's start); both files are read.
        for (const std::string& path : {Path() + ".old", Path()}) {
            const auto read = ReadAnalyticsEventLog(path);
            ASSERT_TRUE(read.error.empty()) << read.error;
            // Each round kills one child, which can tear at most one line, so round 0 allows one
            // skipped line and round 11 twelve.
            EXPECT_LE(read.skippedLines, round + 1);
            // With -1 the first event of each file has to be 0, as a file begins with the start of
            // a run.
            int previous = -1;
            for (const auto& e : read.events) {
                const int n = static_cast<int>(*e.value);
                ASSERT_EQ(e.name, Marked(n));
                ASSERT_TRUE(n == 0 || n == previous + 1) << "round " << round << ": " << n << " after " << previous;
                previous = n;
            }
            // Files are read again in later rounds, so events count more than once; the sum only
            // proves that something was written.
            seen += read.events.size();
        }
    }
    EXPECT_GT(seen, 0u);
}

}  // namespace
}  // namespace tide
