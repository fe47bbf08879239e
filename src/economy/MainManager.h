#pragma once
// The progress record: balance, fish capacity and the fish carried, the three upgrade tracks, and the
// counters drawn from them. Balance and levels are kept in the save document; everything else is
// rebuilt from the levels on the first frame. The upgrade panel opens at the upgrade station and
// stops the player's controls; its buttons buy the next level of a track, silently refused when the
// money is short or the track is done.

#include <string>
#include <vector>

#include "control/CharacterControllerMover.h"
#include "control/JoystickControler.h"
#include "core/SharedInstance.h"
#include "platform/reflect/Value.h"
#include "platform/runtime/Routine.h"
#include "platform/runtime/Signal.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Label.h"
#include "save/ISavedEntityListener.h"
#include "submarine/SubmarineController.h"

namespace raft {

class MainManager : public tide::Behaviour, public SaveManager::ISavedEntityListener {
public:
    // A level was bought (paid for): for the scene's sound and feel.
    static inline tide::Signal<> Purchased;
    // Money put straight into the balance, with no coin landing on the counter: a pile's pay-out.
    static inline tide::Signal<int> Paid;
    // One upgrade track: a flag per level (its length is the number of levels) and the price of the
    // next level, indexed by the current level.
    struct Upgrades {
        std::string upgradeName;
        std::vector<tide::Flag> isUsed;
        std::vector<int> levelPrice;
        std::vector<float> multiplier;

        template <class B>
        static void Describe(B& b) {
            b.Field("upgradeName", &Upgrades::upgradeName);
            b.Field("isUsed", &Upgrades::isUsed);
            b.Field("levelPrice", &Upgrades::levelPrice);
            b.Field("multiplier", &Upgrades::multiplier);
        }
    };
    struct LevelItem {
        int layerNumber = 0;
        bool isFishCreated = false;

        template <class B>
        static void Describe(B& b) {
            b.Field("layerNumber", &LevelItem::layerNumber);
            b.Field("isFishCreated", &LevelItem::isFishCreated);
        }
    };

    static inline SharedInstance<MainManager> Instance;

    int money = 0;
    int coins = 0;
    tide::Ref<tide::Label> moneyText;
    bool isUnderwater = false;
    int currentLevel = 0;
    int fishUpLevel = 0;
    int drillUpLevel = 0;
    int speedUpLevel = 0;
    int fishCapacity = 15;
    int currentCaughtFish = 0;
    int maximumUpgradableFishCapacity = 30;
    tide::Ref<tide::Label> fishText;
    std::vector<tide::Flag> unlockedDrills;
    int currentUnlockedDrill = 0;
    tide::Ref<tide::SceneObject> MaxUI;
    tide::Ref<tide::Label> fishCapUpTxt, drillUpTxt, speedUpTxt;
    std::vector<Upgrades> allUpgrades;
    tide::Ref<tide::SceneObject> upgradingUI;
    tide::Ref<SubmarineController> submarineController;
    tide::Ref<CharacterControllerMover> characterControllerMover;
    float enableUpgradingLogicWait = 1;  // seconds after closing before the controls come back
    bool upgradingLogicEnabled = false;
    tide::Ref<JoystickControler> joystickControler;
    float maxSubmarineSpeedAllowed = 10;

    void Awake() override;
    void Start() override;

    void UpdateMoneyUI();
    void UpdateFishUI();
    void GlowFishMaxUI();
    void DisableMaxUI();
    void GiveMoney();
    // Adds to the balance without passing the 32-bit limits.
    void AddMoney(int amount);

    // The purchases, one level of a track each (the panel's buttons).
    void UpgradeFishCapacity();
    void UpgradeDrill();
    void UpgradeSpeed();
    void ShowUpgradeUI();
    void HideUpgradeUI();
    void CreateLevel(int currentLayer);
    // The price of a track's next level, or false at its cap or when the price list is too short
    // (reported once per track).
    bool NextPrice(int track, int& price);

