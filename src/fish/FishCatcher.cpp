/*
 * One trigger entry passes a row of early exits and then does the whole catch: mark, count,
 * inventory, spawner, animation, pull and announcement. OnCaught comes last, so its listeners find
 * the counts already updated.
 */
#include "fish/FishCatcher.h"


#include "economy/MainManager.h"
#include "fish/FishManager.h"
#include "fx/MoveToTarget.h"
#include "inventory/ItemObject.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void FishCatcher::OnTriggerEnter(tide::Collider& other) {
    tide::SceneObject& fish = other.sceneObject();
    ItemObject* item = fish.GetComponent<ItemObject>();
    if (!item) return;

    MainManager& hold = *MainManager::Instance;
    // Full comes first: any catchable touch, caught or not, flashes the indicator.
    if (hold.currentCaughtFish >= hold.fishCapacity) {
        hold.GlowFishMaxUI();
        if (!OnFull.Empty()) OnFull();
        return;
    }
    if (item->wasCaught) return;

    // Marked before any of the calls below, so a second entry by the same fish stops at the test
    // above.
    item->wasCaught = true;
    ++hold.currentCaughtFish;  // below the capacity, so it cannot overflow
    hold.UpdateFishUI();

    if (auto* box = fish.GetComponent<tide::BoxCollider>()) box->SetEnabled(false);

    item->AddItem();

    // The spawner is optional; without one the catch still counts against the hold.
    FishManager* spawner = FishManager::Instance.get();
    if (item->isSpecial) {
        if (spawner) spawner->SetSpecialfishCount();
        tide::Log::Info("Special Fish: {}", item->itemAsset ? item->itemAsset->named : std::string());
    } else if (spawner) {
        spawner->SetCommonfishCount();
    }

    if (animator) animator->SetTrigger(animationTriggerName);

    if (attachToThis) {
        fish.transform.SetParent(&transform(), true);
        fish.AddComponent<MoveToTarget>();
        StartRoutine(ShowAbsorb());
    }
    if (!OnCaught.Empty()) OnCaught(fish);
}

// Each catch takes a number, and only the latest may switch the effect off. With absorbingTime 1
// and catches at 0 and 0.6 seconds, the first routine wakes at 1.0, finds absorbs_ at 2 and leaves
// the effect on; the second ends it at 1.6.
tide::Routine FishCatcher::ShowAbsorb() {
    const int mine = ++absorbs_;
    if (absorbVfx) {
        absorbVfx->SetActive(false);  // again from the start
        absorbVfx->SetActive(true);
    }
    co_await tide::Seconds{absorbingTime};
    if (mine == absorbs_ && absorbVfx) absorbVfx->SetActive(false);
}

TIDE_COMPONENT(FishCatcher)

}  // namespace raft
