/*
 * Starts and cancels one refill routine from the trigger callbacks and mirrors the presence of the
 * underwater area into MainManager. The hasStarted latch is what keeps repeated stay calls from
 * starting a second routine; exit and disable both release it through StopRefill.
 */
#include "submarine/TriggerStayForOxygen.h"

#include "economy/MainManager.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

tide::Routine TriggerStayForOxygen::GetOxygen() {
    hasStarted = true;
    co_await tide::Seconds{getOxygenIn};
}

void TriggerStayForOxygen::StopRefill() {
    // The routine may have ended by itself while the latch is still set; then just the handle and
    // the latch are reset.
    if (IsRunning(refill_)) StopRoutine(refill_);
    refill_ = {};
    hasStarted = false;
}

void TriggerStayForOxygen::SetUnderwater(bool underwater) {
    // Stored before the manager check, so OnDisable still knows the area was inside if a manager
    // turns up later.
    areaInside_ = underwater;
    if (!MainManager::Instance) {
        if (!reportedNoManager_)
            tide::Log::Error(
                "{}: the underwater area touched the oxygen zone but there is no MainManager in the scene; "
                "isUnderwater is not kept",
                DebugName());
        reportedNoManager_ = true;
        return;
    }
    MainManager::Instance->isUnderwater = underwater;
}

void TriggerStayForOxygen::OnTriggerStay(tide::Collider& other) {
    const std::string& name = other.sceneObject().name;
    if (name == algaeName && !hasStarted) refill_ = StartRoutine(GetOxygen());
    if (name == underwaterArea) SetUnderwater(true);
}

void TriggerStayForOxygen::OnTriggerExit(tide::Collider& other) {
    const std::string& name = other.sceneObject().name;
    if (name == algaeName) StopRefill();
    if (name == underwaterArea) SetUnderwater(false);
}

void TriggerStayForOxygen::OnDisable() {
    StopRefill();
    // Quietly: at shutdown the manager may already be gone.
    if (areaInside_ && MainManager::Instance) MainManager::Instance->isUnderwater = false;
    areaInside_ = false;
}

TIDE_COMPONENT(TriggerStayForOxygen)

}  // namespace raft
