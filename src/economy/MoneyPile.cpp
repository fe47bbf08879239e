/*
 * Stacks money models on an object, keeps their worth as a separate count, and flies the models
 * into the player one at a time. AddModel runs once per unit, and EndBuild must close the build,
 * since the next one stacks from the height it records. AddMoneyToUI pays the count through
 * MainManager and then asks for the flight; RemoveMoney asks for it without paying.
 */
#include "economy/MoneyPile.h"

#include <algorithm>
#include <climits>

#include "core/Saturating.h"
#include "economy/MainManager.h"
#include "fx/MoveToTarget.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Template.h"

namespace raft {

// The unit is counted before the cap is tested, so a null return has still added one to the worth.
tide::SceneObject* MoneyPile::AddModel(int i) {
    createdMoneyCount = SaturatingAdd(createdMoneyCount, 1);
    // With 20 entries, 12 of them claimed by a flight, 8 are standing.
    const std::size_t standing = transforms.size() - std::min(claimed_, transforms.size());
    if (standing >= static_cast<std::size_t>(std::max(maxModels, 0))) return nullptr;
    const glm::vec3 at = placeOnObject->transform.position();
    tide::SceneObject& model = tide::Instantiate(moneyPrefab, at, moneyPrefab->root().transform.rotation(), nullptr);
    const float base = restored ? startingYPosition : lastPositionY;
    // The base stays put during a build and each unit adds half the model's z scale: base 1, scale
    // 0.2 and i = 2 give 1.3.
    currentPositionY = base + static_cast<float>(i + 1) * (model.transform.localScale().z * 0.5f);
    model.transform.SetPosition({at.x, currentPositionY, at.z});
    model.transform.SetParent(&placeOnObject->transform, true);
    transforms.emplace_back(model);
    return &model;
}

void MoneyPile::AddWorth(long long n) {
    if (n <= 0) return;
    createdMoneyCount = SaturatingAdd(createdMoneyCount, static_cast<int>(std::min<long long>(n, INT_MAX)));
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
    // The flight takes what stands now; builds meanwhile stand up to maxModels anew on top.
    for (auto i = static_cast<long long>(transforms.size()) - 1; i >= 0; --i) {
        claimed_ = static_cast<std::size_t>(i) + 1;
        if (static_cast<std::size_t>(i) >= transforms.size()) continue;
        const tide::Ref<tide::SceneObject> model = transforms[static_cast<std::size_t>(i)];
        if (!model) continue;
        model->transform.SetParent(&player->transform, true);
        auto& move = model->AddComponent<MoveToTarget>();
        move.scale = true;
        move.speedy = FlightStep();
        co_await tide::Seconds{FlightWait()};
        // The model may have been destroyed during the wait, so the reference is tested again.
        if (model) tide::Destroy(*model);
        // A build during the flight only adds at the end, so the entry is where it was.
        if (static_cast<std::size_t>(i) < transforms.size()) transforms.erase(transforms.begin() + i);
    }
    claimed_ = 0;
    if (tide::SceneObject* vfx = sparcleVfx.get()) vfx->SetActive(false);
    if (transforms.empty()) createdMoneyCount = 0;
    addingMoneyToPlayer = false;
    // Makes the next build start from startingYPosition again.
    restored = true;
    characterControllerMover->movementActive = true;
}

}  // namespace raft
