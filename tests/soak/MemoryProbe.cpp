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
    return m.uordblks + m.hblkhd;
#endif
}

std::size_t RssBytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

MemorySample MemoryTrend::Sample(double minute) {
    const MemorySample s{minute, HeapBytes(), RssBytes()};
    samples_.push_back(s);
    return s;
}

double MemoryTrend::HeapSlope() const {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const MemorySample& s : samples_) {
        if (s.minute < kWarmUpMinutes) continue;
        const double y = static_cast<double>(s.heapBytes);
        n += 1, sx += s.minute, sy += y, sxx += s.minute * s.minute, sxy += s.minute * y;
    }
    const double d = n * sxx - sx * sx;
    return n < 3 || d <= 0 ? 0 : (n * sxy - sx * sy) / d;
}

bool MemoryTrend::LongEnough() const {
    return !samples_.empty() && samples_.back().minute - kWarmUpMinutes >= kTrendMinutes;
}

std::string MemoryTrend::Verdict() const {
    if (!LongEnough()) return {};
    const double perHour = HeapSlope() * 60;
    if (perHour <= kHourlyGrowthBound) return {};
    char text[160];
    std::snprintf(text, sizeof text, "the heap grows by %.0f KiB an hour of game time (bound %.0f KiB)", perHour / 1024,
                  kHourlyGrowthBound / 1024);
    return text;
}

std::string MemoryTrend::Summary() const {
    if (samples_.empty()) return "no memory samples";
    const MemorySample &a = samples_.front(), &b = samples_.back();
    char text[240];
    std::snprintf(text, sizeof text, "memory: heap %.1f -> %.1f MiB, rss %.1f -> %.1f MiB over %.0f game minutes; ",
                  static_cast<double>(a.heapBytes) / 1048576.0, static_cast<double>(b.heapBytes) / 1048576.0,
                  static_cast<double>(a.rssBytes) / 1048576.0, static_cast<double>(b.rssBytes) / 1048576.0, b.minute - a.minute);
    if (!LongEnough()) return text + std::string("too short for a heap trend");
    char trend[80];
    std::snprintf(trend, sizeof trend, "heap trend %+.1f KiB/hour (bound %.0f)", HeapSlope() * 60 / 1024, kHourlyGrowthBound / 1024);
    return text + std::string(trend);
}

}  // namespace raft::soak
