// The frame loop: per-frame handlers through the real engine frame, and a whole quiet frame.

#include <string>

#include "Comparison.h"
#include "Workloads.h"

namespace bench {
namespace {

constexpr int kObjects = 1000;

std::string DifferentSums(double engine, double base) {
    // The comparison is exact, with no tolerance: both sides have to make the same additions the
    // same number of times, and a frame run on one side alone shows up here.
    if (engine == base) return {};
    return "engine sum " + std::to_string(engine) + ", baseline sum " + std::to_string(base);
}

// 1,000 objects, each with a handler that adds a float, against function pointers over an array.
class FrameUpdates : public Comparison {
public:
    FrameUpdates() {
        for (int i = 0; i < kObjects; ++i)
            movers_.push_back(&engine_.scene().CreateObject("Mover" + std::to_string(i)).AddComponent<Mover>());
        // Both sides get the same number of warm-up frames, since Mismatch compares totals
        // gathered since construction and not just those of the samples.
        for (int i = 0; i < kWarmUpFrames; ++i) {
            empty_.Frame(kFrame);
            engine_.Frame(kFrame);
            items_.Frame();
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
        for (int i = 0; i < kFramesPerSample; ++i) items_.Frame();
    }
    double units() const override { return double(kObjects) * kFramesPerSample; }
    std::string Mismatch() const override { return DifferentSums(TotalValue(movers_), items_.TotalValue()); }

private:
    tide::Engine empty_;  // made first, so the loaded engine below is the running one
    tide::Engine engine_;
    std::vector<Mover*> movers_;
    Items items_{kObjects};
};

// A quiet frame of a busy scene: the 1,000 per-frame handlers and the 300 routines together,
// nothing created or destroyed. It must not allocate.
class QuietFrame : public Comparison {
public:
    QuietFrame() {
        std::vector<Ticker*> tickers;
        for (int i = 0; i < kObjects; ++i) {
            tide::SceneObject& o = engine_.scene().CreateObject("Object" + std::to_string(i));
            movers_.push_back(&o.AddComponent<Mover>());
            // The first kRoutines objects carry a Ticker beside their Mover, so the routines share
            // objects with the handlers and add no objects of their own.
            if (i < kRoutines) tickers.push_back(&o.AddComponent<Ticker>());
        }
        // The routines are started from the local list before it is moved into tickers_, because
        // the move leaves the local without its contents.
        StartRoutineMix(tickers);
        tickers_ = std::move(tickers);
        for (int i = 0; i < kWarmUpFrames; ++i) {
            empty_.Frame(kFrame);
            engine_.Frame(kFrame);
            BaselineFrame();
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
        for (int i = 0; i < kFramesPerSample; ++i) BaselineFrame();
    }
    // The unit is a whole frame, not an object as in FrameUpdates, so the result reads as the cost
    // of one frame of the combined load.
    double units() const override { return kFramesPerSample; }
    std::string Mismatch() const override {
        // The handlers' sums are compared first, then the routine runs against the timer runs. The
        // tick counts are integers, so one missed or extra run is enough to fail.
        if (std::string m = DifferentSums(TotalValue(movers_), items_.TotalValue()); !m.empty()) return m;
        const uint64_t e = TotalTicks(tickers_), b = timers_.TotalTicks();
        if (e != b) return "engine routines ran " + std::to_string(e) + " times, baseline timers " + std::to_string(b);
        return {};
    }

private:
    // One call stands for one engine frame of both loads. Warm-up and Baseline both go through it,
    // which keeps the item sums and timer ticks at the same frame count.
    void BaselineFrame() {
        items_.Frame();
        timers_.Frame(kFrame);
    }
    // Declared before engine_, as in FrameUpdates, so the loaded engine is the one made last.
    tide::Engine empty_;
    tide::Engine engine_;
    std::vector<Mover*> movers_;
    std::vector<Ticker*> tickers_;
    Items items_{kObjects};
    Timers timers_;
};

// The factory makes both engines and the movers when it is called, not at registration.
const Registrar frameUpdates({"Frame/1000Updates", "object update", 2.5, true,
                              []() -> std::unique_ptr<Comparison> { return std::make_unique<FrameUpdates>(); }});
const Registrar quietFrame({"Frame/Quiet", "frame", 0, true,
                            []() -> std::unique_ptr<Comparison> { return std::make_unique<QuietFrame>(); }});

}  // namespace
}  // namespace bench
