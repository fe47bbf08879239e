#pragma once
// The raft's economy: the sale of the catch on the player's back, the pick-up of a coin pile, and the
// aquarium (release of the special fish into the tank, its trimming and its periodic payout). Coins
// go out through the two coin generators; each is worth amountDivider money when it lands. The tank's
// fish are saved (their kinds, under "tank"): a restart finds them there, paying again.

#include <string>
#include <vector>

#include "core/SharedInstance.h"
#include "economy/CoinGenerator.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "save/ISavedEntityListener.h"

namespace raft {

class ItemObject;
struct InventoryItemAsset;

class CoinsManager : public tide::Behaviour, public SaveManager::ISavedEntityListener {
public:
    static inline SharedInstance<CoinsManager> Instance;

    tide::Ref<CoinGenerator> sellCoinsGenerator;
    tide::Ref<CoinGenerator> aquariumCoinsGenerator;
    int amountDivider = 10;  // money per coin
    bool pickingCoins = false;
    tide::Ref<tide::SceneObject> coinToPlayerTarget;
    tide::Ref<tide::SceneObject> moneyUiPrefab;
    std::string specialFishTag = "specialFish";
    tide::Ref<tide::SceneObject> aquariumCenter;
    std::vector<tide::Ref<tide::SceneObject>> fishesInAquarium;
    float collectMoneyIn = 15;
    std::vector<int> moneyAmounts;  // prices of the fish released by the latest visit
    int amount = 0;
    int maxFishInAquarium = 4;
    float aquariumFishScaleMultiplier = 2;
    float aquariumFishPriceMultiplier = 2;
    float randomInAquariumSphereSize = 1;

    void Awake() override;
    void Start() override;

    // Sells the catch worth `amount`: whole coins of amountDivider; less than one coin sells nothing.
    void AddSellCoins(int amount);
    // Pays for the pile `coin` belongs to: every object below its parent, and sends them to the player.
    void PickCoinsUp(tide::SceneObject& coin);
    void DestroyCoin(tide::SceneObject& coin);
    // The aquarium station: every special bubble on the back becomes one fish in the tank.
    void AddFishToAquarium();

    // The tank's fish, oldest first, by their kinds' ids.
    void SaveState(SaveManager::SavedEntityData& data) override;
    void LoadSavedState(SaveManager::SavedEntityData& data) override;

    template <class B>
    static void Describe(B& b) {
        b.Field("sellCoinsGenerator", &CoinsManager::sellCoinsGenerator).Required();
        b.Field("aquariumCoinsGenerator", &CoinsManager::aquariumCoinsGenerator).Required();
        b.Field("amountDivider", &CoinsManager::amountDivider);
        b.Field("pickingCoins", &CoinsManager::pickingCoins);
        b.Field("coinToPlayerTarget", &CoinsManager::coinToPlayerTarget).Required();
        b.Field("moneyUiPrefab", &CoinsManager::moneyUiPrefab);
        b.Field("specialFishTag", &CoinsManager::specialFishTag);
        b.Field("aquariumCenter", &CoinsManager::aquariumCenter).Required();
        b.Field("fishesInAquarium", &CoinsManager::fishesInAquarium);
        b.Field("collectMoneyIn", &CoinsManager::collectMoneyIn);
        b.Field("moneyAmounts", &CoinsManager::moneyAmounts);
        b.Field("amount", &CoinsManager::amount);
        b.Field("maxFishInAquarium", &CoinsManager::maxFishInAquarium);
        b.Field("aquariumFishScaleMultiplier", &CoinsManager::aquariumFishScaleMultiplier);
        b.Field("aquariumFishPriceMultiplier", &CoinsManager::aquariumFishPriceMultiplier);
        b.Field("randomInAquariumSphereSize", &CoinsManager::randomInAquariumSphereSize);
        b.Method("AddSellCoins", &CoinsManager::AddSellCoins);
        b.Method("AddFishToAquarium", &CoinsManager::AddFishToAquarium);
        b.Method("CollectMoney", &CoinsManager::CollectMoney);
    }

private:
    // The money per coin, or false (reported once) when the scene set none that works.
    bool Divider(int& divider);
    bool ReleaseIntoTank(tide::SceneObject& bubble, ItemObject* item);
    // A fish of `kind` swimming in the tank, enlarged, without colliders, last in the list.
    tide::SceneObject& MakeTankFish(const InventoryItemAsset& kind);
    void RestoreTank();
    void SchedulePayout();
    void EndRelease();
    void TrimTank();
    // The aquarium's payout, every collectMoneyIn seconds after a visit.
    void CollectMoney();

    std::vector<std::string> savedTank_;  // kinds read from the save, put in the tank on the first frame
    std::size_t newestFirst_ = 0;  // how many entries at the front of the tank list are newest first
    bool reportedDivider_ = false;
    bool reportedNoPrefab_ = false;
    bool reportedNoItem_ = false;
};

}  // namespace raft
