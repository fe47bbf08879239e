// Kills a headless run of the game at random moments while it saves every period, again and again:
// every kill must leave stored settings that load cleanly and a save that never goes backwards.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "platform/log/Log.h"
#include "platform/storage/PosixFileSystem.h"
#include "platform/storage/StoredSettings.h"
#include "save/SaveData.h"

extern char** environ;

namespace raft {
namespace {

namespace fs = std::filesystem;

pid_t Spawn(const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The value kept by the run, or -1 when nothing was saved yet. Fails the test on a torn store.
long long StoredValue(const fs::path& data) {
    tide::PosixFileSystem files;
    tide::LogCapture log;
    tide::StoredSettings settings(data.string(), files);
    EXPECT_EQ(log.Count(tide::LogLevel::Error), 0) << "the settings file must always load";
    const std::string text = settings.GetString("save_data", "");
    if (text.empty()) return -1;
    std::string error;
    auto doc = SaveManager::SaveData::FromJson(text, error);
    EXPECT_TRUE(doc) << error << ": " << text;
    if (!doc) return -2;
    SaveManager::SavedEntityData* record = doc->Find("thing");
    return record ? record->GetValue("value", 0) : -1;
}

TEST(SaveKillTest, AKilledRunNeverLeavesATornOrOlderSave) {
    const char* env = std::getenv("RAFT_SAVE_KILLS");
    const int kills = env ? std::max(1, std::atoi(env)) : 100;
    const fs::path dir = fs::temp_directory_path() / ("raft-kill-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    std::mt19937 random(1234);
    auto runGame = [&](int k) {
        // Each run counts up from its own base, saving every period.
        const fs::path script = dir / "run.script";
        {
            std::ofstream out(script);
            for (int i = 1; i <= 2000; ++i)
                out << "call /Thing:SavedObjectController.SetValue " << (k + 1) * 10000 + i << "\nwait 2.05\n";
        }
        return Spawn({RAFT_DIVER_BINARY, "--headless", "--scene", RAFT_TEST_SCENES "/save_kill.json", "--script",
                      script.string(), "--data-dir", (dir / "data").string()});
    };
    // One whole run tells how long a run takes on this machine and build; kills land inside that.
    const auto start = std::chrono::steady_clock::now();
    const pid_t first = runGame(0);
    ASSERT_GT(first, 0);
    int status = 0;
    ::waitpid(first, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unkilled run must succeed";
    const auto runTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    long long last = StoredValue(dir / "data");
    ASSERT_EQ(last, 12000);
    int killedMidRun = 0;
    for (int k = 1; k <= kills; ++k) {
        const pid_t pid = runGame(k);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<long long>(0, runTime.count())(random)));
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) ++killedMidRun;
        const long long now = StoredValue(dir / "data");
        ASSERT_GE(now, last) << "kill " << k << ": the save went backwards";
        last = now;
    }
    fs::remove_all(dir);
    // Timing on a busy machine varies; the test only needs kills that landed while the game ran.
    EXPECT_GT(killedMidRun, 0) << "no kill landed while the game ran";
    RecordProperty("killedMidRun", killedMidRun);
}

}  // namespace
}  // namespace raft
