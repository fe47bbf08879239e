/*
 * Two separate queues, each with its own lock. Main-thread tasks wait in lstAct until RunActions,
 * called from Update, has counted down their frames; background actions wait in work_ for a single
 * worker thread. A failing main-thread task stays queued, whereas a failing background action is
 * logged and dropped. Destruction lets the worker empty its queue before joining it.
 */
#include "save/TaskController.h"

#include "platform/log/Log.h"
#include "platform/runtime/ThreadPriority.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace SaveManager {

void TaskController::RunOnMainThread(std::function<void()> action, int FramesSkip) {
    // The mutex is recursive because RunActions holds it while a task runs, and that task may
    // queue another from the same thread.
    std::lock_guard lock(lockObject);
    lstAct.push_back({FramesSkip, std::move(action), false});
}

// The worker is woken after the lock is let go, so that it cannot take the lock, and the main
// thread's core, while the main thread still holds it.
void TaskController::RunOnBackground(std::function<void()> action) {
    if (threading == tide::Threading::Inline) {
        RunGuarded(action);
        return;
    }
    {
        std::lock_guard lock(workLock_);
        if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
        work_.push_back(std::move(action));
    }
    // Wakes all, since the worker and callers of WaitForBackground sleep on the same condition.
    workChanged_.notify_all();
}

void TaskController::Work() {
    tide::LowerThisThreadPriority();
    std::unique_lock lock(workLock_);
    for (;;) {
        workChanged_.wait(lock, [this] { return stopping_ || !work_.empty(); });
        // Stopping alone does not end the loop: the queue is drained first.
        if (work_.empty()) return;  // stopping, nothing left
        std::function<void()> action = std::move(work_.front());
        work_.pop_front();
        // Set under the same lock as the pop, so a waiter never sees an empty queue while the
        // action has yet to run.
        busy_ = true;
        lock.unlock();
        RunGuarded(action);
        lock.lock();
        busy_ = false;
        workChanged_.notify_all();
    }
}

// An exception leaving the worker's thread function would end the program, so it stops here.
void TaskController::RunGuarded(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        tide::Log::Error("background work failed: {}", e.what());
    } catch (...) {
        tide::Log::Error("background work failed");
    }
}

// Must not be called from a background action on the worker: busy_ stays true until that action
// returns, so the wait would never end.
void TaskController::WaitForBackground() {
    std::unique_lock lock(workLock_);
    workChanged_.wait(lock, [this] { return work_.empty() && !busy_; });
}

TaskController::~TaskController() {
    {
        std::lock_guard lock(workLock_);
        stopping_ = true;
        workChanged_.notify_all();
    }
    if (worker_.joinable()) worker_.join();
}

std::size_t TaskController::pendingCount() {
    std::lock_guard lock(lockObject);
    return lstAct.size();
}

void TaskController::RunActions() {
    std::lock_guard lock(lockObject);
    std::size_t i = 0;
    while (i < lstAct.size()) {
        TaskToRun& task = lstAct[i];
        // With FramesSkip 2, two passes count down and the third runs the task. The size is read
        // anew each turn, so a task queued with 0 by a running one runs in this same pass.
        if (task.FramesSkip > 0) {
            --task.FramesSkip;
            ++i;
            continue;
        }
        try {
            task.Action();
            lstAct.erase(lstAct.begin() + static_cast<std::ptrdiff_t>(i));
        } catch (const std::exception& e) {
            // It stays queued and runs again next pass; say so once rather than every frame.
            if (!lstAct[i].failedOnce) tide::Log::Error("a queued task on {} failed and will be retried: {}", DebugName(), e.what());
            lstAct[i].failedOnce = true;
            ++i;
        } catch (...) {
            if (!lstAct[i].failedOnce) tide::Log::Error("a queued task on {} failed and will be retried", DebugName());
            lstAct[i].failedOnce = true;
            ++i;
        }
    }
}

TIDE_COMPONENT(TaskController)

}  // namespace SaveManager
