/*
 * Measures the process's heap and resident memory and works out growth rates from the stored
 * samples. Sample appends to samples_ and expects session numbers that start at 1 and never go
 * down, with minutes counted over the whole run. The slope methods read samples_, RestartGrowth
 * reads noEngine_, and Verdict and Summary set the results against the bounds. Nothing is cached,
 * so each call computes from the vectors again.
 */
#include "MemoryProbe.h"

#include <unistd.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's own count of live heap bytes (gcc ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace raft::soak {

std::size_t HeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    // hblkhd adds the blocks malloc maps separately, which uordblks leaves out; large allocations
    // would otherwise go uncounted.
    return m.uordblks + m.hblkhd;
#endif
}

std::size_t RssBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        // The second number is the resident set in pages. If the file cannot be opened or parsed,
        // resident is 0 and so is the result.
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

MemorySample MemoryTrend::Sample(int session, double minute) {
    const MemorySample s{session, minute, HeapBytes(), RssBytes()};
    samples_.push_back(s);
    return s;
}

namespace {

// The samples of one session that count for the trend.
template <class F>
void EachCounted(const std::vector<MemorySample>& samples, int session, F&& f) {
    // A negative value marks that no sample of this session has been met yet, so minutes must not
    // be negative. Settling is timed from the first sample: if session 2 starts sampling at minute
    // 10, samples from minute 11 on count.
    double first = -1;
    for (const MemorySample& s : samples) {
        if (s.session != session) continue;
        if (first < 0) first = s.minute;
        const double settle = session == 1 ? MemoryTrend::kWarmUpMinutes : MemoryTrend::kSettleMinutes;
        if (s.minute - first >= settle) f(s);
    }
}

}  // namespace

// Picks the last sample of each session after the first, relying on a session's samples lying next
// to each other, and fits a line through them. Ends at minutes 20, 30 and 40 with 10, 11 and 12
// MiB give 20 / 200 = 0.1 MiB a minute.
double MemoryTrend::HeapSlope() const {
    std::vector<MemorySample> ends;
    for (std::size_t i = 0; i < samples_.size(); ++i)
        if (samples_[i].session > 1 && (i + 1 == samples_.size() || samples_[i + 1].session != samples_[i].session))
            ends.push_back(samples_[i]);
    double n = 0, mx = 0, my = 0, sxy = 0, sxx = 0;
    for (const MemorySample& s : ends) n += 1, mx += s.minute, my += static_cast<double>(s.heapBytes);
    if (n < 2) return 0;
    mx /= n, my /= n;
    for (const MemorySample& s : ends) {
        sxy += (s.minute - mx) * (static_cast<double>(s.heapBytes) - my);
        sxx += (s.minute - mx) * (s.minute - mx);
    }
    return sxx > 0 ? sxy / sxx : 0;
}

double MemoryTrend::PlaySlope() const {
    const int sessions = samples_.empty() ? 0 : samples_.back().session;
    double sxy = 0, sxx = 0;
    for (int session = 1; session <= sessions; ++session) {
        double n = 0, mx = 0, my = 0;
        EachCounted(samples_, session, [&](const MemorySample& s) { n += 1, mx += s.minute, my += static_cast<double>(s.heapBytes); });
        // One sample has no slope. The other sessions add to shared sums, each about its own
        // means, so a jump in the heap between sessions does not count as growth.
        if (n < 2) continue;
        mx /= n, my /= n;
        EachCounted(samples_, session, [&](const MemorySample& s) {
            sxy += (s.minute - mx) * (static_cast<double>(s.heapBytes) - my);
            sxx += (s.minute - mx) * (s.minute - mx);
        });
    }
    return sxx > 0 ? sxy / sxx : 0;
}

double MemoryTrend::RestartGrowth() const {
    // noEngine_[k] is the heap before session k + 1; from the one after the second session on.
    if (noEngine_.size() < 4) return 0;
    // Heaps of 5, 6, 7, 7.1 and 7.3 MiB give (7.3 - 7) / 2 = 0.15 MiB a restart. Four values are
    // the fewest that leave a restart to divide by.
    const double from = static_cast<double>(noEngine_[2]), to = static_cast<double>(noEngine_.back());
    return (to - from) / static_cast<double>(noEngine_.size() - 3);
}

bool MemoryTrend::LongEnough() const {
    // The first session is left out as in HeapSlope, so the trend needs samples from session 5.
    return !samples_.empty() && samples_.back().session - 1 >= kTrendSessions;
}

std::string MemoryTrend::Verdict() const {
    std::string why;
    char text[160];
    // The slope is per minute, hence the 60. Only growth is reported; a shrinking heap passes.
    if (LongEnough() && HeapSlope() * 60 > kHourlyGrowthBound) {
        std::snprintf(text, sizeof text, "the heap grows by %.0f KiB an hour of game time (bound %.0f KiB)", HeapSlope() * 60 / 1024,
                      kHourlyGrowthBound / 1024);
        why += text;
    }
    if (RestartGrowth() > kRestartGrowthBound) {
        std::snprintf(text, sizeof text, "%sthe heap with no engine grows by %.0f KiB a restart (bound %.0f KiB)",
                      why.empty() ? "" : "; ", RestartGrowth() / 1024, kRestartGrowthBound / 1024);
        why += text;
    }
    return why;
}

std::string MemoryTrend::Summary() const {
    std::string out = "heap with no engine, before each session and at the end (KiB):";
    for (std::size_t b : noEngine_) out += " " + std::to_string(b / 1024);
    if (samples_.empty()) return out;
    const MemorySample &a = samples_.front(), &b = samples_.back();
    char text[200];
    std::snprintf(text, sizeof text, "\nmemory: heap %.1f -> %.1f MiB, rss %.1f -> %.1f MiB over %.0f game minutes; ",
                  static_cast<double>(a.heapBytes) / 1048576.0, static_cast<double>(b.heapBytes) / 1048576.0,
                  static_cast<double>(a.rssBytes) / 1048576.0, static_cast<double>(b.rssBytes) / 1048576.0, b.minute - a.minute);
    out += text;
    if (!LongEnough()) return out + "too few sessions for a heap trend";
    std::snprintf(text, sizeof text,
                  "heap trend %+.1f KiB/hour (bound %.0f), %+.1f KiB a restart (bound %.0f); within sessions %+.1f KiB/hour",
                  HeapSlope() * 60 / 1024, kHourlyGrowthBound / 1024, RestartGrowth() / 1024, kRestartGrowthBound / 1024,
                  PlaySlope() * 60 / 1024);
    return out + text;
}

}  // namespace raft::soak
