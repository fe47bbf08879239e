// Routines: the scheduler's steady state, and the cost of starting one.

#include <benchmark/benchmark.h>

#include <coroutine>
#include <exception>
#include <string>

#include "Comparison.h"
#include "Workloads.h"

namespace bench {
namespace {

// 300 routines looping forever (a third every frame, the rest on waits of 0.1 s to 2 s) against
// function-pointer timers with the same pattern.
class WaitingRoutines : public Comparison {
public:
    WaitingRoutines() {
        for (int i = 0; i < kRoutines; ++i)
            tickers_.push_back(&engine_.scene().CreateObject("Ticker" + std::to_string(i)).AddComponent<Ticker>());
        StartRoutineMix(tickers_);
        for (int i = 0; i < kWarmUpFrames; ++i) {
            empty_.Frame(kFrame);
            engine_.Frame(kFrame);
            timers_.Frame(kFrame);
        }
    }
    void Engine() override {
        for (int i = 0; i < kFramesPerSample; ++i) engine_.Frame(kFrame);
    }
    void Fixed() override {
        for (int i = 0; i < kFramesPerSample; ++i) empty_.Frame(kFrame);
    }
    int frames() const override { return kFramesPerSample; }
    void Baseline() override {
        for (int i = 0; i < kFramesPerSample; ++i) timers_.Frame(kFrame);
    }
    double units() const override { return kFramesPerSample; }
    std::string Mismatch() const override {
        const uint64_t e = TotalTicks(tickers_), b = timers_.TotalTicks();
        if (e != b) return "engine routines ran " + std::to_string(e) + " times, baseline timers " + std::to_string(b);
        return {};
    }

private:
    tide::Engine empty_;  // made first, so the loaded engine below is the running one
    tide::Engine engine_;
    std::vector<Ticker*> tickers_;
    Timers timers_;
};

// ---- starting a routine ----

constexpr int kStarts = 1000;

class Starter : public tide::Behaviour {
public:
    uint64_t finished = 0;
    tide::Routine WaitFrame() {
        co_await tide::NextFrame{};
        ++finished;
    }
};

// The least a coroutine can be: suspended at creation, no scheduler, frame from the global heap.
struct Bare {
    struct promise_type {
        Bare get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

struct BareOwner {
    uint64_t finished = 0;
    Bare WaitOnce() {
        co_await std::suspend_always{};
        ++finished;
    }
};

// Both starting comparisons share the set-up: one component to own the routines, warmed up so the
// scheduler's tables and the frame pool have reached their size.
class StartBase : public Comparison {
public:
    StartBase() : starter_(engine_.scene().CreateObject("Starter").AddComponent<Starter>()) {}
    void Fixed() override { engine_.Frame(kFrame); }
    int frames() const override { return 1; }
    double units() const override { return kStarts; }

protected:
    void WarmUp() {
        for (int i = 0; i < 4; ++i) {
            Engine();
            Baseline();
            Fixed();
        }
    }
    tide::Engine engine_;
    Starter& starter_;
    const tide::Scheduler& scheduler_ = engine_.scheduler();
    BareOwner bare_;
};

// Started, run to its first wait, and stopped through its handle; the frame after the samples drops
// the stopped routines' queue entries, and that is part of the sample.
class StartStop : public StartBase {
public:
    StartStop() { WarmUp(); }
    void Engine() override {
        for (int i = 0; i < kStarts; ++i) {
            const tide::RoutineHandle h = starter_.StartRoutine(starter_.WaitFrame());
            starter_.StopRoutine(h);
        }
        engine_.Frame(kFrame);
    }
    void Baseline() override {
        for (int i = 0; i < kStarts; ++i) {
            Bare b = bare_.WaitOnce();
            b.handle.resume();
            benchmark::DoNotOptimize(b.handle);
            b.handle.destroy();
        }
    }
    std::string Mismatch() const override {
        if (const std::size_t n = scheduler_.routineCount(); n != 0)
            return std::to_string(n) + " stopped routines are still counted as running";
        return {};
    }
};

// Started, run to its first wait, resumed by the next frame and finished there.
class StartFinish : public StartBase {
public:
    StartFinish() { WarmUp(); }
    void Engine() override {
        for (int i = 0; i < kStarts; ++i) starter_.StartRoutine(starter_.WaitFrame());
        engine_.Frame(kFrame);
    }
    void Baseline() override {
        for (int i = 0; i < kStarts; ++i) {
            Bare b = bare_.WaitOnce();
            b.handle.resume();
            b.handle.resume();
            benchmark::DoNotOptimize(b.handle);
            b.handle.destroy();
        }
    }
    std::string Mismatch() const override {
        if (starter_.finished != bare_.finished)
            return "engine routines finished " + std::to_string(starter_.finished) + " times, bare coroutines " +
                   std::to_string(bare_.finished);
        return {};
    }
};

const Registrar waiting({"Routines/300Waiting", "frame", 2.2, true,
                         []() -> std::unique_ptr<Comparison> { return std::make_unique<WaitingRoutines>(); }});
const Registrar startStop({"Routines/StartStop", "start", 1.3, false,
                           []() -> std::unique_ptr<Comparison> { return std::make_unique<StartStop>(); }});
const Registrar startFinish({"Routines/StartFinish", "start", 1.3, false,
                             []() -> std::unique_ptr<Comparison> { return std::make_unique<StartFinish>(); }});

}  // namespace
}  // namespace bench
