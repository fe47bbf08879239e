#pragma once
// A small queue that runs work on the main thread a number of frames after any thread hands it in,
// and runs work in the background. The save manager converts its document to text in the background
// and hands the storing back here. Background work runs on one worker thread per controller, made on
// first use: handing work over costs a lock, not a thread start, and no work outlives the controller.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/runtime/Threading.h"
#include "platform/scene/Component.h"

namespace SaveManager {

class TaskController : public tide::Behaviour {
public:
    struct TaskToRun {
        int32_t FramesSkip = 0;
        std::function<void()> Action;
        bool failedOnce = false;  // a failing task is reported once, then retried quietly
    };

    // Any thread. Runs `action` on the main thread in the (FramesSkip + 1)-th pass that sees it.
    void RunOnMainThread(std::function<void()> action, int FramesSkip);
    // Any thread. Runs `action` on the background worker, in hand-in order (inline, before it returns,
    // where there are no threads).
    void RunOnBackground(std::function<void()> action);
    // Waits until every background action handed in so far has run (on destruction and on quit, so no
    // work outlives the objects it refers to).
    void WaitForBackground();

    void Update() override { RunActions(); }
    void OnDestroy() override { WaitForBackground(); }
    ~TaskController() override;

    std::size_t pendingCount();

    tide::Threading threading = tide::kDefaultThreading;

private:
    void RunActions();
    void Work();
    void RunGuarded(const std::function<void()>& action);

    std::recursive_mutex lockObject;
    // A deque keeps the running task in place while its action appends more.
    std::deque<TaskToRun> lstAct;

    std::mutex workLock_;
    std::condition_variable workChanged_;
    std::deque<std::function<void()>> work_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace SaveManager
