#pragma once
// The mixer of our own that plays on the audio thread: a fixed set of voices, each a buffer played at
// a gain and a pitch (linear interpolation), summed per bus (effects, music) and clipped to [-1, 1].
// The main thread sends commands through a lock-free single-producer single-consumer queue; Mix(), on
// the audio thread, applies them and fills the device's buffer. Mix never allocates, locks or waits.
// A sound started while every voice plays takes the voice of the oldest one-shot sound (the oldest
// loop only when all are loops).

#include <array>
#include <atomic>
#include <cstdint>

#include "platform/services/Audio.h"
#include "platform/services/SpscQueue.h"

namespace tide {

class Mixer {
public:
    static constexpr int kVoices = 16;

    explicit Mixer(int outputRate = 44100) : outputRate_(outputRate > 0 ? outputRate : 44100) {}

    // Main thread. Each false when the queue is full (the command is dropped, counted in `refused`).
    // The buffer must stay alive and unchanged while the mixer may play it.
    bool Start(SoundId id, const SoundBuffer& buffer, const SoundOptions& options);
    bool Stop(SoundId id);
    bool StopBus(AudioBus bus);
    bool Hold(bool paused);
    bool SetBusGain(AudioBus bus, float gain);

    // Audio thread: `frames` frames of `channels` interleaved floats, the same signal on each channel.
    void Mix(float* out, int frames, int channels);

    int outputRate() const { return outputRate_; }
    // Counters any thread may read.
    std::uint32_t stolen() const { return stolen_.load(std::memory_order_relaxed); }
    std::uint32_t refused() const { return refused_.load(std::memory_order_relaxed); }
    // Audio thread (or a test between Mix calls): voices playing now.
    int liveVoices() const;

private:
    struct Command {
        enum Kind : std::uint8_t { Start, Stop, StopBus, Hold, BusGain } kind = Start;
        AudioBus bus = AudioBus::Effects;
        bool flag = false;
        SoundId id = 0;
        const SoundBuffer* buffer = nullptr;
        float gain = 1;
        float pitch = 1;
    };
    struct Voice {
        const float* samples = nullptr;
        std::uint32_t length = 0;  // 0: free
        double position = 0;
        double step = 1;
        float gain = 1;
        AudioBus bus = AudioBus::Effects;
        bool loop = false;
        SoundId id = 0;
        std::uint64_t started = 0;
    };

    bool Send(const Command& c);
    void Apply(const Command& c);
    Voice& FreeVoice();

    SpscQueue<Command, 256> queue_;
    std::atomic<std::uint32_t> stolen_{0};
    std::atomic<std::uint32_t> refused_{0};
    // Audio thread only from here on.
    std::array<Voice, kVoices> voices_{};
    float busGain_[2] = {1, 1};
    bool held_ = false;
    std::uint64_t sequence_ = 0;
    int outputRate_;
};

// An AudioOutput that feeds a mixer (the SDL back end's, or a test's).
class MixerOutput : public AudioOutput {
public:
    explicit MixerOutput(Mixer& mixer) : mixer_(mixer) {}
    void Start(SoundId id, std::string_view, const SoundBuffer& buffer, const SoundOptions& options) override {
        mixer_.Start(id, buffer, options);
    }
    void Stop(SoundId id) override { mixer_.Stop(id); }
    void StopBus(AudioBus bus) override { mixer_.StopBus(bus); }
    void Hold(bool paused) override { mixer_.Hold(paused); }

private:
    Mixer& mixer_;
};

}  // namespace tide
