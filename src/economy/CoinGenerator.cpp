#include "economy/CoinGenerator.h"

#include "core/Saturating.h"
#include "economy/CoinsManager.h"
#include "economy/MoveToUI.h"
#include "fish/StackManager.h"
#include "platform/log/Log.h"
#include "platform/scene/Template.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/RectTransform.h"

namespace raft {

void CoinGenerator::Request(int coins) {
    if (coins < 1) return;
    amount = releasing_ ? SaturatingAdd(amount, coins) : coins;
    create = true;
}

void CoinGenerator::FixedUpdate() {
    if (!create || amount <= 0) return;
    // A sale's coins: the worth on the back has been turned into coins. The tank's payout is no sale,
    // and clearing the worth then would leave the catch on the back unsellable until the next dive.
    const bool tankPayout = CoinsManager::Instance && CoinsManager::Instance->aquariumCoinsGenerator.get() == this;
    if (StackManager::Instance && !tankPayout) StackManager::Instance->fishPriceSum = 0;
    create = false;
    // A request during a release is already being counted by it.
    if (!releasing_) StartRoutine(Release());
}

tide::Routine CoinGenerator::Release() {
    releasing_ = true;
    for (int i = 0; i < amount; ++i) {
        MakeCoin();
        co_await tide::Seconds{coinDelay};
    }
    amount = 0;
    releasing_ = false;
}

void CoinGenerator::MakeCoin() {
    tide::SceneObject& coin =
        tide::Instantiate(moneyPrefab, transform().position(), moneyPrefab->root().transform.rotation(), nullptr);
    tide::SceneObject* goal = target.get();
    if (!goal) {
        if (!reportedNoTarget_)
            tide::Log::Error("{}: no target to fly the coins to; they pay where they stand", DebugName());
        reportedNoTarget_ = true;
        return;
    }
    MoveToUI* flight = coin.GetComponent<MoveToUI>();
    auto* rect = goal->GetComponent<tide::RectTransform>();
    if (!flight || !rect) {
        if (!reportedNoFlight_)
            tide::Log::Error("{}: {}", DebugName(),
                             !flight ? "the coin template has no MoveToUI, so its coins cannot fly"
                                     : "the target " + goal->path() + " has no RectTransform to fly to");
        reportedNoFlight_ = true;
        return;
    }
    flight->targetRect = tide::Ref<tide::RectTransform>(rect);
}

TIDE_COMPONENT(CoinGenerator)

}  // namespace raft
