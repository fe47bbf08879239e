/*
 * Checks how sounds are started by name, how buses and pausing hold them back, and what reaches a
 * real SDL device. In the fixture, Audio finds names in a bank and passes what it starts to a
 * recorder, so starts can be counted without a sound device. The last test instead opens the SDL
 * back end with a driver that writes to a file and measures the samples found there.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/log/Log.h"
#include "platform/services/Audio.h"
#include "platform/services/SdlAudio.h"
#include "platform/services/Synth.h"

namespace tide {
namespace {

SoundBank TwoSounds() {
    SoundBank bank;
    SynthParams p;
    bank.Add("tick", Synthesize(p));
    p.sustain = 2;
    bank.Add("sea", Synthesize(p));
    return bank;
}

struct AudioTest : ::testing::Test {
    SoundBank bank = TwoSounds();
    SoundLog recorder;
    // Declared after the bank and the recorder, whose addresses it is given, so it is destroyed
    // before them.
    Audio audio;
    LogCapture log;
    AudioTest() {
        audio.SetBank(&bank);
        audio.SetOutput(&recorder);
    }
    const SoundOptions music{0.5f, 1, true, AudioBus::Music};
};

TEST_F(AudioTest, StartsNamedSoundsAndReportsAnUnknownNameOnce) {
    // Play returns 0 when nothing was started, and another number otherwise.
    EXPECT_NE(audio.Play("tick", {0.5f, 1.5f}), 0u);
    EXPECT_EQ(audio.Play("tik"), 0u);
    EXPECT_EQ(audio.Play("tik"), 0u);
    ASSERT_EQ(recorder.started().size(), 1u);
    EXPECT_EQ(recorder.started()[0].options.pitch, 1.5f);
    EXPECT_EQ(log.Count(LogLevel::Info, "sound: tick"), 1);
    // Two failed calls make one error, and it lists the known names in alphabetical order,
    // although tick was added first.
    EXPECT_EQ(log.Count(LogLevel::Error, "no sound named 'tik' (the sounds file defines: sea, tick)"), 1);
    // Content cannot ask for harm: gains and pitches are clamped.
    audio.Play("tick", {100, std::nanf("")});
    // The gain of 100 is cut to 4, and the pitch that is not a number becomes the normal pitch of
    // 1.
    EXPECT_EQ(recorder.started()[1].options.gain, 4.0f);
    EXPECT_EQ(recorder.started()[1].options.pitch, 1.0f);
}

TEST_F(AudioTest, ABusTurnedOffStartsNothingAndTheMusicComesBackWithIt) {
    audio.Play("sea", music);
    audio.SetBusOn(AudioBus::Effects, false);
    audio.SetBusOn(AudioBus::Music, false);
    EXPECT_EQ(audio.Play("tick"), 0u);
    audio.Play("sea", music);  // asked for while off: remembered, not started
    EXPECT_EQ(recorder.Count("sea"), 1);
    EXPECT_EQ(recorder.Count("tick"), 0);
    // The count goes from 1 to 2: the track last asked for starts again without a new call to
    // Play.
    audio.SetBusOn(AudioBus::Music, true);
    EXPECT_EQ(recorder.Count("sea"), 2);
    audio.SetBusOn(AudioBus::Music, true);  // already on: no second track
    EXPECT_EQ(recorder.Count("sea"), 2);
    audio.SetBusOn(AudioBus::Effects, true);
    EXPECT_NE(audio.Play("tick"), 0u);
}

TEST_F(AudioTest, PausedStartsNothingAndResumingKeepsTheOneTrack) {
    audio.Play("sea", music);
    audio.SetPaused(true);
    EXPECT_EQ(audio.Play("tick"), 0u);
    audio.SetPaused(false);
    EXPECT_EQ(recorder.Count("sea"), 1);  // held, not restarted
    // The effect asked for during the pause is dropped, not played late.
    EXPECT_EQ(recorder.Count("tick"), 0);
}

TEST(AudioDefaultTest, WithNothingSetUpPlayingIsHarmless) {
    LogCapture log;
    EXPECT_EQ(Audio::Current().Play("anything"), 0u);
    {
        Audio mine;
        Audio::SetCurrent(&mine);
        EXPECT_EQ(&Audio::Current(), &mine);
    }
    EXPECT_NE(&Audio::Current(), nullptr);
    Audio::Current().Play("anything");
    // Without a bank, even an unknown name is not reported as an error.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// SDL's disk driver writes what the device would have played to a file: the real back end, measured.
TEST(SdlAudioTest, TheDiskDriverRecordsTheSoundAsSynthesised) {
    // One file per run: test runs of other checkouts on this machine share the temporary folder.
    const std::string file = ::testing::TempDir() + "sdl-disk-audio-" + std::to_string(getpid()) + ".raw";
    std::remove(file.c_str());
    // SDL reads both variables when the audio device is opened, so they must be set before Open.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    SynthParams coin;
    coin.frequency = 1500, coin.sustain = 0.03f, coin.decay = 0.07f, coin.volume = 0.6f;
    SoundBank bank;
    // Made at the device's own rate, so one sample of the sound should become one frame in the
    // file.
    bank.Add("coin", Synthesize(coin, SdlAudio::kRate));
    const SoundBuffer& played = *bank.Find("coin");
    {
        std::string error;
        std::unique_ptr<SdlAudio> device = SdlAudio::Open(error);
        ASSERT_TRUE(device) << error;
        Audio audio;
        audio.SetBank(&bank);
        audio.SetOutput(device.get());
        audio.Play("coin");
        // Sustain and decay add up to 0.1 s, so 300 ms leaves room to play the sound. The end of
        // the block then destroys the device before the file is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    std::vector<float> out;
    float s;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) out.push_back(s);
    in.close();
    std::remove(file.c_str());
    // Starting at the size means that no sample other than 0 has been found, which the check after
    // the loop relies on.
    std::size_t first = out.size(), last = 0;
    float peak = 0;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i] != 0) {
            first = std::min(first, i);
            last = i;
            peak = std::max(peak, std::fabs(out[i]));
        }
    ASSERT_LT(first, out.size()) << "nothing was played into " << file;
    // The channels alternate in the file. With two of them, sound from index 100 to 207 gives 107
    // / 2 = 53, plus 1, so 54 frames.
    const std::size_t frames = (last - first) / SdlAudio::kChannels + 1;
    // The envelope is silent at its two ends, so the heard span may be a sample short at each.
    EXPECT_NEAR(static_cast<double>(frames), static_cast<double>(played.samples.size()), 3.0);
    // An equal peak shows that the sound reached the file at its own volume.
    EXPECT_FLOAT_EQ(peak, played.Peak());
    EXPECT_EQ(out[first], out[first + 1]) << "both channels carry the sound";
}

}  // namespace
}  // namespace tide
