#include "inventory/ItemObject.h"

#include "core/GameStateManager.h"
#include "inventory/InventorySystem.h"
#include "platform/anim/Tween.h"
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void ItemObject::AddItem() {
    if (!itemAsset) {
        // Counted already by the catcher; without a kind it cannot go into the inventory.
        tide::Log::Error("{}: caught, but itemAsset is not set, so no kind of fish is added to the inventory",
                         DebugName());
    } else {
        // On the shared asset: from now on every fish of this kind counts as special.
        if (isSpecial) itemAsset->isSpecial = true;
        InventorySystem::Instance->Add(itemAsset);
    }
    tide::Tweens().Scale(sceneObject(), {0, 0, 0}, destroyIn).OnComplete([fish = tide::Ref(&sceneObject())] {
        if (fish) tide::Destroy(*fish);
    });
}

void ItemObject::OnDestroy() {
    // Also when the scene goes: the game state may be gone first, and then there is nobody to tell.
    if (CompareTag("OnBoardFish") && GameStateManager::Instance) GameStateManager::Instance->UnlockLvl1();
}

TIDE_COMPONENT(ItemObject)

}  // namespace raft
