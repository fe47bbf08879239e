/*
 * Turns JSON descriptions of sounds into sample buffers. LoadSoundsFile reads the bytes and hands
 * them to LoadSounds, which parses them, settles the sample rate and passes each named entry
 * through ReadParams and then Synthesize into the bank. Problems gather in one error list, so a
 * bad sound is skipped while the others still render. Synthesize keeps no state between calls:
 * equal parameters and rate give equal samples, noise included.
 */
#include "platform/services/Synth.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace tide {
namespace {

constexpr double kTau = 6.283185307179586;
constexpr float kMaxSeconds = 30;
constexpr std::size_t kMaxFileBytes = 1 << 20;

double Wrap(double phase) { return phase - std::floor(phase); }

}  // namespace

// Each sample takes its pitch from notes, vibrato and slide, then the waveform at the current
// phase, then envelope, tremolo, volume and low-pass. Direct callers bypass ReadParams, hence the
// clamps in here.
SoundBuffer Synthesize(const SynthParams& p, int rate) {
    SoundBuffer out;
    out.rate = rate > 0 ? rate : 44100;
    const double total = std::clamp(double(p.attack) + p.sustain + p.decay, 0.0, double(kMaxSeconds));
    // The default parameters last 0.05 + 0.1 = 0.15 seconds, which is 6615 samples at 44100. A
    // total of 0 gives an empty buffer, and the loop that divides by total does not run.
    const auto count = static_cast<std::size_t>(std::lround(total * out.rate));
    out.samples.resize(count);
    const double dt = 1.0 / out.rate;
    // Share of the gap to the input that the filter closes with each sample. A cut-off of 1000 Hz
    // at 44100 gives 1 - exp(-0.1425), about 0.13; without a cut-off the share is 1 and the input
    // passes through.
    const double lowpass = p.lowpass > 0 ? 1.0 - std::exp(-kTau * p.lowpass / out.rate) : 1.0;
    const float duty = std::clamp(p.duty, 0.05f, 0.95f);
    std::uint32_t noiseState = p.seed ? p.seed : 1;
    auto nextNoise = [&] {
        noiseState = noiseState * 1664525u + 1013904223u;
        // The upper 24 bits, 0 to 16777215, fit a float exactly; divided by 2^23 and shifted down
        // they run from -1 to just under 1.
        return static_cast<float>(noiseState >> 8) / static_cast<float>(1u << 23) - 1.0f;
    };
    float noise = nextNoise();
    double phase = 0, filtered = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = i * dt;
        double semitones = p.vibratoDepth * std::sin(kTau * p.vibratoRate * t);
        if (!p.notes.empty()) {
            // With three notes over 0.15 seconds, t = 0.06 gives 0.4 * 3 = 1.2, so the second note
            // plays. The min holds the index on the last note should rounding bring the quotient
            // up to 1.
            const auto note = std::min(p.notes.size() - 1, static_cast<std::size_t>(t / total * p.notes.size()));
            semitones += p.notes[note];
        }
        // Twelve semitones, or one octave of slide, double the frequency. The upper bound is half
        // the sample rate, the highest pitch the samples can carry.
        const double freq =
            std::clamp(p.frequency * std::exp2(p.slide * t + semitones / 12.0), 1.0, out.rate / 2.0);
        double wave = 0;
        switch (p.wave) {
            case Wave::Square: wave = phase < duty ? 1 : -1; break;
            case Wave::Saw: wave = 2 * phase - 1; break;
            case Wave::Sine: wave = std::sin(kTau * phase); break;
            case Wave::Triangle: wave = 1 - 4 * std::fabs(phase - 0.5); break;
            case Wave::Noise: wave = noise; break;
        }
        const double next = phase + freq * dt;
        // Noise holds one random value for a whole cycle and draws the next as the phase passes 1,
        // so this test must come before the wrap.
        if (next >= 1 && p.wave == Wave::Noise) noise = nextNoise();
        phase = Wrap(next);

        double envelope = 1;
        // With no attack this is false from the first sample, so nothing divides by zero; the
        // decay test guards its own division. With the defaults, t = 0.1 is halfway through the
        // decay: 1 - 0.05 / 0.1 = 0.5.
        if (t < p.attack)
            envelope = t / p.attack;
        else if (t >= p.attack + p.sustain && p.decay > 0)
            envelope = std::max(0.0, 1 - (t - p.attack - p.sustain) / p.decay);
        // Starts at full level and dips to 1 - tremoloDepth half a tremolo period later.
        const double tremolo = 1 - p.tremoloDepth * (0.5 - 0.5 * std::cos(kTau * p.tremoloRate * t));
        const double x = wave * envelope * tremolo * p.volume;
        filtered += lowpass * (x - filtered);
        out.samples[i] = static_cast<float>(std::clamp(filtered, -1.0, 1.0));
    }
    return out;
}

