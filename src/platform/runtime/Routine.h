#pragma once
// Timed routines on C++20 coroutines. A routine is a member function returning Routine:
//
//   tide::Routine Dive() {
//       co_await tide::Seconds{1.6f};       // scaled game time
//       co_await tide::NextPhysicsStep{};    // after the next physics step
//       co_await tide::NextFrame{};          // after the next frame's per-frame handlers
//       co_await OtherRoutine();             // runs it inline and waits for it to end
//   }
//
// Started with Component::StartRoutine, it runs synchronously up to its first wait. It belongs to
// that component: it ends when the component is destroyed or its object deactivated (not when the
// component is disabled), or when stopped through its handle. A wait always resumes in a later
// frame (or physics step) than the one it began in; a due time counts as reached within 1e-6 s, and
// timed waits due in the same frame resume in order of due time, then of when they began. A routine
// stopped while it runs (by itself, or by what it calls) runs on to its next wait and ends there.
// The awaiters' bodies are in Scheduler.h, which every file that defines a routine includes through
// Component.h.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/runtime/Coroutine.h"
#include "platform/runtime/WaitList.h"

namespace tide {

class Scheduler;

struct Seconds {
    float seconds;
};
struct RealSeconds {
    float seconds;
};
struct NextFrame {};
struct NextPhysicsStep {};

// Identifies a started routine; stale handles are ignored.
struct RoutineHandle {
    uint32_t slot = 0xffffffffu;
    uint32_t generation = 0;
    explicit operator bool() const { return slot != 0xffffffffu; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

namespace detail {
// Coroutine frames are recycled through per-size free lists threaded through the freed frames
// themselves: routines are started often and die young. Main thread only, like all routines.
struct FreeFrame {
    FreeFrame* next;
};
inline constexpr std::size_t kFrameClass = 64;
inline constexpr std::size_t kFrameClasses = 16;  // frames up to 1 KiB are pooled
inline constinit FreeFrame* g_freeFrames[kFrameClasses] = {};
void* NewFrame(std::size_t size);
void DeleteFrame(void* p, std::size_t size) noexcept;
}  // namespace detail

class Routine {
public:
    // The wait links come first: they are what the scheduler's passes touch.
    struct promise_type : WaitNode {
        coro::coroutine_handle<promise_type> child;   // the nested routine this one awaits
        coro::coroutine_handle<promise_type> parent;  // the routine awaiting this one, when nested
        std::exception_ptr error;
        uint32_t slot = 0xffffffffu;  // a started routine's slot; none when nested or stopped

        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            coro::coroutine_handle<> await_suspend(coro::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        static void* operator new(std::size_t size) {
            const std::size_t cls = (size + detail::kFrameClass - 1) / detail::kFrameClass;
            if (cls < detail::kFrameClasses) {
                if (detail::FreeFrame* f = detail::g_freeFrames[cls]) {
                    detail::g_freeFrames[cls] = f->next;
                    return f;
                }
            }
            return detail::NewFrame(size);
        }
        static void operator delete(void* p, std::size_t size) noexcept {
            const std::size_t cls = (size + detail::kFrameClass - 1) / detail::kFrameClass;
            if (cls < detail::kFrameClasses) {
                auto* f = static_cast<detail::FreeFrame*>(p);
                f->next = detail::g_freeFrames[cls];
                detail::g_freeFrames[cls] = f;
                return;
            }
            detail::DeleteFrame(p, size);
        }

        // Waits; each kind has its own awaiter so the frame wait stays a few instructions.
        struct FrameAwaiter {
            bool await_ready() const noexcept { return false; }
            void await_suspend(coro::coroutine_handle<promise_type> h) const noexcept;
            void await_resume() const noexcept {}
        };
        struct StepAwaiter {
            bool await_ready() const noexcept { return false; }
            void await_suspend(coro::coroutine_handle<promise_type> h) const noexcept;
            void await_resume() const noexcept {}
        };
        struct TimedAwaiter {
            double seconds;
            bool real;
            bool await_ready() const noexcept { return false; }
            void await_suspend(coro::coroutine_handle<promise_type> h) const noexcept;
            void await_resume() const noexcept {}
        };
        TimedAwaiter await_transform(Seconds s) { return {s.seconds, false}; }
        TimedAwaiter await_transform(RealSeconds s) { return {s.seconds, true}; }
        FrameAwaiter await_transform(NextFrame) { return {}; }
        StepAwaiter await_transform(NextPhysicsStep) { return {}; }
        Routine&& await_transform(Routine&& child) { return std::move(child); }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() { Reset(); }

    bool valid() const { return static_cast<bool>(handle_); }

    // Awaiting a routine from another runs it inline as part of the parent.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    coro::coroutine_handle<> await_suspend(coro::coroutine_handle<promise_type> parent) noexcept {
        handle_.promise().parent = parent;
        parent.promise().child = handle_;
        return handle_;
    }
    void await_resume() {
        if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    }

private:
    friend class Scheduler;
    explicit Routine(coro::coroutine_handle<promise_type> h) : handle_(h) {}
    coro::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    coro::coroutine_handle<promise_type> handle_;
};

}  // namespace tide