    void SaveState(SaveManager::SavedEntityData& data) override;
    void LoadSavedState(SaveManager::SavedEntityData& data) override;

    // "999", "1 K", "2 M", "2 B": whole units, truncated toward zero.
    static std::string MoneyText(int money);

    template <class B>
    static void Describe(B& b) {
        b.Field("money", &MainManager::money);
        b.Field("coins", &MainManager::coins);
        b.Field("moneyText", &MainManager::moneyText).Required();
        b.Field("isUnderwater", &MainManager::isUnderwater);
        b.Field("currentLevel", &MainManager::currentLevel);
        b.Field("fishUpLevel", &MainManager::fishUpLevel);
        b.Field("drillUpLevel", &MainManager::drillUpLevel);
        b.Field("speedUpLevel", &MainManager::speedUpLevel);
        b.Field("fishCapacity", &MainManager::fishCapacity);
        b.Field("currentCaughtFish", &MainManager::currentCaughtFish);
        b.Field("maximumUpgradableFishCapacity", &MainManager::maximumUpgradableFishCapacity);
        b.Field("fishText", &MainManager::fishText).Required();
        b.Field("unlockedDrills", &MainManager::unlockedDrills);
        b.Field("currentUnlockedDrill", &MainManager::currentUnlockedDrill);
        b.Field("MaxUI", &MainManager::MaxUI).Required();
        b.Field("fishCapUpTxt", &MainManager::fishCapUpTxt).Required();
        b.Field("drillUpTxt", &MainManager::drillUpTxt).Required();
        b.Field("speedUpTxt", &MainManager::speedUpTxt).Required();
        b.Field("allUpgrades", &MainManager::allUpgrades);
        b.Field("upgradingUI", &MainManager::upgradingUI);
        b.Field("submarineController", &MainManager::submarineController);
        b.Field("characterControllerMover", &MainManager::characterControllerMover);
        b.Field("enableUpgradingLogicWait", &MainManager::enableUpgradingLogicWait);
        b.Field("upgradingLogicEnabled", &MainManager::upgradingLogicEnabled);
        b.Field("joystickControler", &MainManager::joystickControler);
        b.Field("maxSubmarineSpeedAllowed", &MainManager::maxSubmarineSpeedAllowed);
        b.Method("UpdateMoneyUI", &MainManager::UpdateMoneyUI);
        b.Method("UpdateFishUI", &MainManager::UpdateFishUI);
        b.Method("GlowFishMaxUI", &MainManager::GlowFishMaxUI);
        b.Method("DisableMaxUI", &MainManager::DisableMaxUI);
        b.Method("GiveMoney", &MainManager::GiveMoney);
        b.Method("UpgradeFishCapacity", &MainManager::UpgradeFishCapacity);
        b.Method("UpgradeDrill", &MainManager::UpgradeDrill);
        b.Method("UpgradeSpeed", &MainManager::UpgradeSpeed);
        b.Method("ShowUpgradeUI", &MainManager::ShowUpgradeUI);
        b.Method("HideUpgradeUI", &MainManager::HideUpgradeUI);
        b.Method("CreateLevel", &MainManager::CreateLevel);
    }

protected:
    // Rebuilds capacity, track flags and drill flags from the three levels, and the track labels.
    void UpdateUpgradeUI();
    Upgrades& Track(int index, const char* name);
    // A track's label: its next price, or "MAX" at its last level.
    std::string PriceLabel(int track);
    int RestoredLevel(SaveManager::SavedEntityData& data, const char* key, std::size_t track) const;

private:
    // Steps every purchase shares: the track not at its cap, the price affordable, the level not
    // bought. Null when the purchase stops there.
    Upgrades* Buyable(int index, const char* name, int level, int& price);
    void Pay(Upgrades& track, int level, int price);
    tide::Routine EnableUpgradingLogic();

    bool reportedPrices_[3] = {false, false, false};
    bool reportedDrills_ = false;
};

}  // namespace raft
