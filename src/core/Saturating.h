#pragma once
// Counters and money are 32-bit and saturate instead of wrapping: a sum past the limits stays at the
// limit, so a long game or a hand-edited save never turns a fortune into a debt.

#include <algorithm>
#include <limits>

namespace raft {

constexpr int SaturatingAdd(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(
        std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace raft
