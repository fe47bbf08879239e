/*
 * Runs the registered comparisons either as timed Google Benchmark runs or as instruction counts
 * under callgrind. Both modes work from a name-sorted copy of the shared list, build each
 * comparison through its make function, run the engine, fixed and baseline samples in that order,
 * and put the result through the same Failure check. A comparison has to be registered before
 * either entry point is called, because the list is copied at that moment.
 */
#include "Comparison.h"

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "AllocationCounter.h"

namespace bench {
namespace {

// Samples per comparison in wall-time mode. Each pair is one iteration of the benchmark loop.
constexpr int kPairs = 15;

// Takes its own copy because sorting reorders it. An even count averages the two middle values, so
// {1, 2, 4, 10} gives 3.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <class F>
double SecondsOf(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Sorting makes the order of runs independent of the order in which the registrars ran. The names
// are compared as std::string because comparing the const char* members would compare addresses.
std::vector<ComparisonInfo> Sorted() {
    std::vector<ComparisonInfo> all = Comparisons();
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return std::string(a.name) < b.name; });
    return all;
}

// Empty when the comparison passes its checks; otherwise why it fails.
std::string Failure(const ComparisonInfo& info, const Comparison& c, uint64_t allocations, double samples) {
    // Different work is reported ahead of allocations, since no figure means anything once the two
    // sides diverge.
    if (const std::string m = c.Mismatch(); !m.empty()) return "engine and baseline did different work: " + m;
    if (info.quiet && allocations > 0)
        return "a quiet frame allocated: " + std::to_string(allocations) + " allocations in " +
               std::to_string(static_cast<uint64_t>(samples) * static_cast<uint64_t>(c.frames())) +
               " frames after warm-up";
    return {};
}

// One comparison object serves all iterations, so its constructor's warm-up is paid once, outside
// every timed sample.
void RunWall(benchmark::State& state, const ComparisonInfo& info) {
    const std::unique_ptr<Comparison> c = info.make();
    std::vector<double> engine, fixed, base, net, total, perUnit;
    uint64_t allocations = 0;
    for (auto _ : state) {
        // The count is read around Engine alone, so allocations by the other two samples or by the
        // vectors below are not charged to the engine.
        const uint64_t before = AllocationCount();
        const double e = SecondsOf([&] { c->Engine(); });
        allocations += AllocationCount() - before;
        const double f = SecondsOf([&] { c->Fixed(); });
        const double b = SecondsOf([&] { c->Baseline(); });
        // Only the engine sample becomes the benchmark's reported time, although the iteration
        // also runs the other two.
        state.SetIterationTime(e);
        engine.push_back(e);
        fixed.push_back(f);
        base.push_back(b);
        // Ratios are formed within a pair and the median is taken over pairs, so one disturbed
        // pair moves the result little. With e = 12, f = 2 and b = 5 the net ratio is 2.0 and the
        // total 2.4.
        net.push_back((e - f) / b);
        total.push_back(e / b);
        perUnit.push_back((e - f) * 1e9 / c->units());
    }
    const double samples = static_cast<double>(engine.size());
    state.counters["ratio"] = Median(net);
    state.counters["ratio_total"] = Median(total);
    state.counters["engine_ns"] = Median(perUnit);
    state.counters["base_ns"] = Median(base) * 1e9 / c->units();
    state.counters["fixed_ns_per_frame"] = Median(fixed) * 1e9 / c->frames();
    state.counters["goal"] = info.goal;
    state.counters["allocs_per_frame"] = samples > 0 ? static_cast<double>(allocations) / (samples * c->frames()) : 0;
    state.SetLabel(std::string("ns per ") + info.unit);
    if (const std::string why = Failure(info, *c, allocations, samples); !why.empty()) state.SkipWithError(why.c_str());
}

// ---- instruction counts under callgrind ----

class Counter {
public:
    explicit Counter(std::string prefix) : prefix_(std::move(prefix)) {}

