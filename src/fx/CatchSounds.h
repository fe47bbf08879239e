#pragma once
// The catch's pop, a step higher for each fish in the hold, so filling it sounds like a climb.
// `pop` is the scene's SoundPlayer for it (its pitchStep and maxSteps set the climb).

#include "platform/scene/Component.h"
#include "platform/services/SoundPlayer.h"

namespace raft {

class CatchSounds : public tide::Behaviour {
public:
    tide::Ref<tide::SoundPlayer> pop;

    template <class B>
    static void Describe(B& b) {
        b.Field("pop", &CatchSounds::pop).Required();
    }

    void OnEnable() override;
    void OnDisable() override;

private:
    void Caught();
};

}  // namespace raft
