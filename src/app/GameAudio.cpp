/*
 * Renders the sounds into a bank and points one Audio at that bank and at an output, either the
 * device or silence, with a log in between when asked. With background rendering the thread fills
 * rendered_, and the bank stays unset until Ready joins it and hands the result to Take.
 */
#include "app/GameAudio.h"

#include "platform/log/Log.h"
#include "platform/runtime/Threading.h"

namespace raft::app {

GameAudio::GameAudio(const std::string& soundsFile, bool openDevice, bool logSounds, bool inBackground) {
    if (inBackground && tide::kDefaultThreading == tide::Threading::Background) {
        // The thread writes only rendered_, so nothing else may read that before the join.
        rendering_ = std::thread([this, soundsFile] { rendered_ = tide::LoadSoundsFile(soundsFile); });
    } else {
        tide::SoundsFile sounds = tide::LoadSoundsFile(soundsFile);
        Take(sounds);
    }
    logSounds_ = logSounds;
    Output();
    if (openDevice) OpenDevice();
    tide::Audio::SetCurrent(&audio_);
}

void GameAudio::OpenDevice() {
    if (device_) return;
    std::string why;
    device_ = tide::SdlAudio::Open(why);
    if (!device_) tide::Log::Warning("audio: no sound device ({}); playing silent", why);
    // Chooses the output again, so an existing log is rebuilt around the new device.
    Output();
}

void GameAudio::Output() {
    tide::AudioOutput* out = device_ ? static_cast<tide::AudioOutput*>(device_.get()) : &silence_;
    std::unique_ptr<tide::SoundLog> log = logSounds_ ? std::make_unique<tide::SoundLog>(out) : nullptr;
    audio_.SetOutput(log ? log.get() : out);
    log_ = std::move(log);  // the old one goes once the audio no longer names it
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
    // Detached here, before the members it points to are destroyed.
    audio_.SetOutput(nullptr);
}

}  // namespace raft::app
