#pragma once
// The aquarium's money pile: every collectMoneyIn seconds (the first 10 s after it is created) it adds
// (sum of moneyAmounts, or 1 when that is empty) models for each entry of fishesInAquarium, nothing
// when that list is empty. Both lists are the scene's. Its models join the pile's list, so paying it
// out flies them all in. Paid out like CreateMoney.

#include <string>
#include <vector>

#include "core/SharedInstance.h"
#include "economy/MoneyPile.h"

namespace raft {

class AquariumMoney : public MoneyPile {
public:
    static inline SharedInstance<AquariumMoney> Instance;

    std::string specialFishTag = "specialFish";
    tide::Ref<tide::SceneObject> aquariumCenter;
    std::vector<tide::Ref<tide::SceneObject>> fishesInAquarium;
    float collectMoneyIn = 15;
    std::vector<int> moneyAmounts;
    int maxFishInAquarium = 4;

    void Awake() override;

    template <class B>
    static void Describe(B& b) {
        b.Field("specialFishTag", &AquariumMoney::specialFishTag);
        b.Field("aquariumCenter", &AquariumMoney::aquariumCenter);
        b.Field("fishesInAquarium", &AquariumMoney::fishesInAquarium);
        b.Field("collectMoneyIn", &AquariumMoney::collectMoneyIn);
        b.Field("moneyAmounts", &AquariumMoney::moneyAmounts);
        b.Field("moneyPrefab", &AquariumMoney::moneyPrefab).Required();
        b.Field("placeOnObject", &AquariumMoney::placeOnObject).Required();
        b.Field("startingYPosition", &AquariumMoney::startingYPosition);
        b.Field("currentPositionY", &AquariumMoney::currentPositionY);
        b.Field("lastPositionY", &AquariumMoney::lastPositionY);
        b.Field("restored", &AquariumMoney::restored);
        b.Field("createdMoneyCount", &AquariumMoney::createdMoneyCount);
        b.Field("maxFishInAquarium", &AquariumMoney::maxFishInAquarium);
        DescribeTail<B, AquariumMoney>(b);
        b.Method("CollectMoney", &AquariumMoney::CollectMoney);
    }

protected:
    float FlightWait() const override { return 0.2f; }
    float FlightStep() const override { return 0.1f; }  // the flying model's default step

private:
    void CollectMoney();
    int amount_ = 0;  // models per tank fish, from the latest build
};

}  // namespace raft
