#include "save/TaskController.h"

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"

namespace SaveManager {

void TaskController::RunOnMainThread(std::function<void()> action, int FramesSkip) {
    std::lock_guard lock(lockObject);
    lstAct.push_back({FramesSkip, std::move(action), false});
}

void TaskController::RunOnBackground(std::function<void()> action) {
    ReapFinished();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread t([action = std::move(action), done] {
        action();
        done->store(true, std::memory_order_release);
    });
    std::lock_guard lock(workersLock_);
    workers_.push_back({std::move(t), std::move(done)});
}

void TaskController::ReapFinished() {
    std::lock_guard lock(workersLock_);
    for (std::size_t i = 0; i < workers_.size();) {
        if (workers_[i].done->load(std::memory_order_acquire)) {
            workers_[i].thread.join();
            workers_[i] = std::move(workers_.back());
            workers_.pop_back();
        } else {
            ++i;
        }
    }
}

void TaskController::WaitForBackground() {
    std::vector<Worker> all;
    {
        std::lock_guard lock(workersLock_);
        all.swap(workers_);
    }
    for (Worker& w : all)
        if (w.thread.joinable()) w.thread.join();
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
