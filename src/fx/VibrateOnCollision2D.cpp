/*
 * Plays haptic feedback when a contact begins, chosen by the other collider's tag. One flag locks
 * out further contacts, and a second keeps a single unlocking wait running at a time; the first
 * contact end starts that wait.
 */
#include "fx/VibrateOnCollision2D.h"

#include "platform/log/Log.h"
#include "platform/physics/Collider2D.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void VibrateOnCollision2D::Start() {
    if (HapticsController::Instance) hapticsController = tide::Ref(*HapticsController::Instance);
}

void VibrateOnCollision2D::OnCollisionEnter2D(const tide::Collision2D& collision) {
    if (stoppedCollision) return;
    // Locked at once, whatever it touched: a knock against anything keeps the next one quiet.
    stoppedCollision = true;
    for (const TagsAndFeedback& entry : tagsAndFeedback) {
        if (entry.tagsAllowedColliders != collision.tag()) continue;
        hapticsController->feedback = entry.feedback;
        hapticsController->Vibrate();
        tide::Log::Info("Vibrate");
    }
}

void VibrateOnCollision2D::OnCollisionExit2D(const tide::Collision2D&) {
    // Contacts ending during the wait do not extend it: with a wait of 1 s, ends at 0 and 0.5 s
    // unlock at 1 s.
    if (!coroutineBusy) StartRoutine("EnableVibration");
}

tide::Routine VibrateOnCollision2D::EnableVibration() {
    coroutineBusy = true;
    co_await tide::Seconds{enableVibrationIn};
    stoppedCollision = false;
    coroutineBusy = false;
}

TIDE_COMPONENT(VibrateOnCollision2D)

}  // namespace raft
