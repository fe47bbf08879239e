/*
 * Turns a trigger entry into calls on the economy's shared instances by comparing the entered
 * object's whole name with four configurable ones. The tests are separate ifs, so two fields
 * holding the same name both act, in the order written.
 */
#include "economy/TriggerSell.h"

#include "economy/CoinsManager.h"
#include "economy/MainManager.h"
#include "fish/StackManager.h"
#include "platform/log/Log.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void TriggerSell::OnTriggerEnter(tide::Collider& other) {
    tide::SceneObject& station = other.sceneObject();
    const std::string& name = station.name;
    if (name == upgradeName) MainManager::Instance->ShowUpgradeUI();
    if (name == sellName) CoinsManager::Instance->AddSellCoins(StackManager::Instance->fishPriceSum);
    if (name == coinName) {
        tide::Log::Info("Picking coins");
        CoinsManager::Instance->PickCoinsUp(station);
    }
    if (name == aquariumName) CoinsManager::Instance->AddFishToAquarium();
}

TIDE_COMPONENT(TriggerSell)

}  // namespace raft
