/*
 * Shows the overlay on pause and keeps the engine's resumeByTap set from Awake to OnDestroy.
 */
#include "menu/PauseScreen.h"

#include "platform/runtime/Engine.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void PauseScreen::Resume() { tide::Engine::Current().SetPaused(false); }

void PauseScreen::Awake() { tide::Engine::Current().resumeByTap = true; }

void PauseScreen::OnApplicationPause(bool paused) {
    if (overlay) overlay->SetActive(paused);
}

void PauseScreen::OnDestroy() {
    // TryCurrent allows for an engine that is already gone at teardown.
    if (tide::Engine* e = tide::Engine::TryCurrent()) e->resumeByTap = false;
}

TIDE_COMPONENT(PauseScreen)

}  // namespace raft
