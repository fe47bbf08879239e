// Kills a process that is saving stored settings through the real disk, again and again, and checks that
// every kill leaves a whole document: the one before the interrupted save or the one after it.

#include "platform/log/Log.h"
#include "platform/storage/PosixFileSystem.h"
#include "platform/storage/StoredSettings.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

extern char** environ;

namespace tide {
namespace {

constexpr std::size_t kBigTextBytes = 64 * 1024;

// Must match BigText in tests/support/SettingsChild.cpp.
std::string BigText(int n, std::size_t bytes) {
    static const std::string kPattern = "raft \"diver\" \\ tab\t line\n \x01 p\u00e9che \u2713 ";
    const std::string head = std::to_string(n) + "|";
    const std::string tail = "|" + std::to_string(n);
    std::string text = head;
    while (text.size() + kPattern.size() + tail.size() <= bytes) text += kPattern;
    text.append(bytes > text.size() + tail.size() ? bytes - text.size() - tail.size() : 0, '.');
    return text + tail;
}

// The child, killed for good when this goes out of scope.
class Child {
public:
    explicit Child(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        readEnd_ = fds[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
    }
    ~Child() {
        Kill();
        if (readEnd_ >= 0) ::close(readEnd_);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }

    // Waits for the child's "ready" line.
    bool WaitForReady(std::chrono::milliseconds timeout) {
        std::string seen;
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (seen.find("ready\n") == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{readEnd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[64];
            const ssize_t n = ::read(readEnd_, buffer, sizeof buffer);
            if (n <= 0) return false;  // the child exited
            seen.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }

    // SIGKILL and reap; returns true if the signal is what ended the child.
    bool Kill() {
        if (pid_ <= 0) return false;
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t pid_ = -1;
    int readEnd_ = -1;
};

int KillCount() {
    const char* text = std::getenv("TIDE_CRASH_KILLS");
    return text ? std::max(1, std::atoi(text)) : 150;
}

TEST(StoredSettingsCrash, KilledWhileSavingLeavesAWholeOldOrNewFile) {
    const std::string folder = ::testing::TempDir() + "tmp/settings_crash_" + std::to_string(::getpid());
    std::filesystem::remove_all(folder);
    struct Cleanup {
        std::string path;
        ~Cleanup() { std::filesystem::remove_all(path); }
    } cleanup{folder};

    const int kills = KillCount();
    std::mt19937 rng(20261223);
    PosixFileSystem fs;
    int lastCounter = 0, midSaveKills = 0;
    bool fileSeen = false;
    // The first run is long and measures how fast this build saves (sanitizer builds are several times
    // slower); after that each kill falls at random within about four saves of the child's start. Slow
    // builds stop at a time budget rather than at the full count.
    const std::chrono::microseconds calibration = std::chrono::milliseconds(300);
    std::chrono::microseconds maxDelay = calibration;
    const auto budgetEnd = std::chrono::steady_clock::now() + std::chrono::seconds(12);
    int done = 0;
    for (int i = 0; i < kills && (i < 30 || std::chrono::steady_clock::now() < budgetEnd); ++i, ++done) {
        SCOPED_TRACE("kill " + std::to_string(i));
        Child child({RAFT_TEST_CHILD, folder, std::to_string(kBigTextBytes)});
        ASSERT_TRUE(child.started()) << RAFT_TEST_CHILD;
        ASSERT_TRUE(child.WaitForReady(std::chrono::seconds(20)));
        const auto delay =
            i == 0 ? calibration
                   : std::chrono::microseconds(std::uniform_int_distribution<std::int64_t>(0, maxDelay.count())(rng));
        std::this_thread::sleep_for(delay);
        ASSERT_TRUE(child.Kill());
        if (fs.Exists(folder + "/settings.json.tmp")) ++midSaveKills;

        LogCapture log;
        StoredSettings s(folder, fs);
        ASSERT_EQ(log.entries().size(), 0u) << log.entries()[0].text;
        if (!s.HasKey("counter")) {
            ASSERT_FALSE(fileSeen) << "the file went missing";
            ASSERT_GT(i, 0) << "the child saved nothing in " << calibration.count() << " us";
            continue;
        }
        fileSeen = true;
        const int n = s.GetInt("counter");
        ASSERT_GE(n, lastCounter) << "an older file came back";
        ASSERT_EQ(s.GetFloat("counterFloat"), static_cast<float>(n));
        ASSERT_EQ(s.GetString("counterText"), std::to_string(n));
        ASSERT_TRUE(s.GetString("big") == BigText(n, kBigTextBytes)) << "the big text does not match counter " << n;
        lastCounter = n;
        if (i == 0)
            maxDelay = std::clamp<std::chrono::microseconds>(4 * calibration / n, std::chrono::milliseconds(5),
                                                             std::chrono::milliseconds(200));
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find("unreadable"), std::string::npos) << entry.path();
    // The kills really landed in the middle of saves, and the child got on between them.
    EXPECT_GT(midSaveKills, 0) << "none of " << done << " kills found a save in progress";
    EXPECT_GT(lastCounter, done);
}

}  // namespace
}  // namespace tide
