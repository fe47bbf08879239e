#include "platform/runtime/Scheduler.h"

#include <new>

#include "platform/log/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/Guard.h"
#include "platform/scene/TypeInfo.h"

namespace tide {
namespace {

// Time comparisons forgive float rounding: 96 frames of 1/60 s are 1.6 s.
constexpr double kEpsilon = 1e-6;
// Every wait and call ends strictly later than it began, so nothing resumes in the frame it waited in.
constexpr double kMinimumWait = 2 * kEpsilon;

// Coroutine frames are recycled through per-size free lists threaded through the freed frames
// themselves: routines are started often and die young. Main thread only, like all routines.
constexpr std::size_t kFrameClass = 64;
constexpr std::size_t kFrameClasses = 16;  // frames up to 1 KiB are pooled
struct FreeFrame {
    FreeFrame* next;
};
constinit FreeFrame* g_freeFrames[kFrameClasses] = {};

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const std::size_t cls = (size + kFrameClass - 1) / kFrameClass;
    if (cls < kFrameClasses) {
        if (FreeFrame* f = g_freeFrames[cls]) {
            g_freeFrames[cls] = f->next;
            return f;
        }
        return ::operator new(cls * kFrameClass);
    }
    return ::operator new(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    const std::size_t cls = (size + kFrameClass - 1) / kFrameClass;
    if (cls < kFrameClasses) {
        auto* f = static_cast<FreeFrame*>(p);
        f->next = g_freeFrames[cls];
        g_freeFrames[cls] = f;
        return;
    }
    ::operator delete(p);
}

Scheduler::Scheduler(const TimeState& time) : time_(time) {
    for (auto* v : {&frameWaiters_, &frameDue_, &stepWaiters_, &stepDue_}) v->reserve(64);
    timed_.reserve(256);
}

Scheduler::~Scheduler() {
    for (auto& s : routines_)
        if (s.root) s.root.destroy();
    if (current_ == this) current_ = nullptr;
}

// ---- routines ----

RoutineHandle Scheduler::Start(Routine&& routine, Component& owner) {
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
    s.waiting = h;
    s.owner = &owner;
    s.stopRequested = false;
    s.prev = kNone;
    s.next = owner.firstRoutine_;
    if (s.next != kNone) routines_[s.next].prev = i;
    owner.firstRoutine_ = i;
    h.promise().slot = i;
    h.promise().generation = s.generation;
    ++liveRoutines_;
    const RoutineHandle handle{i, s.generation};
    Resume(i, s.generation, h);
    return handle;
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
    s.waiting = {};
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

void Scheduler::WaitTimed(coro::coroutine_handle<> h, uint32_t slot, uint32_t generation, double seconds, bool real) {
    routines_[slot].waiting = h;
    const double now = real ? time_.realtimeSinceStartup : time_.time;
    Push(real ? realTimed_ : timed_, {now + std::max(kMinimumWait, seconds), ++order_, slot, generation});
}

// Resumes the waits taken at the start of the pass. What the resumed routines wait for next goes to the
// other list, so this one is never appended to while it is read.
void Scheduler::RunWaiters(std::vector<Waiting>& due) {
    for (const Waiting& w : due) Resume(w.slot, w.generation, w.resume);
    due.clear();
}

void Scheduler::RunPhysicsWaiters() { RunWaiters(stepDue_); }

void Scheduler::RunTimed(std::vector<Timed>& heap, double now) {
    while (!heap.empty() && heap.front().due <= now + kEpsilon) {
        std::pop_heap(heap.begin(), heap.end(), LaterFirst{});
        const Timed t = heap.back();
        heap.pop_back();
        Resume(t.slot, t.generation, routines_[t.slot].waiting);
    }
}

void Scheduler::RunFrameWaiters() {
    RunWaiters(frameDue_);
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
    Push(callQueue_, {time_.time + std::max(kMinimumWait, delay), ++order_, i, s.generation});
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
        std::pop_heap(callQueue_.begin(), callQueue_.end(), LaterFirst{});
        Timed p = callQueue_.back();
        callQueue_.pop_back();
        if (calls_[p.slot].generation != p.generation) continue;  // cancelled
        Component* owner = calls_[p.slot].owner;
        const MethodInfo* method = calls_[p.slot].method;
        Guard(*owner, method->name.c_str(), [&] { method->call(*owner, {}); });
        // The call may have cancelled itself, or the owner may be gone.
        CallSlot& s = calls_[p.slot];
        if (s.generation != p.generation) continue;
        if (s.period > 0 && owner->IsAlive()) {
            p.due = std::max(p.due + s.period, now + kMinimumWait);
            p.order = ++order_;
            callsDeferred_.push_back(p);
        } else {
            ReleaseCall(p.slot);
        }
    }
    for (const Timed& p : callsDeferred_) Push(callQueue_, p);
    callsDeferred_.clear();
}

}  // namespace tide
