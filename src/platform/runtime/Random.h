#pragma once
// The engine's random numbers: one seedable generator, the same sequence on every platform and standard
// library for the same seed (so replays and bug reports reproduce). The generator is PCG32 (64-bit state,
// 32-bit output); every mapping from its bits to numbers is written here rather than taken from
// <random>'s distributions, whose output differs between standard libraries.
//
// Random::Default() is the process-wide instance game code draws from; the app seeds it from the command
// line. It is meant for the main thread; a worker thread keeps its own Random.

#include <glm/vec3.hpp>

#include <cstdint>

namespace tide {

class Random {
public:
    static constexpr std::uint64_t kDefaultSeed = 0x7269'6465'5f72'6166ULL;

    explicit Random(std::uint64_t seed = kDefaultSeed) { Seed(seed); }

    // Restarts the sequence: the same seed always gives the same numbers.
    void Seed(std::uint64_t seed);

    // 32 raw bits.
    std::uint32_t Bits();

    // Uniform in [0, 1], both ends included: 2^24 evenly spaced values from exactly 0 to exactly 1.
    float Value() { return UnitFromBits(Bits()); }

    // Uniform between min and max, both ends included: Value() mapped through RangeAt, which returns
    // exactly min at 0 and exactly max at 1. min > max is fine (the range is the same). Non-finite bounds
    // log an error and return the finite bound, or 0.
    float Range(float min, float max);
    // Not an integer range: write Range(0.0f, 3.0f) for a float, Int(0, 3) for an integer.
    float Range(int, int) = delete;

    // Uniform integer in [min, maxExclusive), without modulo bias. An empty range returns min; a reversed
    // one also logs an error.
    int Int(int min, int maxExclusive);

    // Uniform in the solid unit ball (length <= 1), by rejection from the cube.
    glm::vec3 InsideUnitSphere();
    // Uniform in the solid ball of this radius around the origin. A negative or non-finite radius logs an
    // error and gives the origin.
    glm::vec3 InsideBall(float radius);

    static Random& Default();

    // The mappings above, exposed so tests can reach their ends without searching for seeds.
    // Top 24 bits to [0, 1]: 0 -> 0.0f, 0xFFFFFFFF -> 1.0f.
    static float UnitFromBits(std::uint32_t bits) { return static_cast<float>(bits >> 8) / 16777215.0f; }
    // t in [0, 1] to [min, max]: exact at both ends, never outside the bounds, no overflow for huge bounds.
    static float RangeAt(float min, float max, float t);

private:
    std::uint64_t state_ = 0;
};

}  // namespace tide
