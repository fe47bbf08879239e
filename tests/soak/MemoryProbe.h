#pragma once
// The soak's memory over a run: the live heap (what the program holds, from the allocator the build
// uses) and the resident set, sampled against game time within each session, and the heap with no
// engine between sessions; and whether either keeps growing.

#include <cstddef>
#include <string>
#include <vector>

namespace raft::soak {

struct MemorySample {
    int session = 0;
    double minute = 0;  // game time since the run began
    std::size_t heapBytes = 0, rssBytes = 0;
};

// The live heap in bytes (the sanitizer's count under AddressSanitizer, malloc's otherwise).
std::size_t HeapBytes();
std::size_t RssBytes();

class MemoryTrend {
public:
    MemorySample Sample(int session, double minute);
    // The heap with no engine alive: before each session, and once after the last.
    void NoEngine() { noEngine_.push_back(HeapBytes()); }

    // Heap growth in bytes per game minute over the run: the least-squares slope of the heap at the end of
    // each session from the second on, each the same time after its load (a session's own samples climb
    // while the loaded game fills its tank, piles and tail, and level off).
    double HeapSlope() const;
    // The same within sessions: each session's samples about its own mean (for the report).
    double PlaySlope() const;
    // Mean growth of the heap with no engine per restart, from the end of the second session on.
    double RestartGrowth() const;
    // Whether there are sessions enough for a trend to mean anything.
    bool LongEnough() const;
    // Empty when memory is flat (or the run too short to tell), else why not.
    std::string Verdict() const;
    std::string Summary() const;

    // A session's first minute after the load (the first session's first five) fills caches and pools.
    static constexpr double kSettleMinutes = 1, kWarmUpMinutes = 5;
    static constexpr int kTrendSessions = 4;
    // Steady growth allowed over an hour of game time: 1 MiB, under a tenth of the game's heap; a leak of
    // one small object a second (300 bytes) reaches it.
    static constexpr double kHourlyGrowthBound = 1024 * 1024;
    // Growth allowed per restart in one process: a torn-down scene's names are kept for references that
    // outlive it until their handle slots are reused (about 40 to 90 KiB a restart here, in a bounded table).
    static constexpr double kRestartGrowthBound = 192 * 1024;

private:
    std::vector<MemorySample> samples_;
    std::vector<std::size_t> noEngine_;
};

}  // namespace raft::soak
