#pragma once
// Runs routines and calls by name. Routines and calls live in slot tables with generations, so a
// stale handle or a queue entry of a stopped routine is simply ignored. Each component heads an
// intrusive list of its routines and of its calls, so stopping them is linear in their number.
// The per-frame wait and resume are inline: a third of the game's routines wait a frame at a time.

#include <algorithm>
#include "platform/runtime/Coroutine.h"
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/runtime/Routine.h"
#include "platform/runtime/Time.h"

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
    // begun after it (by handlers, or by the routines the pass resumes) wait for the next pass.
    void BeginFrame() { Take(frameWaiters_, frameDue_); }
    void BeginPhysicsStep() { Take(stepWaiters_, stepDue_); }
    void RunPhysicsWaiters();
    void RunFrameWaiters();
    void RunCalls();

    // Called by the waits inside routines.
    // A frame or step wait carries the frame to resume, so the wait writes one entry and nothing else.
    void WaitFrame(coro::coroutine_handle<> h, uint32_t slot, uint32_t generation) {
        frameWaiters_.push_back({h, slot, generation});
    }
    void WaitStep(coro::coroutine_handle<> h, uint32_t slot, uint32_t generation) {
        stepWaiters_.push_back({h, slot, generation});
    }
    void WaitTimed(coro::coroutine_handle<> h, uint32_t slot, uint32_t generation, double seconds, bool real);

private:
    static constexpr uint32_t kNone = 0xffffffffu;
    struct RoutineSlot {
        coro::coroutine_handle<Routine::promise_type> root;
        coro::coroutine_handle<> waiting;  // for timed waits: the frame to resume, the root or a nested routine
        Component* owner = nullptr;
        uint32_t generation = 0;
        uint32_t prev = kNone;
        uint32_t next = kNone;
        bool running = false;
        bool stopRequested = false;
    };
    struct CallSlot {
        Component* owner = nullptr;
        const MethodInfo* method = nullptr;
        double period = -1;
        uint32_t generation = 0;
        uint32_t prev = kNone;
        uint32_t next = kNone;
    };
    struct Waiting {
        coro::coroutine_handle<> resume;  // the root or a nested routine
        uint32_t slot;
        uint32_t generation;
    };
    // Timed waits and calls share one entry shape in binary heaps ordered by due time, then order.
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

    void Resume(uint32_t slot, uint32_t generation, coro::coroutine_handle<> frame) {
        RoutineSlot& s = routines_[slot];
        if (s.generation != generation) return;
        s.running = true;
        frame.resume();
        // The table may have grown while the routine ran.
        RoutineSlot& after = routines_[slot];
        after.running = false;
        if (after.stopRequested || after.root.done()) Finish(slot);
    }
    static void Take(std::vector<Waiting>& waiters, std::vector<Waiting>& due) {
        if (due.empty())
            due.swap(waiters);
        else {  // a pass was begun twice: keep the first one's waits in front
            due.insert(due.end(), waiters.begin(), waiters.end());
            waiters.clear();
        }
    }
    void RunWaiters(std::vector<Waiting>& due);
    void Finish(uint32_t slot);
    void RunTimed(std::vector<Timed>& heap, double now);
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
    std::vector<Waiting> frameWaiters_, frameDue_;
    std::vector<Waiting> stepWaiters_, stepDue_;
    std::vector<Timed> timed_, realTimed_;
    std::vector<CallSlot> calls_;
    uint32_t freeCall_ = kNone;
    std::vector<Timed> callQueue_;
    std::vector<Timed> callsDeferred_;
    uint64_t order_ = 0;
};

inline void Routine::promise_type::FrameAwaiter::await_suspend(coro::coroutine_handle<promise_type> h) const {
    Scheduler::Current().WaitFrame(h, h.promise().slot, h.promise().generation);
}
inline void Routine::promise_type::StepAwaiter::await_suspend(coro::coroutine_handle<promise_type> h) const {
    Scheduler::Current().WaitStep(h, h.promise().slot, h.promise().generation);
}
inline void Routine::promise_type::TimedAwaiter::await_suspend(coro::coroutine_handle<promise_type> h) const {
    Scheduler::Current().WaitTimed(h, h.promise().slot, h.promise().generation, seconds, real);
}

}  // namespace tide
