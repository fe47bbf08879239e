#pragma once
// The "Paused" screen: shown while the game is paused (the window lost focus, the app went to the
// background), and the game resumes only when the player taps it, not the moment the focus comes
// back, so nothing happens before the player is looking. The overlay's button calls "Resume".

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class PauseScreen : public tide::Behaviour {
public:
    tide::Ref<tide::SceneObject> overlay;

    template <class B>
    static void Describe(B& b) {
        b.Field("overlay", &PauseScreen::overlay).Required();
        b.Method("Resume", &PauseScreen::Resume);
    }

    void Resume();

    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;
};

}  // namespace raft
