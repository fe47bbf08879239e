#include "economy/MoneyPile.h"

#include "core/Saturating.h"
#include "economy/MainManager.h"
#include "fx/MoveToTarget.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Template.h"

namespace raft {

tide::SceneObject& MoneyPile::AddModel(int i) {
    const glm::vec3 at = placeOnObject->transform.position();
    tide::SceneObject& model = tide::Instantiate(moneyPrefab, at, moneyPrefab->root().transform.rotation(), nullptr);
    const float base = restored ? startingYPosition : lastPositionY;
    currentPositionY = base + static_cast<float>(i + 1) * (model.transform.localScale().z * 0.5f);
    model.transform.SetPosition({at.x, currentPositionY, at.z});
    model.transform.SetParent(&placeOnObject->transform, true);
    createdMoneyCount = SaturatingAdd(createdMoneyCount, 1);
    transforms.emplace_back(model);
    return model;
}

void MoneyPile::EndBuild() {
    lastPositionY = currentPositionY;
    restored = false;
}

void MoneyPile::AddMoneyToUI() {
    if (createdMoneyCount <= 0) return;
    MainManager::Instance->coins = createdMoneyCount;
    MainManager::Instance->GiveMoney();
    RemoveMoney();
}

void MoneyPile::RemoveMoney() {
    if (addingMoneyToPlayer) return;
    addingMoneyToPlayer = true;
    StartRoutine(Flight());
}

tide::Routine MoneyPile::Flight() {
    characterControllerMover->movementActive = false;
    if (tide::SceneObject* vfx = sparcleVfx.get()) vfx->SetActive(true);
    for (auto i = static_cast<long long>(transforms.size()) - 1; i >= 0; --i) {
        if (static_cast<std::size_t>(i) >= transforms.size()) continue;
        const tide::Ref<tide::SceneObject> model = transforms[static_cast<std::size_t>(i)];
        if (!model) continue;
        model->transform.SetParent(&player->transform, true);
        auto& move = model->AddComponent<MoveToTarget>();
        move.scale = true;
        move.speedy = FlightStep();
        co_await tide::Seconds{FlightWait()};
        if (model) tide::Destroy(*model);
        // A build during the flight only adds at the end, so the entry is where it was.
        if (static_cast<std::size_t>(i) < transforms.size()) transforms.erase(transforms.begin() + i);
    }
    if (tide::SceneObject* vfx = sparcleVfx.get()) vfx->SetActive(false);
    if (transforms.empty()) createdMoneyCount = 0;
    addingMoneyToPlayer = false;
    restored = true;
    characterControllerMover->movementActive = true;
}

}  // namespace raft
