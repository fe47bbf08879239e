#pragma once
// A comparison of the engine against a plain C++ baseline doing the same work, both built into this
// binary with the same flags. Two ways to run every comparison:
//
//   wall time   Google Benchmark; samples run interleaved (engine, engine's fixed cost, baseline, then
//               again) so that a noisy neighbour hurts both sides alike; the median ratio is reported.
//   callgrind   tide_bench --instructions=PREFIX under valgrind --tool=callgrind --collect-atstart=no
//               --callgrind-out-file=PREFIX: one sample of each side is counted in instructions, which
//               repeat exactly from run to run (bench/run --callgrind does this).
//
// The ratio is (engine - fixed) / baseline: the fixed part is what the engine spends per frame with
// nothing in it, reported on its own so the per-unit figure is the cost of the work alone.

#include <memory>
#include <string>
#include <vector>

namespace bench {

class Comparison {
public:
    virtual ~Comparison() = default;
    // One sample of the engine doing the work. Set-up and warm-up happen in the constructor.
    virtual void Engine() = 0;
    // Engine frames in one Engine() sample.
    virtual int frames() const = 0;
    // The engine's fixed cost inside one Engine() sample: as many frames with nothing in them.
    virtual void Fixed() = 0;
    // One sample of the baseline doing the same work.
    virtual void Baseline() = 0;
    // Units of work in one sample (object updates, frames, routine starts).
    virtual double units() const = 0;
    // Empty while both sides have done the same work; otherwise what differs.
    virtual std::string Mismatch() const { return {}; }
};

struct ComparisonInfo {
    const char* name;  // "Frame/1000Updates"
    const char* unit;  // what units() counts, for the report
    double goal;       // the ratio to stay at or under; 0 when there is none
    bool quiet;        // the engine sample is a quiet frame: it must not allocate
    std::unique_ptr<Comparison> (*make)();
};

std::vector<ComparisonInfo>& Comparisons();

struct Registrar {
    explicit Registrar(const ComparisonInfo& info) { Comparisons().push_back(info); }
};

// Registers every comparison with Google Benchmark, as a fixed number of interleaved pairs.
void RegisterWallBenchmarks();
// Counts instructions of every comparison whose name contains `filter`; needs callgrind (see above).
// Prints a table and returns nonzero when a goal is missed or a quiet frame allocated.
int RunInstructionCounts(const std::string& prefix, const std::string& filter);

}  // namespace bench
