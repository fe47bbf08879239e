#include "platform/runtime/Scheduler.h"

#include <algorithm>
#include <cassert>
#include <new>

#include "platform/log/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/Guard.h"
#include "platform/scene/TypeInfo.h"

namespace tide {
namespace {

Scheduler* g_current = nullptr;

// Time comparisons forgive float rounding: 96 frames of 1/60 s are 1.6 s.
constexpr double kEpsilon = 1e-6;

template <class T>
bool LaterFirst(const T& a, const T& b) {
    return a.due != b.due ? a.due > b.due : a.order > b.order;
}

// Coroutine frames of one size class are recycled; routines are started often and die young.
struct FramePool {
    static constexpr std::size_t kClass = 64;
    static constexpr std::size_t kClasses = 16;  // frames up to 1 KiB are pooled
    std::vector<void*> free[kClasses];
};
// Routines run on the main thread only. Never destroyed, so frames freed during exit still have a home.
FramePool& Pool() {
    static FramePool* pool = new FramePool;
    return *pool;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t cls = (size + FramePool::kClass - 1) / FramePool::kClass;
    if (cls < FramePool::kClasses) {
        auto& list = Pool().free[cls];
        if (!list.empty()) {
            void* p = list.back();
            list.pop_back();
            return p;
        }
        return ::operator new(cls * FramePool::kClass);
    }
    return ::operator new(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    const std::size_t cls = (size + FramePool::kClass - 1) / FramePool::kClass;
    if (cls < FramePool::kClasses && Pool().free[cls].size() < 4096) {
        try {
            Pool().free[cls].push_back(p);
            return;
        } catch (...) {
        }
    }
    ::operator delete(p);
}

void Routine::promise_type::WaitAwaiter::await_suspend(std::coroutine_handle<promise_type> h) const {
    const promise_type& p = h.promise();
    Scheduler::Current().Wait(kind, amount, h, p.slot, p.generation);
}

Scheduler::Scheduler(const TimeState& time) : time_(time) {
    frameWaiters_.reserve(64);
    frameRunning_.reserve(64);
    physicsWaiters_.reserve(64);
    physicsRunning_.reserve(64);
    timed_.reserve(256);
    deferred_.reserve(64);
}

Scheduler::~Scheduler() {
    for (auto& s : routines_)
        if (s.root) s.root.destroy();
    if (g_current == this) g_current = nullptr;
}

Scheduler& Scheduler::Current() {
    assert(g_current && "no engine is running");
    return *g_current;
}

void Scheduler::SetCurrent(Scheduler* s) { g_current = s; }

// ---- routines ----

RoutineHandle Scheduler::Start(Routine routine, Component& owner) {
    auto h = routine.Release();
    uint32_t i;
    if (freeRoutine_ != kNone) {
        i = freeRoutine_;
        freeRoutine_ = routines_[i].next;
    } else {
        i = static_cast<uint32_t>(routines_.size());
        routines_.emplace_back();
    }
    RoutineSlot& s = routines_[i];
    s.root = h;
    s.owner = &owner;
    s.running = false;
    s.stopRequested = false;
    s.prev = kNone;
    s.next = owner.firstRoutine_;
    if (s.next != kNone) routines_[s.next].prev = i;
    owner.firstRoutine_ = i;
    h.promise().slot = i;
    h.promise().generation = s.generation;
    ++liveRoutines_;
    const RoutineHandle handle{i, s.generation};
    Resume({h, i, s.generation, 0});
    return handle;
}

void Scheduler::Resume(const Waiting& w) {
    if (w.slot >= routines_.size() || routines_[w.slot].generation != w.generation) return;
    routines_[w.slot].running = true;
    w.handle.resume();
    // The table may have grown while the routine ran.
    RoutineSlot& s = routines_[w.slot];
    s.running = false;
    if (s.stopRequested || s.root.done()) Finish(w.slot);
}

void Scheduler::Finish(uint32_t i) {
    RoutineSlot& s = routines_[i];
    auto root = s.root;
    Component* owner = s.owner;
    if (s.prev != kNone)
        routines_[s.prev].next = s.next;
    else
        owner->firstRoutine_ = s.next;
    if (s.next != kNone) routines_[s.next].prev = s.prev;
    ++s.generation;
    s.root = {};
    s.owner = nullptr;
    s.prev = kNone;
    s.next = freeRoutine_;
    freeRoutine_ = i;
    --liveRoutines_;
    if (root.done() && root.promise().error) {
        try {
            std::rethrow_exception(root.promise().error);
        } catch (const std::exception& e) {
            ReportHandlerError(*owner, "routine", e);
        } catch (...) {
            ReportHandlerError(*owner, "routine");
        }
    }
    root.destroy();
}

void Scheduler::Stop(RoutineHandle h) {
    if (h.slot >= routines_.size()) return;
    RoutineSlot& s = routines_[h.slot];
    if (s.generation != h.generation || !s.root) return;
    if (s.running)
        s.stopRequested = true;  // ends when it next waits
    else
        Finish(h.slot);
}

void Scheduler::StopAll(Component& owner) {
    uint32_t i = owner.firstRoutine_;
    while (i != kNone) {
        const uint32_t next = routines_[i].next;
        if (routines_[i].running)
            routines_[i].stopRequested = true;
        else
            Finish(i);
        i = next;
    }
}

bool Scheduler::IsRunning(RoutineHandle h) const {
    return h.slot < routines_.size() && routines_[h.slot].generation == h.generation && routines_[h.slot].root &&
           !routines_[h.slot].stopRequested;
}

void Scheduler::Wait(int kind, double amount, std::coroutine_handle<> h, uint32_t slot, uint32_t generation) {
    switch (kind) {
        case 0:
        case 1: {
            const double now = kind == 0 ? time_.time : time_.realtimeSinceStartup;
            auto& heap = kind == 0 ? timed_ : realTimed_;
            heap.push_back({now + std::max(0.0, amount), ++order_, {h, slot, generation, time_.frameCount}});
            std::push_heap(heap.begin(), heap.end(), LaterFirst<Timed>);
            break;
        }
        case 2: frameWaiters_.push_back({h, slot, generation, time_.frameCount}); break;
        default: physicsWaiters_.push_back({h, slot, generation, time_.physicsStepCount}); break;
    }
}

void Scheduler::RunPhysicsWaiters() {
    if (physicsWaiters_.empty()) return;
    physicsRunning_.swap(physicsWaiters_);
    for (const Waiting& w : physicsRunning_) {
        if (w.stamp >= time_.physicsStepCount)
            physicsWaiters_.push_back(w);  // began in this very step
        else
            Resume(w);
    }
    physicsRunning_.clear();
}

void Scheduler::RunTimed(std::vector<Timed>& heap, double now) {
    while (!heap.empty() && heap.front().due <= now + kEpsilon) {
        std::pop_heap(heap.begin(), heap.end(), LaterFirst<Timed>);
        const Timed t = heap.back();
        heap.pop_back();
        if (t.w.stamp >= time_.frameCount)
            deferred_.push_back(t);  // began in this frame: a wait always spans a frame
        else
            Resume(t.w);
    }
    for (const Timed& t : deferred_) {
        heap.push_back(t);
        std::push_heap(heap.begin(), heap.end(), LaterFirst<Timed>);
    }
    deferred_.clear();
}

void Scheduler::RunFrameWaiters() {
    if (!frameWaiters_.empty()) {
        frameRunning_.swap(frameWaiters_);
        for (const Waiting& w : frameRunning_) {
            if (w.stamp >= time_.frameCount)
                frameWaiters_.push_back(w);
            else
                Resume(w);
        }
        frameRunning_.clear();
    }
    RunTimed(timed_, time_.time);
    RunTimed(realTimed_, time_.realtimeSinceStartup);
}

// ---- calls by name ----

void Scheduler::CallLater(Component& owner, const MethodInfo& method, double delay, double period) {
    uint32_t i;
    if (freeCall_ != kNone) {
        i = freeCall_;
        freeCall_ = calls_[i].next;
    } else {
        i = static_cast<uint32_t>(calls_.size());
        calls_.emplace_back();
    }
    CallSlot& s = calls_[i];
    s.owner = &owner;
    s.method = &method;
    s.period = period;
    s.prev = kNone;
    s.next = owner.firstCall_;
    if (s.next != kNone) calls_[s.next].prev = i;
    owner.firstCall_ = i;
    callQueue_.push_back({time_.time + std::max(0.0, delay), ++order_, i, s.generation, time_.frameCount});
    std::push_heap(callQueue_.begin(), callQueue_.end(), LaterFirst<PendingCall>);
}

void Scheduler::ReleaseCall(uint32_t i) {
    CallSlot& s = calls_[i];
    if (s.prev != kNone)
        calls_[s.prev].next = s.next;
    else
        s.owner->firstCall_ = s.next;
    if (s.next != kNone) calls_[s.next].prev = s.prev;
    ++s.generation;
    s.owner = nullptr;
    s.method = nullptr;
    s.prev = kNone;
    s.next = freeCall_;
    freeCall_ = i;
}

void Scheduler::CancelCalls(Component& owner, std::string_view name) {
    uint32_t i = owner.firstCall_;
    while (i != kNone) {
        const uint32_t next = calls_[i].next;
        if (name.empty() || calls_[i].method->name == name) ReleaseCall(i);
        i = next;
    }
}

bool Scheduler::IsCallPending(const Component& owner, std::string_view name) const {
    for (uint32_t i = owner.firstCall_; i != kNone; i = calls_[i].next)
        if (calls_[i].method->name == name) return true;
    return false;
}

void Scheduler::RunCalls() {
    const double now = time_.time;
    while (!callQueue_.empty() && callQueue_.front().due <= now + kEpsilon) {
        std::pop_heap(callQueue_.begin(), callQueue_.end(), LaterFirst<PendingCall>);
        PendingCall p = callQueue_.back();
        callQueue_.pop_back();
        if (p.slot >= calls_.size() || calls_[p.slot].generation != p.generation) continue;  // cancelled
        if (p.frame >= time_.frameCount) {
            callsDeferred_.push_back(p);
            continue;
        }
        Component* owner = calls_[p.slot].owner;
        const MethodInfo* method = calls_[p.slot].method;
        Guard(*owner, method->name.c_str(), [&] { method->call(*owner, {}); });
        // The call may have cancelled itself, or the owner may be gone.
        CallSlot& s = calls_[p.slot];
        if (s.generation != p.generation) continue;
        if (s.period > 0 && owner->IsAlive()) {
            p.due += s.period;
            p.order = ++order_;
            p.frame = 0;
            callsDeferred_.push_back(p);
        } else {
            ReleaseCall(p.slot);
        }
    }
    for (const PendingCall& p : callsDeferred_) {
        callQueue_.push_back(p);
        std::push_heap(callQueue_.begin(), callQueue_.end(), LaterFirst<PendingCall>);
    }
    callsDeferred_.clear();
}

}  // namespace tide