namespace {

struct FloatField {
    const char* name;
    float SynthParams::*member;
    float lo, hi;
};

const FloatField kFloats[] = {
    {"frequency", &SynthParams::frequency, 1, 20000},     {"slide", &SynthParams::slide, -20, 20},
    {"vibratoDepth", &SynthParams::vibratoDepth, 0, 24},  {"vibratoRate", &SynthParams::vibratoRate, 0, 100},
    {"tremoloDepth", &SynthParams::tremoloDepth, 0, 1},   {"tremoloRate", &SynthParams::tremoloRate, 0, 100},
    {"attack", &SynthParams::attack, 0, kMaxSeconds},     {"sustain", &SynthParams::sustain, 0, kMaxSeconds},
    {"decay", &SynthParams::decay, 0, kMaxSeconds},       {"volume", &SynthParams::volume, 0, 1},
    {"duty", &SynthParams::duty, 0.05f, 0.95f},           {"lowpass", &SynthParams::lowpass, 0, 20000},
};

// Reads one sound's parameters; false with the problems added to `errors`.
bool ReadParams(const nlohmann::json& j, const std::string& where, SynthParams& p, std::vector<std::string>& errors) {
    // Earlier sounds may have left errors in the list, so this sound is judged by whether the
    // count grows.
    const std::size_t before = errors.size();
    if (!j.is_object()) {
        errors.push_back(fmt::format("{}: expected an object of parameters", where));
        return false;
    }
    for (const auto& [key, value] : j.items()) {
        const std::string at = fmt::format("{}.{}", where, key);
        if (key == "wave") {
            const EnumInfo& waves = DescribeEnum(Wave{});
            const std::int64_t* found = value.is_string() ? waves.Find(value.get<std::string>()) : nullptr;
            if (!found)
                errors.push_back(fmt::format("{}: expected one of {}, got {}", at, waves.Names(), value.dump()));
            else
                p.wave = static_cast<Wave>(*found);
            continue;
        }
        if (key == "notes") {
            p.notes.clear();
            // Turns false at the first bad entry and stays so, giving one error for the whole list
            // rather than one per note.
            bool ok = value.is_array() && value.size() <= 64;
            for (const auto& n : value)
                if (ok && n.is_number() && std::fabs(n.get<double>()) <= 48)
                    p.notes.push_back(n.get<float>());
                else
                    ok = false;
            if (!ok) errors.push_back(fmt::format("{}: expected a list of up to 64 semitone offsets within 48", at));
            continue;
        }
        if (key == "seed") {
            if (!value.is_number_unsigned() || value.get<std::uint64_t>() > 0xffffffffu)
                errors.push_back(fmt::format("{}: expected a whole number from 0 to 4294967295", at));
            else
                p.seed = value.get<unsigned>();
            continue;
        }
        // A named copy: the browser build's compiler cannot capture a structured binding.
        const std::string_view name = key;
        const auto field = std::find_if(std::begin(kFloats), std::end(kFloats), [&](const FloatField& f) { return name == f.name; });
        if (field == std::end(kFloats)) {
            std::string known = "wave, notes, seed";
            for (const FloatField& f : kFloats) known += fmt::format(", {}", f.name);
            errors.push_back(fmt::format("{}: unknown parameter (known: {})", at, known));
            continue;
        }
        // NAN fails both comparisons below, so a value that is not a number gets the same error as
        // one out of range.
        const double v = value.is_number() ? value.get<double>() : NAN;
        if (!(v >= field->lo && v <= field->hi))
            errors.push_back(fmt::format("{}: expected a number from {} to {}, got {}", at, field->lo, field->hi, value.dump()));
        else
            p.*(field->member) = static_cast<float>(v);
    }
    if (errors.size() == before && p.attack + p.sustain + p.decay <= 0)
        errors.push_back(fmt::format("{}: attack + sustain + decay must be more than 0 seconds", where));
    // Defaults count too: a sound that sets only sustain, to 30, still has the default decay of
    // 0.1 and is refused at 30.1 seconds.
    if (errors.size() == before && p.attack + p.sustain + p.decay > kMaxSeconds)
        errors.push_back(fmt::format("{}: attack + sustain + decay must be at most {} seconds", where, kMaxSeconds));
    return errors.size() == before;
}

}  // namespace

SoundsFile LoadSounds(const std::string& text, const std::string& file) {
    SoundsFile out;
    if (text.size() > kMaxFileBytes) {
        out.errors.push_back(fmt::format("{}: larger than {} bytes", file, kMaxFileBytes));
        return out;
    }
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        out.errors.push_back(fmt::format("{}: not a JSON object", file));
        return out;
    }
    int rate = 44100;
    // The rate is settled before any sound renders. A bad rate is reported, and the sounds still
    // render at 44100.
    for (const auto& [key, value] : doc.items()) {
        if (key == "rate") {
            if (!value.is_number_integer() || value.get<long long>() < 8000 || value.get<long long>() > 96000)
                out.errors.push_back(fmt::format("{}: rate: expected a whole number of samples a second, 8000 to 96000", file));
            else
                rate = value.get<int>();
        } else if (key != "sounds" && key != "comment") {
            out.errors.push_back(fmt::format("{}: unknown key '{}' (expected rate, sounds, comment)", file, key));
        }
    }
    const auto sounds = doc.find("sounds");
    if (sounds == doc.end() || !sounds->is_object()) {
        out.errors.push_back(fmt::format("{}: sounds: expected an object of named sounds", file));
        return out;
    }
    for (const auto& [name, params] : sounds->items()) {
        SynthParams p;
        if (ReadParams(params, fmt::format("{}: sounds.{}", file, name), p, out.errors))
            out.bank.Add(name, Synthesize(p, rate));
    }
    return out;
}

SoundsFile LoadSoundsFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SoundsFile out;
        out.errors.push_back(fmt::format("{}: cannot be read", path));
        return out;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    return LoadSounds(ss.str(), path);
}

}  // namespace tide
