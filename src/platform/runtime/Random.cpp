#include "platform/runtime/Random.h"

#include "platform/log/Log.h"

#include <algorithm>
#include <cmath>

namespace tide {
namespace {

// PCG's default multiplier and stream increment (the increment must be odd).
constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kIncrement = 1442695040888963407ULL;

}  // namespace

void Random::Seed(std::uint64_t seed) {
    state_ = 0;
    Bits();
    state_ += seed;
    Bits();
}

std::uint32_t Random::Bits() {
    const std::uint64_t old = state_;
    state_ = old * kMultiplier + kIncrement;
    // XSH-RR: xorshift the high bits down, then rotate by the top five bits.
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

float Random::RangeAt(float min, float max, float t) {
    if (t <= 0.0f) return min;
    if (t >= 1.0f) return max;
    float r = min + (max - min) * t;
    // max - min overflows for bounds near the float limits; the weighted form cannot.
    if (!std::isfinite(r)) r = min * (1.0f - t) + max * t;
    return std::clamp(r, std::min(min, max), std::max(min, max));
}

float Random::Range(float min, float max) {
    const float t = Value();
    if (!std::isfinite(min) || !std::isfinite(max)) {
        const float fallback = std::isfinite(min) ? min : std::isfinite(max) ? max : 0.0f;
        Log::Error("Random::Range({}, {}): both bounds must be finite numbers; returning {}", min, max, fallback);
        return fallback;
    }
    return RangeAt(min, max, t);
}

int Random::Int(int min, int maxExclusive) {
    if (maxExclusive <= min) {
        if (maxExclusive < min) {
            Log::Error("Random::Int({}, {}): the upper bound is below the lower one; returning {}", min,
                       maxExclusive, min);
        }
        return min;
    }
    // The span fits 32 bits even for the full int range.
    const auto bound = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Reject the few lowest values that would make some results one draw more likely.
    const std::uint32_t threshold = (0u - bound) % bound;
    for (;;) {
        const std::uint32_t r = Bits();
        if (r >= threshold) return static_cast<int>(static_cast<std::int64_t>(min) + r % bound);
    }
}

glm::vec3 Random::InsideUnitSphere() {
    for (;;) {
        const glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
    }
}

glm::vec3 Random::InsideBall(float radius) {
    if (!std::isfinite(radius) || radius < 0.0f) {
        Log::Error("Random::InsideBall({}): the radius must be a finite number >= 0; returning the origin", radius);
        return glm::vec3(0.0f);
    }
    return InsideUnitSphere() * radius;
}

Random& Random::Default() {
    static Random instance;
    return instance;
}

}  // namespace tide
