/*
 * Carries sound commands from the main thread to the audio thread and mixes the voices there. The
 * public calls only queue a command; Mix drains the queue in order, changes the voices through
 * Apply, then adds them up. A voice with length 0 is free, so stopping one is just clearing its
 * length. Voices, bus gains and the hold flag belong to the audio thread and need no locks.
 */
#include "platform/services/Mixer.h"

#include <algorithm>
#include <cmath>

namespace tide {

bool Mixer::Send(const Command& c) {
    if (queue_.Push(c)) return true;
    refused_.fetch_add(1, std::memory_order_relaxed);
    return false;
}

bool Mixer::Start(SoundId id, const SoundBuffer& buffer, const SoundOptions& options) {
    // An empty buffer would look like a free voice, and a rate of 0 or less would never advance
    // it. This refusal is not counted in refused_.
    if (buffer.samples.empty() || buffer.rate <= 0) return false;
    return Send({.kind = Command::Start, .bus = options.bus, .flag = options.loop, .id = id, .buffer = &buffer,
                 .gain = options.gain, .pitch = options.pitch});
}

bool Mixer::Stop(SoundId id) { return Send({.kind = Command::Stop, .id = id}); }

bool Mixer::StopBus(AudioBus bus) { return Send({.kind = Command::StopBus, .bus = bus}); }

bool Mixer::Hold(bool paused) { return Send({.kind = Command::Hold, .flag = paused}); }

bool Mixer::SetBusGain(AudioBus bus, float gain) {
    return Send({.kind = Command::BusGain, .bus = bus, .gain = std::isfinite(gain) ? std::clamp(gain, 0.0f, 4.0f) : 1.0f});
}

// One pass returns the first free voice, or else finds the lowest start number among one-shots and
// among all voices. With loops numbered 1 and 2 and one-shots from 3 up, voice 3 is taken.
Mixer::Voice& Mixer::FreeVoice() {
    Voice* oldestShot = nullptr;
    Voice* oldest = nullptr;
    for (Voice& v : voices_) {
        if (v.length == 0) return v;
        if (!oldest || v.started < oldest->started) oldest = &v;
        if (!v.loop && (!oldestShot || v.started < oldestShot->started)) oldestShot = &v;
    }
    stolen_.fetch_add(1, std::memory_order_relaxed);
    return oldestShot ? *oldestShot : *oldest;
}

void Mixer::Apply(const Command& c) {
    switch (c.kind) {
        case Command::Start: {
            Voice& v = FreeVoice();
            v.samples = c.buffer->samples.data();
            v.length = static_cast<std::uint32_t>(c.buffer->samples.size());
            v.position = 0;
            // Source samples to advance per output frame: a 22050 Hz buffer at pitch 1 on a 44100
            // Hz output gives 0.5. The cast comes first so the division is not done in integers.
            v.step = static_cast<double>(c.pitch) * c.buffer->rate / outputRate_;
            v.gain = c.gain;
            v.bus = c.bus;
            v.loop = c.flag;
            v.id = c.id;
            v.started = ++sequence_;
            break;
        }
        case Command::Stop:
            // An id whose voice has finished or been taken over matches nothing, so a late Stop is
            // harmless.
            for (Voice& v : voices_)
                if (v.length && v.id == c.id) v.length = 0;
            break;
        case Command::StopBus:
            for (Voice& v : voices_)
                if (v.length && v.bus == c.bus) v.length = 0;
            break;
        case Command::Hold:
            held_ = c.flag;
            break;
        case Command::BusGain:
            busGain_[c.bus == AudioBus::Music ? 1 : 0] = c.gain;
            break;
    }
}

int Mixer::liveVoices() const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.length != 0; }));
}

void Mixer::Mix(float* out, int frames, int channels) {
    if (frames <= 0 || channels <= 0) return;
    Command c;
    while (queue_.Pop(c)) Apply(c);
    // Voices add to the buffer, so it must start at zero.
    std::fill(out, out + static_cast<std::size_t>(frames) * channels, 0.0f);
    // Commands were applied above even while held, so stops still take effect and the queue keeps
    // draining.
    if (held_) return;
    for (Voice& v : voices_) {
        if (!v.length) continue;
        const float gain = v.gain * busGain_[v.bus == AudioBus::Music ? 1 : 0];
        const double end = v.length;
        for (int f = 0; f < frames; ++f) {
            // Interpolation reads sample i + 1, so the position must stay below length - 1.
            if (v.position >= end - 1) {
                // A one-sample loop ends like a one-shot, since wrapping it would take fmod by 0.
                if (!v.loop || v.length < 2) {
                    // The last sample, then the voice is free.
                    if (v.position < end) out[static_cast<std::size_t>(f) * channels] += v.samples[v.length - 1] * gain;
                    v.length = 0;
                    break;
                }
                // With 5 samples, position 4.25 wraps to 0.25, keeping the fraction. The last
                // sample stands in for the first, and fmod copes with steps longer than the
                // buffer.
                v.position = std::fmod(v.position, end - 1);
            }
            const auto i = static_cast<std::uint32_t>(v.position);
            // At position 2.25 the result is three quarters of sample 2 and one quarter of sample
            // 3.
            const float t = static_cast<float>(v.position - i);
            out[static_cast<std::size_t>(f) * channels] += (v.samples[i] + (v.samples[i + 1] - v.samples[i]) * t) * gain;
            v.position += v.step;
        }
    }
    // Voices were summed into the first channel only. Clipping waits for the full sum, which is
    // then copied to the other channels.
    for (int f = 0; f < frames; ++f) {
        float& first = out[static_cast<std::size_t>(f) * channels];
        first = std::clamp(first, -1.0f, 1.0f);
        for (int ch = 1; ch < channels; ++ch) out[static_cast<std::size_t>(f) * channels + ch] = first;
    }
}

}  // namespace tide
