/*
 * Subscribes to the inventory's added-element event while enabled and plays the pop at a step
 * counted from zero, so a total of one fish gives step 0.
 */
#include "fx/CatchSounds.h"

#include "inventory/InventorySystem.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void CatchSounds::OnEnable() { InventorySystem::OnElementAdded.Add(this, &CatchSounds::Caught); }

void CatchSounds::OnDisable() { InventorySystem::OnElementAdded.Remove(this, &CatchSounds::Caught); }

void CatchSounds::Caught() {
    if (pop && InventorySystem::Instance) pop->PlayStep(InventorySystem::Instance->GetTotalFishes() - 1);
}

TIDE_COMPONENT(CatchSounds)

}  // namespace raft
