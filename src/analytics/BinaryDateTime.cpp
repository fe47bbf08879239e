/*
 * Converts between clock instants, the stored 64-bit text and local wall-clock ticks. From and
 * Parse both yield UTC ticks, whichever kind bit the text carried. The zone offset comes in only
 * at LocalTicks, which SecondsBetween subtracts, so a daylight-saving change between two instants
 * shows up in the gap.
 */
#include "analytics/BinaryDateTime.h"

#include <charconv>
#include <ctime>

namespace raft::analytics {
namespace {

constexpr std::uint64_t kLocalBit = 1ull << 63;
constexpr std::uint64_t kUtcBit = 1ull << 62;
constexpr std::uint64_t kTicksMask = kUtcBit - 1;

// Rounds down where plain division rounds toward zero, so a time before 1970 gets the second it
// lies in: FloorDiv(-5, 10000000) is 0 - 1 = -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

LocalDateTime LocalDateTime::From(std::chrono::system_clock::time_point instant) {
    const auto ticks =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, kTicksPerSecond>>>(
            instant.time_since_epoch())
            .count();
    return {ticks + kUnixEpochTicks};
}

std::int64_t LocalDateTime::LocalTicks() const {
    const std::time_t seconds = static_cast<std::time_t>(FloorDiv(utcTicks - kUnixEpochTicks, kTicksPerSecond));
    std::tm local{};
    // A failed conversion counts as a zone offset of zero.
    if (!localtime_r(&seconds, &local)) return utcTicks;
    return utcTicks + static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

std::int64_t LocalDateTime::ToBinary() const {
    return static_cast<std::int64_t>((static_cast<std::uint64_t>(utcTicks) & kTicksMask) | kLocalBit);
}

std::optional<LocalDateTime> LocalDateTime::Parse(std::string_view text) {
    std::int64_t binary = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), binary);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    const auto bits = static_cast<std::uint64_t>(binary);
    const bool local = bits & kLocalBit, utc = bits & kUtcBit;
    if (local == utc) return std::nullopt;  // neither or both kind bits: not a time we understand
    const auto ticks = static_cast<std::int64_t>(bits & kTicksMask);
    // 62 bits can hold more than the last tick of year 9999, so the range needs its own check.
    if (ticks > kMaxTicks) return std::nullopt;
    return LocalDateTime{ticks};
}

double SecondsBetween(const LocalDateTime& earlier, const LocalDateTime& later) {
    return static_cast<double>(later.LocalTicks() - earlier.LocalTicks()) / kTicksPerSecond;
}

}  // namespace raft::analytics
