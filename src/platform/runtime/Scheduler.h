#pragma once
// Runs routines and calls by name. Routines and calls live in slot tables with generations, so a
// stale handle or a queue entry of a stopped routine is simply ignored. Each component heads an
// intrusive list of its routines and of its calls, so stopping them is linear in their number.

#include <coroutine>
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

    static Scheduler& Current();
    static void SetCurrent(Scheduler* s);

    RoutineHandle Start(Routine routine, Component& owner);
    void Stop(RoutineHandle handle);
    void StopAll(Component& owner);
    bool IsRunning(RoutineHandle handle) const;
    std::size_t routineCount() const { return liveRoutines_; }

    void CallLater(Component& owner, const MethodInfo& method, double delay, double period);
    // An empty name cancels all of the owner's calls.
    void CancelCalls(Component& owner, std::string_view name);
    bool IsCallPending(const Component& owner, std::string_view name) const;

    // Frame passes.
    void RunPhysicsWaiters();
    void RunFrameWaiters();
    void RunCalls();

    // Called by the waits inside routines.
    void Wait(int kind, double amount, std::coroutine_handle<> h, uint32_t slot, uint32_t generation);

private:
    struct RoutineSlot {
        std::coroutine_handle<Routine::promise_type> root;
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
        std::coroutine_handle<> handle;
        uint32_t slot;
        uint32_t generation;
        uint64_t stamp;  // frame or physics step in which the wait began
    };
    struct Timed {
        double due;
        uint64_t order;
        Waiting w;
    };
    struct PendingCall {
        double due;
        uint64_t order;
        uint32_t slot;
        uint32_t generation;
        uint64_t frame;
    };
    static constexpr uint32_t kNone = 0xffffffffu;

    void Resume(const Waiting& w);
    void Finish(uint32_t slot);
    void RunTimed(std::vector<Timed>& heap, double now);
    void ReleaseCall(uint32_t slot);

    const TimeState& time_;
    std::vector<RoutineSlot> routines_;
    uint32_t freeRoutine_ = kNone;
    std::size_t liveRoutines_ = 0;
    std::vector<Waiting> frameWaiters_, frameRunning_;
    std::vector<Waiting> physicsWaiters_, physicsRunning_;
    std::vector<Timed> timed_, realTimed_;
    std::vector<Timed> deferred_;
    std::vector<CallSlot> calls_;
    uint32_t freeCall_ = kNone;
    std::vector<PendingCall> callQueue_;
    std::vector<PendingCall> callsDeferred_;
    uint64_t order_ = 0;
};

}  // namespace tide
