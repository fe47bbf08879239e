#pragma once
// The game's audio for one run: every sound rendered from the sounds file at start, played through the
// device when the mode has one (the player) and silently otherwise (headless), with `--sound-log`
// logging each sound started. It is the current Audio while it lives.

#include <memory>
#include <string>

#include "platform/services/Audio.h"
#include "platform/services/SdlAudio.h"

namespace raft::app {

class GameAudio {
public:
    // A sounds file with problems logs them and plays what it could read; a device that cannot be
    // opened logs a warning and the game plays on silent.
    GameAudio(const std::string& soundsFile, bool openDevice, bool logSounds);
    ~GameAudio();
    GameAudio(const GameAudio&) = delete;
    GameAudio& operator=(const GameAudio&) = delete;

    tide::Audio& audio() { return audio_; }

private:
    tide::SoundBank bank_;
    std::unique_ptr<tide::SdlAudio> device_;
    tide::NullAudio silence_;
    std::unique_ptr<tide::SoundLog> log_;
    tide::Audio audio_;
};

}  // namespace raft::app
