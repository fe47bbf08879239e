#include "economy/MainManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "core/Saturating.h"
#include "platform/log/Log.h"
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

void MainManager::AddMoney(int amount) { money = SaturatingAdd(money, amount); }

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
    // Wide arithmetic: a level set past its track by a scene or a script must not wrap the capacity.
    fishCapacity = static_cast<int>(std::clamp<long long>(10 + 2LL * fishUpLevel, std::numeric_limits<int>::min(),
                                                          std::numeric_limits<int>::max()));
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

// A saved level outside 0..the track's number of levels (a hand-edited or foreign save) is clamped
// into it, so the capacity, the flags and the labels can all be rebuilt from it.
int MainManager::RestoredLevel(SaveManager::SavedEntityData& data, const char* key, std::size_t track) const {
    const int saved = data.GetValue(key, 0);
    const int levels = track < allUpgrades.size() ? static_cast<int>(allUpgrades[track].isUsed.size()) : saved;
    const int level = std::clamp(saved, 0, std::max(levels, 0));
    if (level != saved) {
        tide::Log::Warning("{}: the saved \"{}\" {} is outside its track's 0 to {}; using {}", DebugName(), key, saved,
                           levels, level);
        SaveManager::SavedEntityData::ReportUnused();
    }
    return level;
}

void MainManager::LoadSavedState(SaveManager::SavedEntityData& data) {
    money = data.GetValue("money", 0);
    fishUpLevel = RestoredLevel(data, "fishUpLevel", 0);
    drillUpLevel = RestoredLevel(data, "drillUpLevel", 1);
    speedUpLevel = RestoredLevel(data, "speedUpLevel", 2);
}

TIDE_COMPONENT(MainManager)

}  // namespace raft
