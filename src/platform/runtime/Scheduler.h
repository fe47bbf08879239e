#pragma once
// Runs routines and calls by name. Started routines and calls live in slot tables with generations,
// so a stale handle is simply ignored. Each component heads an intrusive list of its routines and of
// its calls, so stopping them is linear in their number. A waiting routine is linked into its wait's
// list through its own frame and a stop unlinks it, so a pass resumes what its list holds and checks
// nothing. The per-frame wait is inline: a third of the game's routines wait a frame at a time.

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/runtime/Coroutine.h"
#include "platform/runtime/Routine.h"
#include "platform/runtime/Time.h"
#include "platform/runtime/TimedWaits.h"
#include "platform/runtime/WaitList.h"

namespace tide {

class Component;
struct MethodInfo;

class Scheduler {
public:
    explicit Scheduler(const TimeState& time);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    static Scheduler& Current() { return *current_; }
    static void SetCurrent(Scheduler* s) { current_ = s; }

    RoutineHandle Start(Routine&& routine, Component& owner);
    void Stop(RoutineHandle handle);
    void StopAll(Component& owner);
    bool IsRunning(RoutineHandle handle) const;
    std::size_t routineCount() const { return liveRoutines_; }

    void CallLater(Component& owner, const MethodInfo& method, double delay, double period);
    // An empty name cancels all of the owner's calls.
    void CancelCalls(Component& owner, std::string_view name);
    bool IsCallPending(const Component& owner, std::string_view name) const;

    // Frame passes. BeginFrame and BeginPhysicsStep take the waits that began before the pass; those
    // begun after it (by handlers, or by the routines the pass resumes) wait for the next pass. Timed
    // waits due in one pass resume in order of due time, then of when they began.
    void BeginFrame() { frameDue_.Append(frameNext_); }
    void BeginPhysicsStep() { stepDue_.Append(stepNext_); }
    void RunPhysicsWaiters() { RunList(stepDue_); }
    void RunFrameWaiters();
    void RunCalls();

    // Called by the waits inside routines, with the waiting frame (the root or a nested routine).
    void WaitFrame(WaitNode& n) { frameNext_.PushBack(n); }
    void WaitStep(WaitNode& n) { stepNext_.PushBack(n); }
    void WaitTimed(WaitNode& n, double seconds, bool real);
    // A started routine reached its end (the handle is at its final suspension; it is destroyed later).
    void Ended(coro::coroutine_handle<Routine::promise_type> root) noexcept;

private:
    static constexpr uint32_t kNone = 0xffffffffu;
    struct RoutineSlot {
        coro::coroutine_handle<Routine::promise_type> root;
        Component* owner = nullptr;
        uint32_t generation = 0;
        uint32_t prev = kNone;
        uint32_t next = kNone;
    };
    struct CallSlot {
        Component* owner = nullptr;
        const MethodInfo* method = nullptr;
        double period = -1;
        uint32_t generation = 0;
        uint32_t prev = kNone;
        uint32_t next = kNone;
    };
    // Calls wait in a binary heap ordered by due time, then order.
    struct Timed {
        double due;
        uint64_t order;
        uint32_t slot;
        uint32_t generation;
    };
    struct LaterFirst {
        bool operator()(const Timed& a, const Timed& b) const {
            return a.due != b.due ? a.due > b.due : a.order > b.order;
        }
    };

    static coro::coroutine_handle<Routine::promise_type> Frame(WaitNode& n) {
        return coro::coroutine_handle<Routine::promise_type>::from_promise(static_cast<Routine::promise_type&>(n));
    }
    static void Resume(WaitNode& n) { Frame(n).resume(); }
    void RunList(WaitList& due) {
        while (!due.empty()) Resume(due.PopFront());
        if (reap_) Reap();
    }
    void RunTimed(TimedWaits& waits, double now);
    uint32_t NewSlot();
    void StopSlot(uint32_t slot);
    void StopRunning(coro::coroutine_handle<Routine::promise_type> root);
    void Release(uint32_t slot);
    void Reap();
    void ReleaseCall(uint32_t slot);
    void Push(std::vector<Timed>& heap, const Timed& t) {
        heap.push_back(t);
        std::push_heap(heap.begin(), heap.end(), LaterFirst{});
    }

    static inline Scheduler* current_ = nullptr;
    const TimeState& time_;
    std::vector<RoutineSlot> routines_;
    uint32_t freeRoutine_ = kNone;
    std::size_t liveRoutines_ = 0;
    WaitList frameNext_, frameDue_;
    WaitList stepNext_, stepDue_;
    TimedWaits timed_, realTimed_;
    // Routines that reached their end, destroyed at the end of the pass (not from inside their own
    // final suspension, which not every compiler leaves alone), linked through their frames; and those
    // stopped while running, which end once they come to a wait.
    WaitList ended_;
    std::vector<coro::coroutine_handle<Routine::promise_type>> stopped_, stoppedScratch_;
    bool reap_ = false;  // either holds something
    std::vector<CallSlot> calls_;
    uint32_t freeCall_ = kNone;
    std::vector<Timed> callQueue_;
    std::vector<Timed> callsDeferred_;
    uint64_t order_ = 0;
};

inline void Routine::promise_type::FrameAwaiter::await_suspend(coro::coroutine_handle<promise_type> h) const noexcept {
    Scheduler::Current().WaitFrame(h.promise());
}
inline void Routine::promise_type::StepAwaiter::await_suspend(coro::coroutine_handle<promise_type> h) const noexcept {
    Scheduler::Current().WaitStep(h.promise());
}
inline void Routine::promise_type::TimedAwaiter::await_suspend(coro::coroutine_handle<promise_type> h) const noexcept {
    Scheduler::Current().WaitTimed(h.promise(), seconds, real);
}
inline coro::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    coro::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.parent) {
        p.parent.promise().child = {};
        return p.parent;
    }
    Scheduler::Current().Ended(h);
    return coro::noop_coroutine();
}

}  // namespace tide
