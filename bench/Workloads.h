#pragma once
// The work the comparisons measure, on both sides: engine components and the plain C++ a programmer
// would write instead (function pointers over contiguous arrays, a timer heap).

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"

namespace bench {

constexpr float kFrame = 1.0f / 60.0f;
// Frames in one sample: 2 s at 60 fps, a multiple of 6 so every sample runs exactly 100 physics steps.
constexpr int kFramesPerSample = 120;
// Enough for every wait (up to 2 s) to come round twice and every list to reach its size.
constexpr int kWarmUpFrames = 240;

constexpr int kRoutines = 300;
constexpr int kFrameRoutines = kRoutines / 3;
// The timed routines wait 0.1 s to 2 s, spread evenly.
inline float RoutinePeriod(int i) {
    const int n = kRoutines - kFrameRoutines;
    return 0.1f + 1.9f * static_cast<float>(i - kFrameRoutines) / static_cast<float>(n - 1);
}

// ---- engine side ----

// A trivial per-frame handler.
class Mover : public tide::Behaviour {
public:
    float value = 0;
    float step = 1;
    void Update() override { value += step; }
};

// Routines that loop forever; no per-frame handler, so only the scheduler sees it.
class Ticker : public tide::Behaviour {
public:
    uint64_t ticks = 0;
    tide::Routine EveryFrame() {
        for (;;) {
            co_await tide::NextFrame{};
            ++ticks;
        }
    }
    tide::Routine Every(float seconds) {
        for (;;) {
            co_await tide::Seconds{seconds};
            ++ticks;
        }
    }
};

// Starts the routine mix on `owners` (one routine each, the first third every frame).
inline void StartRoutineMix(const std::vector<Ticker*>& owners) {
    for (int i = 0; i < kRoutines; ++i) {
        Ticker& t = *owners[static_cast<std::size_t>(i)];
        if (i < kFrameRoutines)
            t.StartRoutine(t.EveryFrame());
        else
            t.StartRoutine(t.Every(RoutinePeriod(i)));
    }
}

inline uint64_t TotalTicks(const std::vector<Ticker*>& owners) {
    uint64_t n = 0;
    for (const Ticker* t : owners) n += t->ticks;
    return n;
}

inline double TotalValue(const std::vector<Mover*>& movers) {
    double v = 0;
    for (const Mover* m : movers) v += m->value;
    return v;
}

// ---- baseline side ----

// Per-frame work as function pointers over a contiguous array.
class Items {
public:
    struct Item {
        void (*update)(Item&);
        float value;
        float step;
    };
    explicit Items(int n) : items_(static_cast<std::size_t>(n), Item{&Step, 0, 1}) {}
    void Frame() {
        for (Item& it : items_) it.update(it);
    }
    double TotalValue() const {
        double v = 0;
        for (const Item& it : items_) v += it.value;
        return v;
    }

private:
    static void Step(Item& it) { it.value += it.step; }
    std::vector<Item> items_;
};

// Timers as a plain C++ programmer writes them: a list called every frame, and a heap of due times
// for the rest, each re-armed after its call.
class Timers {
public:
    struct Task {
        void (*fn)(Task&);
        float period;
        uint64_t ticks;
    };
    Timers() {
        tasks_.reserve(kRoutines);
        for (int i = 0; i < kRoutines; ++i) tasks_.push_back({&Tick, i < kFrameRoutines ? 0 : RoutinePeriod(i), 0});
        for (int i = 0; i < kFrameRoutines; ++i) perFrame_.push_back(&tasks_[static_cast<std::size_t>(i)]);
        heap_.reserve(kRoutines);
        for (int i = kFrameRoutines; i < kRoutines; ++i) {
            heap_.push_back({tasks_[static_cast<std::size_t>(i)].period, &tasks_[static_cast<std::size_t>(i)]});
            std::push_heap(heap_.begin(), heap_.end(), Later{});
        }
    }
    // Time advances by the frame as it does in the engine (a float step added to a double clock).
    void Frame(float dt) {
        now_ += dt;
        for (Task* t : perFrame_) t->fn(*t);
        while (!heap_.empty() && heap_.front().due <= now_ + 1e-6) {
            std::pop_heap(heap_.begin(), heap_.end(), Later{});
            Due& d = heap_.back();
            d.task->fn(*d.task);
            d.due = now_ + d.task->period;
            std::push_heap(heap_.begin(), heap_.end(), Later{});
        }
    }
    uint64_t TotalTicks() const {
        uint64_t n = 0;
        for (const Task& t : tasks_) n += t.ticks;
        return n;
    }

private:
    struct Due {
        double due;
        Task* task;
    };
    struct Later {
        bool operator()(const Due& a, const Due& b) const { return a.due > b.due; }
    };
    static void Tick(Task& t) { ++t.ticks; }

    std::vector<Task> tasks_;
    std::vector<Task*> perFrame_;
    std::vector<Due> heap_;
    double now_ = 0;
};

}  // namespace bench
