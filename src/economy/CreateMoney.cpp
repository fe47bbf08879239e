/*
 * Builds or clears a money pile when asked; each request flag is reset before its work runs, so
 * one setting gives one action.
 */
#include "economy/CreateMoney.h"

#include "platform/scene/TypeBuilder.h"

namespace raft {

void CreateMoney::Awake() {
    if (!Instance.Register(*this)) return;
}

void CreateMoney::Update() {
    if (testCreate) {
        testCreate = false;
        CreateMoneyModels();
    }
    if (testDelete) {
        testDelete = false;
        RemoveMoney();
    }
}

void CreateMoney::CreateMoneyModels() {
    for (int i = 0; i < amount; ++i) {
        tide::SceneObject* model = AddModel(i);
        if (!model) {
            // AddModel has counted unit i before refusing it: an amount of 10 refused at i = 4
            // leaves 5.
            AddWorth(static_cast<long long>(amount) - i - 1);  // past the cap: the rest is worth only
            break;
        }
        model->name = "coin_" + std::to_string(i);
    }
    EndBuild();
}

TIDE_COMPONENT(CreateMoney)

}  // namespace raft
