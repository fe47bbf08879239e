#pragma once
// The desktop audio back end: SDL's audio device, fed by our mixer from SDL's audio thread. The device
// plays 44.1 kHz stereo floats (SDL converts if the card wants another format). Only the player and the
// tests that ask for it open one; with SDL_AUDIODRIVER=disk the output goes to a file instead.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/services/Mixer.h"

namespace tide {

class SdlAudio final : public AudioOutput {
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;

    // Null, with `error` saying why, when no device can be opened.
    static std::unique_ptr<SdlAudio> Open(std::string& error);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void Start(SoundId id, std::string_view name, const SoundBuffer& buffer, const SoundOptions& options) override;
    void Stop(SoundId id) override { mixer_.Stop(id); }
    void StopBus(AudioBus bus) override { mixer_.StopBus(bus); }
    void Hold(bool paused) override { mixer_.Hold(paused); }

    Mixer& mixer() { return mixer_; }

private:
    SdlAudio() : mixer_(kRate) {}
    static void Fill(void* self, std::uint8_t* stream, int bytes);

    Mixer mixer_;
    std::uint32_t device_ = 0;
};

}  // namespace tide
