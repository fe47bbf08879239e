#pragma once
// A small queue that runs work on the main thread a number of frames after any thread hands it in,
// and runs work on a new background thread. The save manager converts its document to text in the
// background and hands the storing back here.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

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
    // Any thread. Starts `action` on a new thread of its own.
    void RunOnBackground(std::function<void()> action);
    // Waits for every background action started here (on destruction and on quit, so no thread outlives
    // the objects its work refers to).
    void WaitForBackground();

    void Update() override { RunActions(); }
    void OnDestroy() override { WaitForBackground(); }
    ~TaskController() override { WaitForBackground(); }

    std::size_t pendingCount();

private:
    void RunActions();
    void ReapFinished();

    std::recursive_mutex lockObject;
    // A deque keeps the running task in place while its action appends more.
    std::deque<TaskToRun> lstAct;

    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex workersLock_;
    std::vector<Worker> workers_;
};

}  // namespace SaveManager
