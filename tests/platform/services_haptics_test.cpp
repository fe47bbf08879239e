/*
 * Checks that haptic pulses go nowhere until a back end is attached, and that the recording back
 * end keeps each pulse after clamping it and writes a log line for it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/log/Log.h"
#include "platform/services/Haptics.h"

namespace tide {
namespace {

TEST(HapticsTest, TheDefaultIsSilentAndTheLogRecordsClampedPulses) {
    EXPECT_FALSE(Haptics::Current().supported());
    Haptics::Current().Pulse(1, 0.1f);  // harmless with nothing attached

    LogCapture log;
    {
        HapticsLog recorder;
        // The pulses below go through Current, so this also checks that calls reach the attached
        // back end.
        Haptics::SetCurrent(&recorder);
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // A strength of 7 is cut to 1 and one that is not a number becomes 0; a length of -1 s
        // becomes 0 and 99 s is cut to 2.
        for (auto [strength, seconds] : {std::pair{0.5f, 0.05f}, {7.0f, -1.0f}, {nan, 99.0f}})
            Haptics::Current().Pulse(strength, seconds);
        ASSERT_EQ(recorder.pulses().size(), 3u);
        EXPECT_EQ(recorder.pulses()[0].strength, 0.5f);
        EXPECT_EQ(recorder.pulses()[1].strength, 1.0f);
        EXPECT_EQ(recorder.pulses()[1].seconds, 0.0f);
        EXPECT_EQ(recorder.pulses()[2].strength, 0.0f);
        EXPECT_EQ(recorder.pulses()[2].seconds, 2.0f);
        EXPECT_FALSE(recorder.supported());
        EXPECT_EQ(log.Count(LogLevel::Info, "haptics: pulse"), 3);
    }
    // The recorder is gone: the silent default is back, no dangling back end.
    EXPECT_FALSE(Haptics::Current().supported());
    Haptics::Current().Pulse(1, 1);
}

}  // namespace
}  // namespace tide

namespace tide {
namespace {

TEST(HapticsTest, TheLogKeepsEmphasisPulsesWithTheirFrequencyClamped) {
    LogCapture log;
    // Called directly and not made current, as only the recording is checked here.
    HapticsLog recorder;
    recorder.Emphasis(0.5f, 0.25f);
    recorder.Emphasis(3, -1);
    ASSERT_EQ(recorder.pulses().size(), 2u);
    EXPECT_EQ(recorder.pulses()[0].frequency, 0.25f);
    // Emphasis takes no length, so the recorder fills in the fixed one.
    EXPECT_EQ(recorder.pulses()[0].seconds, Haptics::kEmphasisSeconds);
    EXPECT_EQ(recorder.pulses()[1].strength, 1.0f);
    EXPECT_EQ(recorder.pulses()[1].frequency, 0.0f);
    EXPECT_EQ(log.Count(LogLevel::Info, "haptics: emphasis"), 2);
}

}  // namespace
}  // namespace tide
