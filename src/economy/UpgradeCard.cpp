#include "economy/UpgradeCard.h"

#include "economy/MainManager.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void UpgradeCard::Update() {
    MainManager* main = MainManager::Instance.get();
    if (!main || track < 0 || track >= static_cast<int>(main->allUpgrades.size())) return;
    const auto& levels = main->allUpgrades[static_cast<std::size_t>(track)].isUsed;
    for (std::size_t i = 0; i < pips.size(); ++i)
        if (tide::Image* pip = pips[i].get()) pip->color = i < levels.size() && levels[i] ? pipOn : pipOff;
    int price = 0;
    const bool forSale = main->NextPrice(track, price);
    if (tide::SceneObject* coin = coinIcon.get())
        if (coin->activeSelf() != forSale) coin->SetActive(forSale);
    buyImage->color = !forSale ? done : price <= main->money ? affordable : unaffordable;
}

TIDE_COMPONENT(UpgradeCard)

}  // namespace raft
