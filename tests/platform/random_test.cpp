/*
 * Checks the random generator from its raw 32-bit draws upward: seeding, the mapping of bits to a
 * float from 0 to 1, and the ranges, whole numbers and ball points built on it. Every generator is
 * seeded with a fixed number, so the draws repeat from run to run. Bad arguments are checked by
 * the value that comes back and by the one error that is logged.
 */
#include "platform/log/Log.h"
#include "platform/runtime/Random.h"

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include <cfloat>
#include <climits>
#include <cstdint>
#include <set>
#include <vector>

namespace tide {
namespace {

TEST(Random, SameSeedSameSequenceOnEveryPlatform) {
    Random a(42);
    Random b(7);
    b.Seed(42);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.Bits(), b.Bits()) << "draw " << i;
    Random c(43);
    a.Seed(42);
    int same = 0;
    for (int i = 0; i < 100; ++i) same += a.Bits() == c.Bits();
    // Two different streams can agree on a draw by chance, so up to two matches in 100 are
    // allowed.
    EXPECT_LT(same, 3);
    // Pinned output: a change here breaks every recorded replay.
    Random pinned(42);
    // A braced list is evaluated from left to right, so the three draws are stored in the order
    // they were made.
    const std::vector<std::uint32_t> expected{pinned.Bits(), pinned.Bits(), pinned.Bits()};
    EXPECT_EQ(expected, (std::vector<std::uint32_t>{0xc2f57bd6u, 0x6b07c4a9u, 0x72b7b29bu}));
}

TEST(Random, UnitMappingReachesBothEnds) {
    EXPECT_EQ(Random::UnitFromBits(0u), 0.0f);
    EXPECT_EQ(Random::UnitFromBits(0xFFu), 0.0f);  // the low bits are not used
    EXPECT_EQ(Random::UnitFromBits(0xFFFFFFFFu), 1.0f);
    EXPECT_EQ(Random::UnitFromBits(0xFFFFFF00u), 1.0f);
    // Without its low 8 bits this is 0xFFFFFE, one step below the top value 0xFFFFFF, so it must
    // stay under 1.
    EXPECT_LT(Random::UnitFromBits(0xFFFFFEFFu), 1.0f);
    EXPECT_GT(Random::UnitFromBits(0x100u), 0.0f);
}

TEST(Random, RangeIsExactAtBothEndsAndNeverOutside) {
    struct Case {
        float min, max;
    };
    // These bounds are hard on a plain min + (max - min) * t: some are reversed or equal, and for
    // the full float span max - min overflows to infinity.
    const Case cases[] = {{0.0f, 1.0f}, {0.1f, 0.3f}, {-5.0f, 7.7f}, {3.0f, -2.0f}, {1.0f, 1.0f},
                          {-FLT_MAX, FLT_MAX}, {1e-30f, 3e-30f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Range(" << c.min << ", " << c.max << ")");
        EXPECT_EQ(Random::RangeAt(c.min, c.max, Random::UnitFromBits(0u)), c.min);
        EXPECT_EQ(Random::RangeAt(c.min, c.max, Random::UnitFromBits(0xFFFFFFFFu)), c.max);
        const float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
        for (std::uint32_t bits : {0x100u, 0x7FFFFFFFu, 0xFFFFFE00u, 0xFFFFFDFFu}) {
            const float v = Random::RangeAt(c.min, c.max, Random::UnitFromBits(bits));
            EXPECT_TRUE(v >= lo && v <= hi) << v << " from bits " << bits;
        }
        Random r(1);
        for (int i = 0; i < 1000; ++i) {
            const float v = r.Range(c.min, c.max);
            ASSERT_TRUE(v >= lo && v <= hi) << v;
        }
    }
}

TEST(Random, RangeWithNonFiniteBoundsReportsIt) {
    LogCapture capture;
    Random r(1);
    EXPECT_EQ(r.Range(2.0f, INFINITY), 2.0f);
    EXPECT_EQ(capture.Count(LogLevel::Error, "Random::Range(2, inf): both bounds must be finite"), 1);
}

TEST(Random, IntCoversItsRangeWithoutTheUpperBound) {
    Random r(3);
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) {
        const int v = r.Int(-2, 3);
        ASSERT_TRUE(v >= -2 && v < 3) << v;
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    EXPECT_EQ(r.Int(5, 6), 5);
    EXPECT_EQ(r.Int(5, 5), 5);
    // INT_MAX - INT_MIN is 4294967295, which fits 32 unsigned bits but not an int.
    for (int i = 0; i < 100; ++i) {
        const int v = r.Int(INT_MIN, INT_MAX);  // the widest span must not overflow
        ASSERT_LT(v, INT_MAX);
    }
    LogCapture capture;
    EXPECT_EQ(r.Int(9, 2), 9);
    EXPECT_EQ(capture.Count(LogLevel::Error, "Random::Int(9, 2): the upper bound is below the lower one"), 1);
}

TEST(Random, BallPointsStayInsideAndFillTheBall) {
    Random r(11);
    int inner = 0;
    // With 20000 points the inner share has a standard deviation of about 0.0023, so the margin of
    // 0.015 below is some six deviations wide.
    constexpr int kPoints = 20000;
    for (int i = 0; i < kPoints; ++i) {
        const glm::vec3 p = r.InsideBall(2.5f);
        ASSERT_LE(glm::length(p), 2.5f * (1.0f + 1e-6f)) << p.x << ", " << p.y << ", " << p.z;
        if (glm::length(p) < 1.25f) ++inner;
    }
    // Uniform in volume: an eighth of the points lie within half the radius (drawing the distance
    // uniformly would put half of them there).
    EXPECT_NEAR(static_cast<double>(inner) / kPoints, 0.125, 0.015);
    for (int i = 0; i < 1000; ++i) ASSERT_LE(glm::length(r.InsideUnitSphere()), 1.0f + 1e-6f);

    LogCapture capture;
    EXPECT_EQ(r.InsideBall(-1.0f), glm::vec3(0.0f));
    EXPECT_EQ(capture.Count(LogLevel::Error, "InsideBall(-1): the radius must be a finite number >= 0"), 1);
}

TEST(Random, DefaultIsOneSharedInstance) {
    EXPECT_EQ(&Random::Default(), &Random::Default());
    Random::Default().Seed(5);
    Random fresh(5);
    EXPECT_EQ(Random::Default().Bits(), fresh.Bits());
    // The instance outlives this test, so a later test in the same process would otherwise go on
    // from seed 5.
    Random::Default().Seed(Random::kDefaultSeed);
}

}  // namespace
}  // namespace tide
