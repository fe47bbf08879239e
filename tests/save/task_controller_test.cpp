/*
 * Exercises the save task queue: closures handed to RunOnMainThread run while frames are played,
 * and RunOnBackground work passes its result back through the same queue. Each test adds a
 * controller to a scene object, queues closures, plays frames and reads the string or counter they
 * wrote. The closures capture locals by reference, so the frames that run them must be played
 * before the test body ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include "platform/log/Log.h"
#include "save/TaskController.h"
#include "support/EngineFixture.h"

namespace raft {
namespace {

using TaskControllerTest = tide::test::EngineTest;

TEST_F(TaskControllerTest, TasksRunAfterTheirSkippedFramesInHandInOrder) {
    auto& q = Make("Save").AddComponent<SaveManager::TaskController>();
    std::string ran;
    q.RunOnMainThread([&] { ran += "a"; }, 0);
    // A skip of 2 lets two frames pass, so b runs in the third. The negative count below acts like
    // 0, so c runs in the first frame, behind a.
    q.RunOnMainThread([&] { ran += "b"; }, 2);
    q.RunOnMainThread([&] { ran += "c"; }, -4);
    Frames(1);
    EXPECT_EQ(ran, "ac");
    Frames(1);
    EXPECT_EQ(ran, "ac");
    Frames(1);
    EXPECT_EQ(ran, "acb");
}

TEST_F(TaskControllerTest, AFailingTaskIsRetriedAndTheOthersStillRun) {
    auto& q = Make("Save").AddComponent<SaveManager::TaskController>();
    int attempts = 0;
    std::string ran;
    q.RunOnMainThread(
        [&] {
            // Two attempts throw and the third appends x; y does not wait for the retries, hence
            // "yx".
            if (++attempts < 3) throw std::runtime_error("disk busy");
            ran += "x";
        },
        0);
    q.RunOnMainThread([&] { ran += "y"; }, 0);
    Frames(3);
    EXPECT_EQ(ran, "yx");
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(log.Count(tide::LogLevel::Error, "disk busy"), 1) << "reported once, not every frame";
}

TEST_F(TaskControllerTest, ATaskHandedInDuringAPassRunsInThatPass) {
    auto& q = Make("Save").AddComponent<SaveManager::TaskController>();
    std::string ran;
    q.RunOnMainThread(
        [&] {
            ran += "a";
            q.RunOnMainThread([&] { ran += "b"; }, 0);
        },
        0);
    Frames(1);
    EXPECT_EQ(ran, "ab");
}

TEST_F(TaskControllerTest, BackgroundWorkHandsItsResultToTheMainThread) {
    auto& q = Make("Save").AddComponent<SaveManager::TaskController>();
    std::atomic<bool> onMain{false};
    const auto mainId = std::this_thread::get_id();
    q.RunOnBackground([&] {
        EXPECT_NE(std::this_thread::get_id(), mainId);
        q.RunOnMainThread([&] { onMain = std::this_thread::get_id() == mainId; }, 0);
    });
    // Once this returns the hand-back is already queued, so the single frame below is enough to
    // run it.
    q.WaitForBackground();
    Frames(1);
    EXPECT_TRUE(onMain);
}

// Where there are no threads the background work runs inside the call; its hand-back still waits for
// the frame, and a failure is logged, not thrown at the caller.
TEST_F(TaskControllerTest, InlineBackgroundWorkRunsAtOnceAndStillHandsBackOnTheFrame) {
    auto& q = Make("Save").AddComponent<SaveManager::TaskController>();
    q.threading = tide::Threading::Inline;
    std::string ran;
    q.RunOnBackground([&] {
        ran += "work ";
        q.RunOnMainThread([&] { ran += "stored"; }, 0);
    });
    EXPECT_EQ(ran, "work ");
    {
        tide::LogCapture expected;
        q.RunOnBackground([] { throw std::runtime_error("disk gone"); });
        EXPECT_EQ(expected.Count(tide::LogLevel::Error, "disk gone"), 1);
    }
    q.WaitForBackground();
    Frames(1);
    EXPECT_EQ(ran, "work stored");
}

}  // namespace
}  // namespace raft
