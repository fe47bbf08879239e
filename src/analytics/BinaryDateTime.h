#pragma once
// The binary date-time form kept under "lastSessionDate": a signed 64-bit number whose low 62 bits
// count 100-nanosecond ticks since 0001-01-01 00:00 UTC and whose bit 63 marks a local time (so a
// stored local time is negative). Differences are taken between local wall-clock times, as a player's
// clock shows them.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace raft::analytics {

inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
inline constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01 in ticks
inline constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;     // 9999-12-31 23:59:59.9999999

// An instant, shown in local time.
struct LocalDateTime {
    std::int64_t utcTicks = 0;

    static LocalDateTime From(std::chrono::system_clock::time_point instant);
    // Ticks of the local wall clock at this instant (UTC ticks plus the zone's offset then).
    std::int64_t LocalTicks() const;
    // Bit 63 set, low 62 bits the UTC ticks.
    std::int64_t ToBinary() const;
    // The stored text; nothing when it is not a number in the binary form (or not a local or UTC time).
    static std::optional<LocalDateTime> Parse(std::string_view text);
};

// (later − earlier) in seconds on the local wall clock.
double SecondsBetween(const LocalDateTime& earlier, const LocalDateTime& later);

}  // namespace raft::analytics
