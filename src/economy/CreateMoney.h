#pragma once
// A money pile: each build adds `amount` models on top of the pile ("coin_0", "coin_1", ...); paying
// it out adds one per model to the balance at once, then the models fly into the player. The scene
// decides when it is built and paid (testCreate / testDelete are one-shot requests read every frame;
// testDelete flies the models in without paying).

#include "core/SharedInstance.h"
#include "economy/MoneyPile.h"

namespace raft {

class CreateMoney : public MoneyPile {
public:
    static inline SharedInstance<CreateMoney> Instance;

    int amount = 0;  // models per build
    bool testCreate = false;
    bool testDelete = false;
    float coinMoveSpeed = 0.01f;  // step per frame of a flying model

    void Awake() override;
    void Update() override;
    void CreateMoneyModels();

    template <class B>
    static void Describe(B& b) {
        b.Field("moneyPrefab", &CreateMoney::moneyPrefab).Required();
        b.Field("placeOnObject", &CreateMoney::placeOnObject).Required();
        b.Field("amount", &CreateMoney::amount);
        b.Field("startingYPosition", &CreateMoney::startingYPosition);
        b.Field("currentPositionY", &CreateMoney::currentPositionY);
        b.Field("lastPositionY", &CreateMoney::lastPositionY);
        b.Field("testCreate", &CreateMoney::testCreate);
        b.Field("testDelete", &CreateMoney::testDelete);
        b.Field("restored", &CreateMoney::restored);
        b.Field("createdMoneyCount", &CreateMoney::createdMoneyCount);
        DescribeTail<B, CreateMoney>(b);
        b.Field("coinMoveSpeed", &CreateMoney::coinMoveSpeed);
        b.Method("CreateMoneyModels", &CreateMoney::CreateMoneyModels);
    }

protected:
    float FlightWait() const override { return 0.5f; }
    float FlightStep() const override { return coinMoveSpeed; }
};

}  // namespace raft
