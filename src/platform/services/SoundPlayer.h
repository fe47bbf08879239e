#pragma once
// Plays a named sound of the bank when the scene says so, so game components need no audio code:
//
//   {"type": "SoundPlayer", "sound": "splash", "playOn": "TriggerEnter", "triggerName": "Sea"}
//
// playOn: Enable (each time the component goes live), TriggerEnter (a collider whose object has
// `triggerName` and `triggerTag`, where set, enters a trigger on this object or this object's trigger
// touches it), or Call (only when "Play" is called by name, by a button or by code).
// delay plays that many seconds of game time after the event (nothing if the object goes meanwhile).
// pitchStep climbs the pitch by that many semitones with each play that follows within
// pitchResetAfter seconds of the one before (coins through a sale), up to maxSteps steps. A loop plays
// until Stop() or until the component stops being live.

#include <string>

#include "platform/reflect/Enum.h"
#include "platform/runtime/Routine.h"
#include "platform/scene/Component.h"
#include "platform/services/Audio.h"

namespace tide {

enum class SoundEvent { Enable, TriggerEnter, Call };
TIDE_ENUM(SoundEvent, Enable, TriggerEnter, Call)

class SoundPlayer : public Behaviour {
public:
    std::string sound;
    SoundEvent playOn = SoundEvent::Call;
    std::string triggerName;
    std::string triggerTag;
    float gain = 1;
    float pitch = 1;
    float pitchStep = 0;  // semitones
    int maxSteps = 12;
    float pitchResetAfter = 0.6f;  // real seconds
    float delay = 0;  // seconds
    bool loop = false;
    AudioBus bus = AudioBus::Effects;

    template <class B>
    static void Describe(B& b) {
        b.Field("sound", &SoundPlayer::sound);
        b.Field("playOn", &SoundPlayer::playOn);
        b.Field("triggerName", &SoundPlayer::triggerName);
        b.Field("triggerTag", &SoundPlayer::triggerTag);
        b.Field("gain", &SoundPlayer::gain);
        b.Field("pitch", &SoundPlayer::pitch);
        b.Field("pitchStep", &SoundPlayer::pitchStep);
        b.Field("maxSteps", &SoundPlayer::maxSteps);
        b.Field("pitchResetAfter", &SoundPlayer::pitchResetAfter);
        b.Field("delay", &SoundPlayer::delay);
        b.Field("loop", &SoundPlayer::loop);
        b.Field("bus", &SoundPlayer::bus);
        b.Method("Play", &SoundPlayer::Play);
        b.Method("PlayStep", &SoundPlayer::PlayStep);
        b.Method("Stop", &SoundPlayer::Stop);
    }

    // The sound at the pitch the climb has reached.
    void Play();
    // The sound `step` pitch steps above `pitch` (clamped to 0..maxSteps), outside the climb.
    void PlayStep(int step);
    void Stop();

    void OnEnable() override;
    void OnTriggerEnter(Collider& other) override;
    void OnDisable() override;

private:
    void PlayAt(int step);
    void Heard();
    Routine PlayLater();

    SoundId playing_ = 0;
    int climb_ = -1;
    double lastPlay_ = -1e9;
};

}  // namespace tide