    // Instructions that f() executes: collection is on only around it, and the dump that follows
    // holds exactly that (callgrind numbers its dumps PREFIX.1, PREFIX.2, ...).
    template <class F>
    uint64_t Count(const std::string& label, F&& f) {
        // Zeroing drops whatever was collected earlier. The toggles flip the state rather than set
        // it, so collection must be off on entry; otherwise f would be the one part left out.
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
        f();
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT(label.c_str());
        // Has to advance once per dump, because the file name is derived from it. Callgrind
        // numbers dumps for the whole process, so a second Counter or a dump requested elsewhere
        // would put the two out of step.
        ++dumps_;
        lastFile_ = prefix_ + "." + std::to_string(dumps_);
        const uint64_t n = ReadTotal(lastFile_);
        // The counts are unsigned, so a result below the overhead becomes 0 instead of wrapping to
        // a huge number.
        return n > overhead_ ? n - overhead_ : 0;
    }
    // What counting nothing costs; subtracted from every count from now on.
    void Calibrate() {
        // Cleared first so that the calibration run returns its raw count. Counts taken before
        // this call have nothing subtracted.
        overhead_ = 0;
        overhead_ = Count("calibration", [] {});
        if (overhead_ > 1000)
            throw std::runtime_error("counting nothing took " + std::to_string(overhead_) +
                                     " instructions: is collection off at start (--collect-atstart=no)?");
    }
    const std::string& lastFile() const { return lastFile_; }

private:
    // The first line starting with either keyword decides. stoull skips leading spaces and stops
    // after the first number, so "totals: 1234 56" gives 1234.
    static uint64_t ReadTotal(const std::string& file) {
        std::ifstream in(file);
        if (!in) throw std::runtime_error("no callgrind dump at " + file + ": is --callgrind-out-file the prefix?");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("totals:", 0) == 0) return std::stoull(line.substr(7));
            if (line.rfind("summary:", 0) == 0) return std::stoull(line.substr(8));
        }
        throw std::runtime_error("no instruction total in " + file);
    }

    std::string prefix_;
    int dumps_ = 0;
    uint64_t overhead_ = 0;
    std::string lastFile_;
};

}  // namespace

// The list is built on first use, so a Registrar at namespace scope can add to it whatever order
// the source files are initialised in.
std::vector<ComparisonInfo>& Comparisons() {
    static std::vector<ComparisonInfo> all;
    return all;
}

// Each lambda holds its own copy of info, because the sorted vector is gone by the time the
// benchmarks run.
void RegisterWallBenchmarks() {
    for (const ComparisonInfo& info : Sorted())
        benchmark::RegisterBenchmark(info.name, [info](benchmark::State& s) { RunWall(s, info); })
            ->Iterations(kPairs)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
}

// Returns 0 when every selected comparison passes, 1 when at least one fails, and 2 when not under
// valgrind or when an exception ends the run. An empty filter selects everything.
int RunInstructionCounts(const std::string& prefix, const std::string& filter) {
    if (!RUNNING_ON_VALGRIND) {
        std::fprintf(stderr,
                     "tide_bench: --instructions counts under callgrind; run it as\n"
                     "  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file=%s tide_bench "
                     "--instructions=%s\n"
                     "or use bench/run --callgrind\n",
                     prefix.c_str(), prefix.c_str());
        return 2;
    }
    try {
        Counter counter(prefix);
        counter.Calibrate();
        int failures = 0;
        std::printf("%-22s %10s %10s %10s %7s %7s %5s %7s  %s\n", "comparison", "engine Ir", "base Ir", "Ir/empty",
                    "ratio", "total", "goal", "allocs", "(Ir per unit of work; Ir/empty: an empty engine frame)");
        for (const ComparisonInfo& info : Sorted()) {
            if (std::string(info.name).find(filter) == std::string::npos) continue;
            const std::unique_ptr<Comparison> c = info.make();
            uint64_t allocations = 0;
            const uint64_t e = counter.Count(std::string(info.name) + " engine", [&] {
                const uint64_t before = AllocationCount();
                c->Engine();
                allocations = AllocationCount() - before;
            });
            // Copied now because the next Count overwrites the name.
            const std::string engineFile = counter.lastFile();
            const uint64_t f = counter.Count(std::string(info.name) + " fixed", [&] { c->Fixed(); });
            const uint64_t b = counter.Count(std::string(info.name) + " baseline", [&] { c->Baseline(); });

            const double units = c->units();
            // Converted before subtracting, so a fixed part larger than the engine sample gives a
            // negative figure instead of an unsigned wrap.
            const double net = static_cast<double>(e) - static_cast<double>(f);
            const double ratio = net / static_cast<double>(b);
            std::string status = Failure(info, *c, allocations, 1);
            // A failed check keeps its own message over this one. The unrounded ratio is compared,
            // so 2.004 against a goal of 2.0 is over although the table shows 2.00.
            if (status.empty() && info.goal > 0 && ratio > info.goal) status = "OVER GOAL";
            if (!status.empty()) ++failures;
            char goal[16] = "-";
            if (info.goal > 0) std::snprintf(goal, sizeof goal, "%.1f", info.goal);
            std::printf("%-22s %10.1f %10.1f %10.0f %7.2f %7.2f %5s %7" PRIu64 "  %s, per %s (%s)\n", info.name,
                        net / units, static_cast<double>(b) / units, static_cast<double>(f) / c->frames(), ratio,
                        static_cast<double>(e) / static_cast<double>(b), goal, allocations,
                        status.empty() ? "ok" : status.c_str(), info.unit, engineFile.c_str());
            // Shows each row as soon as it is ready, and keeps finished rows visible if a later
            // comparison throws.
            std::fflush(stdout);
        }
        return failures ? 1 : 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tide_bench: %s\n", e.what());
        return 2;
    }
}

}  // namespace bench
