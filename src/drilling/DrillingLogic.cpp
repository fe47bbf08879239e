/*
 * Enter and stay both raise the event with true and exit raises it with false, so a listener gets
 * true repeatedly during one contact and must tolerate repeats.
 */
#include "drilling/DrillingLogic.h"

#include "platform/physics/Collider.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void DrillingLogic::OnTriggerEnter(tide::Collider& other) {
    if (!RunDrilling.Empty()) RunDrilling(other.sceneObject(), true);
}

void DrillingLogic::OnTriggerStay(tide::Collider& other) {
    if (!RunDrilling.Empty()) RunDrilling(other.sceneObject(), true);
}

void DrillingLogic::OnTriggerExit(tide::Collider& other) {
    if (!RunDrilling.Empty()) RunDrilling(other.sceneObject(), false);
}

TIDE_COMPONENT(DrillingLogic)

}  // namespace raft
