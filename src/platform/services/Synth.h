#pragma once
// The sound synthesiser: every sound of the game is made from a few numbers at start, so there are
// no recorded files. One oscillator (square, saw, sine, triangle or noise) with an attack-sustain-decay
// envelope, a pitch slide, vibrato, tremolo, an optional arpeggio of notes and a one-pole low-pass.
//
// The sounds file (JSON) names each sound and its parameters; missing ones take the defaults below:
//   {"rate": 44100, "sounds": {"coin": {"wave": "square", "frequency": 1200, "decay": 0.08}}}
// Length is attack + sustain + decay, in whole samples rounded to nearest. The envelope rises linearly
// from 0 to `volume` over the attack, holds over the sustain and falls linearly to 0 over the decay,
// so without the low-pass a square wave peaks at exactly `volume` (the low-pass only ever lowers it).

#include <string>
#include <vector>

#include "platform/reflect/Enum.h"
#include "platform/services/SoundBuffer.h"

namespace tide {

enum class Wave { Square, Saw, Sine, Triangle, Noise };
TIDE_ENUM(Wave, Square, Saw, Sine, Triangle, Noise)

struct SynthParams {
    Wave wave = Wave::Square;
    float frequency = 440;    // Hz; for noise, how often a new random value is drawn
    float slide = 0;          // octaves per second, up when positive
    float vibratoDepth = 0;   // semitones
    float vibratoRate = 6;    // Hz
    float tremoloDepth = 0;   // 0..1 of the amplitude
    float tremoloRate = 0.5f; // Hz
    float attack = 0.0f;      // seconds
    float sustain = 0.05f;
    float decay = 0.1f;
    float volume = 0.5f;      // 0..1
    float duty = 0.5f;        // square wave's high share, 0.05..0.95
    float lowpass = 0;        // cut-off in Hz; 0 leaves the sound bright
    std::vector<float> notes; // semitone offsets played in turn, each an equal share of the length
    unsigned seed = 1;        // noise
};

SoundBuffer Synthesize(const SynthParams& params, int rate = 44100);

struct SoundsFile {
    SoundBank bank;
    // One line per problem: file, sound, field, what was expected. A bad sound is left out.
    std::vector<std::string> errors;
};

// Reads and renders every sound of a sounds file (JSON text; `file` names it in errors).
SoundsFile LoadSounds(const std::string& text, const std::string& file);
SoundsFile LoadSoundsFile(const std::string& path);

}  // namespace tide
