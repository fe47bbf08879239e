#include "app/GameAudio.h"

#include "platform/log/Log.h"
#include "platform/services/Synth.h"

namespace raft::app {

GameAudio::GameAudio(const std::string& soundsFile, bool openDevice, bool logSounds) {
    tide::SoundsFile sounds = tide::LoadSoundsFile(soundsFile);
    for (const std::string& e : sounds.errors) tide::Log::Error("{}", e);
    bank_ = std::move(sounds.bank);
    if (openDevice) {
        std::string why;
        device_ = tide::SdlAudio::Open(why);
        if (!device_) tide::Log::Warning("audio: no sound device ({}); playing silent", why);
    }
    tide::AudioOutput* out = device_ ? static_cast<tide::AudioOutput*>(device_.get()) : &silence_;
    if (logSounds) {
        log_ = std::make_unique<tide::SoundLog>(out);
        out = log_.get();
    }
    audio_.SetBank(&bank_);
    audio_.SetOutput(out);
    tide::Audio::SetCurrent(&audio_);
}

GameAudio::~GameAudio() {
    tide::Audio::SetCurrent(nullptr);
    audio_.SetOutput(nullptr);
}

}  // namespace raft::app
