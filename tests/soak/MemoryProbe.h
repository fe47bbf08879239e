#pragma once
// The soak's memory over a run: the live heap (what the program holds, from the allocator the build
// uses) and the resident set, sampled against game time, and whether the heap keeps growing.

#include <cstddef>
#include <string>
#include <vector>

namespace raft::soak {

struct MemorySample {
    double minute = 0;  // game time
    std::size_t heapBytes = 0, rssBytes = 0;
};

// The live heap in bytes (the sanitizer's count under AddressSanitizer, malloc's otherwise).
std::size_t HeapBytes();
std::size_t RssBytes();

class MemoryTrend {
public:
    MemorySample Sample(double minute);
    void Add(MemorySample sample) { samples_.push_back(sample); }

    // Heap growth in bytes per game minute, the least-squares slope over the samples after the warm-up.
    double HeapSlope() const;
    // Whether the samples after the warm-up span enough game time for a trend to mean anything.
    bool LongEnough() const;
    // Empty when the heap is flat (or the run too short to tell), else why not.
    std::string Verdict() const;
    std::string Summary() const;

    // The first session's first minutes fill the engine's and the game's caches and pools.
    static constexpr double kWarmUpMinutes = 5;
    static constexpr double kTrendMinutes = 20;
    // Steady growth allowed over an hour of game time: 1 MiB, under a tenth of the game's heap; a leak of
    // one small object a second (300 bytes) reaches it. What a well-played hour shows is about a quarter.
    static constexpr double kHourlyGrowthBound = 1024 * 1024;

private:
    std::vector<MemorySample> samples_;
};

}  // namespace raft::soak
