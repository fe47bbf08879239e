/*
 * Opens an SDL playback device whose callback pulls mixed audio from the mixer this object owns.
 * Open returns an object only once the device is running, and the destructor closes the device
 * before the mixer goes away.
 */
#include "platform/services/SdlAudio.h"

#include <SDL2/SDL.h>

#include "platform/log/Log.h"

namespace tide {

std::unique_ptr<SdlAudio> SdlAudio::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // The callback gets this raw address, so the object must stay at one place on the heap.
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = kChannels;
    want.samples = 512;  // about 12 ms: a tap is heard at once
    want.callback = &SdlAudio::Fill;
    want.userdata = audio.get();
    SDL_AudioSpec got{};
    // The final 0 allows no format changes: SDL converts if needed, and Fill can rely on the
    // format asked for.
    audio->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (!audio->device_) {
        error = SDL_GetError();
        // device_ is 0 here, so the destructor will not undo the SDL_InitSubSystem call.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Log::Info("audio: {} at {} Hz, {} channels", SDL_GetCurrentAudioDriver(), got.freq, int(got.channels));
    // SDL opens devices paused; the callback starts running from here.
    SDL_PauseAudioDevice(audio->device_, 0);
    return audio;
}

SdlAudio::~SdlAudio() {
    if (device_) {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void SdlAudio::Start(SoundId id, std::string_view, const SoundBuffer& buffer, const SoundOptions& options) {
    mixer_.Start(id, buffer, options);
}

void SdlAudio::Fill(void* self, std::uint8_t* stream, int bytes) {
    // SDL counts bytes: 4096 bytes of stereo floats are 512 frames.
    const int frames = bytes / static_cast<int>(sizeof(float) * kChannels);
    static_cast<SdlAudio*>(self)->mixer_.Mix(reinterpret_cast<float*>(stream), frames, kChannels);
}

}  // namespace tide
