/*
 * Renders sounds from parameters and checks the samples themselves: how many there are, how loud
 * they get and how the envelope shapes them. The same renderer is then reached through JSON text,
 * where good entries must land in the bank and each bad one must give an error that names it. The
 * last test puts the game's own sounds file through that path.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/services/Synth.h"

namespace tide {
namespace {

TEST(SynthTest, LengthAndPeakFollowTheParameters) {
    struct Case {
        const char* what;
        SynthParams p;
        float peakAtLeast, peakAtMost;
    };
    SynthParams square;
    // The three stages add up to 0.16 s, which is 7056 samples at 44100 a second. The variants
    // below copy this struct, so they keep that length and, except for the noise, the volume of
    // 0.4.
    square.attack = 0.01f, square.sustain = 0.05f, square.decay = 0.1f, square.volume = 0.4f;
    SynthParams filtered = square;
    // The cutoff is a tenth of the wave's frequency, so the filter must take the peak clearly
    // below the volume of 0.4.
    filtered.lowpass = 300;
    filtered.frequency = 3000;
    SynthParams sine = square;
    sine.wave = Wave::Sine, sine.slide = 2, sine.vibratoDepth = 1;
    SynthParams noise = square;
    noise.wave = Wave::Noise, noise.frequency = 8000, noise.volume = 0.8f;
    SynthParams arpeggio = square;
    arpeggio.notes = {0, 4, 7, 12};
    arpeggio.tremoloDepth = 0.5f;
    const Case cases[] = {
        {"square: exactly the volume", square, 0.4f, 0.4f},
        {"low-pass: only ever lower", filtered, 0.01f, 0.39f},
        {"sine with slide and vibrato", sine, 0.39f, 0.4f},
        {"noise", noise, 0.6f, 0.8f},
        {"arpeggio with tremolo: never above the volume", arpeggio, 0.3f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SoundBuffer b = Synthesize(c.p, 44100);
        EXPECT_EQ(b.samples.size(), static_cast<std::size_t>(std::lround((c.p.attack + c.p.sustain + c.p.decay) * 44100.0)));
        EXPECT_GE(b.Peak(), c.peakAtLeast - 1e-6f);
        EXPECT_LE(b.Peak(), c.peakAtMost + 1e-6f);
        // Silent at both ends: the envelope starts from and falls to nothing.
        EXPECT_LT(std::fabs(b.samples.front()), 0.01f);
        EXPECT_LT(std::fabs(b.samples.back()), 0.01f);
    }
}

TEST(SynthTest, EnvelopeRisesHoldsAndFalls) {
    SynthParams p;
    // At 1000 samples a second an index is a time in milliseconds, and each stage covers 100
    // samples. A square wave at volume 1 has the envelope as its absolute value, so sample 50
    // reads 0.5. One sample moves the slope by 0.01, and the tolerance of 0.02 allows for that.
    p.wave = Wave::Square, p.frequency = 100, p.attack = 0.1f, p.sustain = 0.1f, p.decay = 0.1f, p.volume = 1;
    const SoundBuffer b = Synthesize(p, 1000);
    EXPECT_NEAR(std::fabs(b.samples[50]), 0.5f, 0.02f);   // half way up the attack
    EXPECT_NEAR(std::fabs(b.samples[150]), 1.0f, 1e-6f);  // sustain
    EXPECT_NEAR(std::fabs(b.samples[250]), 0.5f, 0.02f);  // half way down the decay
}

TEST(SynthTest, TheSoundsFileRendersGoodSoundsAndNamesEachProblem) {
    // Only "coin" is valid. The other four each break a different rule, so one load shows that a
    // bad entry neither stops the rest nor hides another's error.
    const std::string text = R"({"rate": 22050, "sounds": {
        "coin": {"wave": "Square", "frequency": 1200, "sustain": 0.02, "decay": 0.08},
        "typo": {"wave": "sqare"},
        "loud": {"volume": 3},
        "empty": {"attack": 0, "sustain": 0, "decay": 0},
        "extra": {"pitch": 2}
    }})";
    const SoundsFile f = LoadSounds(text, "sounds.json");
    ASSERT_NE(f.bank.Find("coin"), nullptr);
    EXPECT_EQ(f.bank.Find("coin")->rate, 22050);
    // Sustain and decay make 0.1 s, which is 2205 samples at the file's rate of 22050. The count
    // holds only while an attack left out of the entry means 0.
    EXPECT_EQ(f.bank.Find("coin")->samples.size(), 2205u);
    EXPECT_EQ(f.bank.Names().size(), 1u);
    ASSERT_EQ(f.errors.size(), 4u);
    // The errors come in alphabetical order of the sound names, not in the order of the text,
    // where "typo" is the first bad entry.
    const char* expected[] = {"sounds.empty: attack + sustain + decay must be more than 0",
                              "sounds.extra.pitch: unknown parameter", "sounds.loud.volume: expected a number from 0 to 1",
                              "sounds.typo.wave: expected one of Square, Saw, Sine, Triangle, Noise"};
    // Only a part of each message is matched, so text around it may change without breaking this.
    for (int i = 0; i < 4; ++i) EXPECT_NE(f.errors[i].find(expected[i]), std::string::npos) << f.errors[i];

    EXPECT_EQ(LoadSounds("{", "x.json").errors.at(0), "x.json: not a JSON object");
    EXPECT_EQ(LoadSoundsFile("/nonexistent/sounds.json").errors.size(), 1u);
}

TEST(SynthTest, TheGameSoundsFileIsClean) {
    const SoundsFile f = LoadSoundsFile(RAFT_GAME_SOUNDS);
    // Each error becomes a failure of its own, so one run lists all the problems in the file.
    for (const std::string& e : f.errors) ADD_FAILURE() << e;
    EXPECT_FALSE(f.bank.empty());
    for (const std::string& name : f.bank.Names()) {
        const SoundBuffer& b = *f.bank.Find(name);
        EXPECT_GT(b.Peak(), 0.02f) << name << " is inaudible";
        EXPECT_LE(b.Peak(), 1.0f) << name;
    }
}

}  // namespace
}  // namespace tide
