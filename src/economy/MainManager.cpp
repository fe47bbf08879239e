#include "economy/MainManager.h"

#include <fmt/format.h>

#include <limits>

#include "platform/scene/TypeBuilder.h"
#include "save/SaveData.h"
#include "save/SaveManager.h"

namespace raft {

using Framework = SaveManager::SaveManager<SaveManager::SaveData>;

void MainManager::Awake() {
    Instance.Register(*this);
    // Duplicate or not, it listens.
    Framework::AddListener(this);
}

void MainManager::Start() {
    UpdateMoneyUI();
    UpdateUpgradeUI();
    UpdateFishUI();
}

std::string MainManager::MoneyText(int m) {
    if (m < 1000) return std::to_string(m);
    if (m < 1000000) return fmt::format("{} K", m / 1000);
    if (m < 1000000000) return fmt::format("{} M", m / 1000000);
    return fmt::format("{} B", m / 1000000000);
}

void MainManager::UpdateMoneyUI() {
    moneyText->text = MoneyText(money);
    Framework::SetDirty(this, false);
}

void MainManager::UpdateFishUI() { fishText->text = fmt::format("{}/{}", currentCaughtFish, fishCapacity); }
void MainManager::GlowFishMaxUI() { MaxUI->SetActive(true); }
void MainManager::DisableMaxUI() { MaxUI->SetActive(false); }

void MainManager::AddMoney(int amount) {
    const long long sum = static_cast<long long>(money) + amount;
    money = static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void MainManager::GiveMoney() {
    AddMoney(coins);
    coins = 0;
    UpdateMoneyUI();
}

MainManager::Upgrades& MainManager::Track(int index, const char* name) {
    if (index >= static_cast<int>(allUpgrades.size()))
        throw tide::ContentError(fmt::format("{}: allUpgrades has {} tracks; the {} track is number {}", DebugName(),
                                             allUpgrades.size(), name, index));
    return allUpgrades[static_cast<std::size_t>(index)];
}

namespace {

// The track's next price, or "MAX" at its last level.
std::string TrackLabel(const MainManager::Upgrades& t, int level, const std::string& owner, const char* name) {
    const int levels = static_cast<int>(t.isUsed.size());
    if (level == levels) return "MAX";
    if (level < 0 || level >= static_cast<int>(t.levelPrice.size()))
        throw tide::ContentError(fmt::format("{}: the {} track has no price for level {} (levelPrice has {})", owner,
                                             name, level, t.levelPrice.size()));
    return std::to_string(t.levelPrice[static_cast<std::size_t>(level)]);
}

void MarkUsed(MainManager::Upgrades& t, int level) {
    for (int i = 0; i < level && i < static_cast<int>(t.isUsed.size()); ++i) t.isUsed[static_cast<std::size_t>(i)] = true;
}

}  // namespace

void MainManager::UpdateUpgradeUI() {
    Upgrades& fish = Track(0, "fish-capacity");
    Upgrades& drill = Track(1, "drill");
    Upgrades& speed = Track(2, "speed");
    MarkUsed(fish, fishUpLevel);
    fishCapacity = 10 + 2 * fishUpLevel;
    for (int i = 0; i < drillUpLevel && i < static_cast<int>(drill.isUsed.size()); ++i) {
        drill.isUsed[static_cast<std::size_t>(i)] = true;
        if (i >= static_cast<int>(unlockedDrills.size()))
            throw tide::ContentError(fmt::format("{}: unlockedDrills has {} entries; drill level {} needs entry {}",
                                                 DebugName(), unlockedDrills.size(), drillUpLevel, i));
        unlockedDrills[static_cast<std::size_t>(i)] = true;
        currentUnlockedDrill = i;
    }
    MarkUsed(speed, speedUpLevel);
    fishCapUpTxt->text = TrackLabel(fish, fishUpLevel, DebugName(), "fish-capacity");
    drillUpTxt->text = TrackLabel(drill, drillUpLevel, DebugName(), "drill");
    speedUpTxt->text = TrackLabel(speed, speedUpLevel, DebugName(), "speed");
}

void MainManager::SaveState(SaveManager::SavedEntityData& data) {
    data.SetValue("money", money);
    data.SetValue("fishUpLevel", fishUpLevel);
    data.SetValue("drillUpLevel", drillUpLevel);
    data.SetValue("speedUpLevel", speedUpLevel);
}

void MainManager::LoadSavedState(SaveManager::SavedEntityData& data) {
    money = data.GetValue("money", 0);
    fishUpLevel = data.GetValue("fishUpLevel", 0);
    drillUpLevel = data.GetValue("drillUpLevel", 0);
    speedUpLevel = data.GetValue("speedUpLevel", 0);
}

TIDE_COMPONENT(MainManager)

}  // namespace raft
