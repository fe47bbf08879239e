#include "app/GameAudio.h"

#include "platform/log/Log.h"
#include "platform/runtime/Threading.h"

namespace raft::app {

GameAudio::GameAudio(const std::string& soundsFile, bool openDevice, bool logSounds, bool inBackground) {
    if (inBackground && tide::kDefaultThreading == tide::Threading::Background) {
        rendering_ = std::thread([this, soundsFile] { rendered_ = tide::LoadSoundsFile(soundsFile); });
    } else {
        tide::SoundsFile sounds = tide::LoadSoundsFile(soundsFile);
        Take(sounds);
    }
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
    audio_.SetOutput(out);
    tide::Audio::SetCurrent(&audio_);
}

void GameAudio::Take(tide::SoundsFile& sounds) {
    for (const std::string& e : sounds.errors) tide::Log::Error("{}", e);
    bank_ = std::move(sounds.bank);
    audio_.SetBank(&bank_);
}

void GameAudio::Ready() {
    if (!rendering_.joinable()) return;
    rendering_.join();
    Take(rendered_);
}

GameAudio::~GameAudio() {
    if (rendering_.joinable()) rendering_.join();
    tide::Audio::SetCurrent(nullptr);
    audio_.SetOutput(nullptr);
}

}  // namespace raft::app
