/*
 * Drives a Mixer with no audio device: requests go in through Start, Stop, Hold and StopBus, and
 * Mix then writes plain floats that the tests compare sample by sample. The voice counters are
 * read after a Mix, so that the requests made before it have been dealt with. Source samples are
 * small multiples of 1/64, which keeps the sums far below clipping and lets a result times 64 be
 * read as a small number. One test sends loud samples instead, to reach the clipping limit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/services/Mixer.h"
#include "support/Allocations.h"

namespace tide {
namespace {

// With the default scale, sample 0 is 1/64 and sample 7 is 8/64. Dividing by a power of two is
// exact in a float, so multiplying by 64 later gives back 1 to 8.
SoundBuffer Ramp(int n, float scale = 1.0f / 64) {
    SoundBuffer b;
    for (int i = 0; i < n; ++i) b.samples.push_back(static_cast<float>(i + 1) * scale);
    return b;
}

std::vector<float> MixMono(Mixer& m, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames));
    m.Mix(out.data(), frames, 1);
    return out;
}

TEST(MixerTest, GainPitchAndBusesShapeWhatIsPlayed) {
    const SoundBuffer ramp = Ramp(8);
    struct Case {
        const char* what;
        SoundOptions options;
        float busGain;
        std::vector<float> expected;
    };
    // At half pitch the read position moves 0.5 a frame: frame 1 lies between samples 1 and 2 and
    // gives 1.5, and frame 9 is at position 4.5 and gives 5.5. At double pitch the eight samples
    // are used up after four frames, and the rest is silence.
    const Case cases[] = {
        {"as recorded", {}, 1, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0}},
        {"half gain", {0.5f, 1}, 1, {0.5f, 1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 0, 0}},
        {"double pitch: every other sample, half as long", {1, 2}, 1, {1, 3, 5, 7, 0, 0, 0, 0, 0, 0}},
        {"half pitch: interpolated between samples", {1, 0.5f}, 1, {1, 1.5f, 2, 2.5f, 3, 3.5f, 4, 4.5f, 5, 5.5f}},
        {"the music bus at a quarter", {1, 1, false, AudioBus::Music}, 0.25f, {0.25f, 0.5f, 0.75f, 1, 1.25f, 1.5f, 1.75f, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mixer m;
        // Only the last case plays on the music bus. The others pass a gain of 1 here, so this
        // call leaves them as they are.
        m.SetBusGain(AudioBus::Music, c.busGain);
        m.Start(1, ramp, c.options);
        const std::vector<float> out = MixMono(m, 10);
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_FLOAT_EQ(out[i] * 64, c.expected[i]) << "sample " << i;
    }
}

TEST(MixerTest, VoicesSumClipFillEveryChannelAndLoop) {
    SoundBuffer loud;
    loud.samples.assign(4, 0.7f);
    Mixer m;
    m.Start(1, loud, {});
    m.Start(2, loud, {});
    std::vector<float> stereo(8);
    m.Mix(stereo.data(), 4, 2);
    for (float s : stereo) EXPECT_FLOAT_EQ(s, 1.0f);  // 1.4 clipped, the same on both channels

    const SoundBuffer ramp = Ramp(3);
    Mixer looped;
    looped.Start(7, ramp, {1, 1, true});
    const std::vector<float> out = MixMono(looped, 7);
    // A loop runs over the first length - 1 samples and comes round to the start.
    const float expected[] = {1, 2, 1, 2, 1, 2, 1};
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(out[i] * 64, expected[i]);
    looped.Stop(7);
    EXPECT_EQ(MixMono(looped, 2)[0], 0.0f);
    EXPECT_EQ(looped.liveVoices(), 0);
}

TEST(MixerTest, PastTheVoiceLimitTheOldestOneShotGivesWay) {
    SoundBuffer held;
    held.samples.assign(1000, 1.0f / 64);
    Mixer m;
    m.Start(1, held, {1, 1, true, AudioBus::Music});  // the oldest of all, but a loop
    // Ids 2 to kVoices together with the loop above take exactly kVoices voices, so nothing has to
    // be stolen yet.
    for (SoundId id = 2; id <= Mixer::kVoices; ++id) m.Start(id, held, {});
    MixMono(m, 1);
    EXPECT_EQ(m.liveVoices(), Mixer::kVoices);
    EXPECT_EQ(m.stolen(), 0u);

    m.Start(100, held, {});
    m.Stop(2);  // the oldest one-shot: already gone, so stopping it changes nothing
    MixMono(m, 1);
    EXPECT_EQ(m.stolen(), 1u);
    // Had the new sound taken any voice other than 2, Stop(2) would have ended a live one and this
    // count would be kVoices - 1.
    EXPECT_EQ(m.liveVoices(), Mixer::kVoices);
    m.Stop(1);  // the loop kept its voice
    MixMono(m, 1);
    EXPECT_EQ(m.liveVoices(), Mixer::kVoices - 1);
}

TEST(MixerTest, HoldKeepsVoicesWhereTheyAreAndStopBusEndsOnlyThatBus) {
    const SoundBuffer ramp = Ramp(6);
    Mixer m;
    m.Start(1, ramp, {1, 1, false, AudioBus::Music});
    m.Start(2, ramp, {});
    // Both voices play samples 1 and 2 here, so each stands at sample 3 when the hold begins.
    MixMono(m, 2);
    m.Hold(true);
    for (float s : MixMono(m, 4)) EXPECT_EQ(s, 0.0f);
    m.StopBus(AudioBus::Effects);
    m.Hold(false);
    const std::vector<float> out = MixMono(m, 2);
    // If the hold had let time run on, the music would be over by now. If the other voice had
    // survived, the sum would be 6.
    EXPECT_FLOAT_EQ(out[0] * 64, 3);  // the music goes on from where it was held, alone
    EXPECT_FLOAT_EQ(out[1] * 64, 4);
}

TEST(MixerTest, MixAllocatesNothingAndAFullQueueRefusesInsteadOfWaiting) {
    const SoundBuffer ramp = Ramp(512);
    Mixer m;
    std::vector<float> out(2 * 256);
    // At pitch 1.3 the 512 samples last about 394 frames, so one-shots run out during the second
    // 256-frame block, inside the counted stretch. Every fifth sound loops and is there for all
    // twenty blocks.
    for (SoundId id = 1; id <= 40; ++id) m.Start(id, ramp, {0.1f, 1.3f, id % 5 == 0});
    m.Hold(true);
    m.Hold(false);
    m.StopBus(AudioBus::Music);
    {
        test::CountedAllocations counted;
        for (int i = 0; i < 20; ++i) m.Mix(out.data(), 256, 2);
        EXPECT_EQ(counted.count(), 0);
    }

    int accepted = 0;
    // No Mix runs in this loop, so nothing empties the queue. Start yields 1 when the request was
    // taken and 0 when it was refused, and the two totals must add up to 1000.
    for (SoundId id = 1; id <= 1000; ++id) accepted += m.Start(id, ramp, {});
    EXPECT_LT(accepted, 1000);
    EXPECT_EQ(m.refused(), static_cast<std::uint32_t>(1000 - accepted));
}

}  // namespace
}  // namespace tide
