#pragma once
// The game's audio for one run: every sound rendered from the sounds file at start, played through the
// device when the mode has one (the player) and silently otherwise (headless), with `--sound-log`
// logging each sound started. It is the current Audio while it lives.

#include <memory>
#include <string>
#include <thread>

#include "platform/services/Audio.h"
#include "platform/services/SdlAudio.h"
#include "platform/services/Synth.h"

namespace raft::app {

class GameAudio {
public:
    // A sounds file with problems logs them and plays what it could read; a device that cannot be
    // opened logs a warning and the game plays on silent. `inBackground` renders the sounds on a thread
    // of their own, while the window and the renderer start; they are there once Ready returns.
    GameAudio(const std::string& soundsFile, bool openDevice, bool logSounds, bool inBackground = false);
    ~GameAudio();
    GameAudio(const GameAudio&) = delete;
    GameAudio& operator=(const GameAudio&) = delete;

    // Waits for the sounds (at once when they were rendered in the constructor).
    void Ready();
    // Opens the device when the constructor did not: the player does it after its first frame, since
    // finding a device can take a tenth of a second. Until then sounds play silent.
    void OpenDevice();
    tide::Audio& audio() { return audio_; }

private:
    void Take(tide::SoundsFile& sounds);
    void Output();

    std::thread rendering_;
    tide::SoundsFile rendered_;
    tide::SoundBank bank_;
    std::unique_ptr<tide::SdlAudio> device_;
    tide::NullAudio silence_;
    std::unique_ptr<tide::SoundLog> log_;
    bool logSounds_ = false;
    tide::Audio audio_;
};

}  // namespace raft::app
