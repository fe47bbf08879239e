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

}  // namespace

void* detail::NewFrame(std::size_t size) {
    const std::size_t cls = (size + kFrameClass - 1) / kFrameClass;
    // Pooled frames start on a cache line, so the wait links sit with the frame's own first fields.
    if (cls < kFrameClasses) return ::operator new(cls * kFrameClass, std::align_val_t{kFrameClass});
    return ::operator new(size);
}

void detail::DeleteFrame(void* p, std::size_t) noexcept { ::operator delete(p); }

namespace {

void ReportError(Component* owner, const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        if (owner)
            ReportHandlerError(*owner, "routine", e);
        else
            Log::Error("a stopped routine failed: {}", e.what());
    } catch (...) {
        if (owner)
            ReportHandlerError(*owner, "routine");
        else
            Log::Error("a stopped routine failed");
    }
}

// The frame that is waiting, or running, when a routine awaits nested ones.
WaitLink& Innermost(coro::coroutine_handle<Routine::promise_type> root) {
    Routine::promise_type* p = &root.promise();
    while (p->child) p = &p->child.promise();
    return *p;
}

}  // namespace

Scheduler::Scheduler(const TimeState& time) : time_(time) {}

Scheduler::~Scheduler() {
    for (auto& s : routines_)
        if (s.root) s.root.destroy();
    while (!ended_.empty()) Frame(ended_.PopFront()).destroy();
    for (auto root : stopped_) root.destroy();
    if (current_ == this) current_ = nullptr;
}

// ---- routines ----

RoutineHandle Scheduler::Start(Routine&& routine, Component& owner) {
    auto h = routine.Release();
    uint32_t i = freeRoutine_;
    if (i != kNone)
        freeRoutine_ = routines_[i].next;
    else
        i = NewSlot();
    RoutineSlot& s = routines_[i];
    s.root = h;
    s.owner = &owner;
    s.prev = kNone;
    s.next = owner.firstRoutine_;
    if (s.next != kNone) routines_[s.next].prev = i;
    owner.firstRoutine_ = i;
    h.promise().slot = i;
    ++liveRoutines_;
    const RoutineHandle handle{i, s.generation};
    h.resume();
    if (reap_) Reap();
    return handle;
}

// Out of line, so that a start from the free list saves no registers for the table's growth.
[[gnu::noinline]] uint32_t Scheduler::NewSlot() {
    routines_.emplace_back();
    return static_cast<uint32_t>(routines_.size() - 1);
}

// Frees the slot: the handle goes stale and the owner forgets the routine. The frame is the caller's.
inline void Scheduler::Release(uint32_t i) {
    RoutineSlot& s = routines_[i];
    if (s.prev != kNone)
        routines_[s.prev].next = s.next;
    else
        s.owner->firstRoutine_ = s.next;
    if (s.next != kNone) routines_[s.next].prev = s.prev;
    ++s.generation;
    s.root = {};
    s.owner = nullptr;
    s.prev = kNone;
    s.next = freeRoutine_;
    freeRoutine_ = i;
    --liveRoutines_;
}

// The slot is freed and a fault reported at once; the frame waits for Reap.
void Scheduler::Ended(coro::coroutine_handle<Routine::promise_type> root) noexcept {
    Routine::promise_type& p = root.promise();
    if (p.slot == kNone) return;  // stopped while running: Reap ends it
    Component* owner = routines_[p.slot].owner;
    Release(p.slot);
    if (p.error) {
        ReportError(owner, p.error);
        p.error = nullptr;
    }
    ended_.PushBack(p);
    reap_ = true;
}

void Scheduler::StopSlot(uint32_t i) {
    auto root = routines_[i].root;
    Release(i);
    WaitLink& waiting = Innermost(root);
    if (waiting.linked()) {
        waiting.Unlink();
        root.destroy();
    } else {  // running: it ends when it next waits or returns
        StopRunning(root);
    }
}

[[gnu::noinline]] void Scheduler::StopRunning(coro::coroutine_handle<Routine::promise_type> root) {
    root.promise().slot = kNone;
    stopped_.push_back(root);
    reap_ = true;
}

// Destroys the routines that ended, and those stopped while they ran that have since come to a wait or
// to their end. One that is still running (it stopped itself, then started another routine) stays for
// a later pass.
void Scheduler::Reap() {
    reap_ = false;
    while (!ended_.empty()) Frame(ended_.PopFront()).destroy();
    if (stopped_.empty()) return;
    stoppedScratch_.swap(stopped_);
    for (auto root : stoppedScratch_) {
        if (root.done()) {
            if (root.promise().error) ReportError(nullptr, root.promise().error);
        } else if (WaitLink& waiting = Innermost(root); waiting.linked()) {
            waiting.Unlink();
        } else {
            stopped_.push_back(root);
            reap_ = true;
            continue;
        }
        root.destroy();
    }
    stoppedScratch_.clear();
}

void Scheduler::Stop(RoutineHandle h) {
    if (h.slot >= routines_.size()) return;
    const RoutineSlot& s = routines_[h.slot];
    if (s.generation != h.generation || !s.root) return;
    StopSlot(h.slot);
}

void Scheduler::StopAll(Component& owner) {
    while (owner.firstRoutine_ != kNone) StopSlot(owner.firstRoutine_);
}

bool Scheduler::IsRunning(RoutineHandle h) const {
    return h.slot < routines_.size() && routines_[h.slot].generation == h.generation && routines_[h.slot].root;
}

void Scheduler::WaitTimed(WaitNode& n, double seconds, bool real) {
    n.due = (real ? time_.realtimeSinceStartup : time_.time) + std::max(kMinimumWait, seconds);
    (real ? realTimed_ : timed_).Add(n);
}

void Scheduler::RunTimed(TimedWaits& waits, double now) {
    waits.RunDue(now + kEpsilon, [](WaitNode& n) { Resume(n); });
    if (reap_) Reap();
}

void Scheduler::RunFrameWaiters() {
    RunList(frameDue_);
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
