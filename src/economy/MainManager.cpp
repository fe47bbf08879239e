/*
 * Holds the balance and three upgrade levels, sells the next level of each track, and derives
 * capacity, flags and labels from those levels. A purchase asks Buyable, which gets its price from
 * NextPrice; then Pay takes the money, the level goes up, and UpdateUpgradeUI and UpdateMoneyUI
 * redraw. That order matters: Pay marks the flag at the old level, UpdateUpgradeUI reads the new
 * one. LoadSavedState only sets balance and levels, which Start turns into capacity and labels.
 * The panel methods hold the player still until a timed routine returns the controls.
 */
#include "economy/MainManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "analytics/VantreEventCall.h"
#include "core/Saturating.h"
#include "fish/FishManager.h"
#include "platform/log/Log.h"
#include "platform/scene/TypeBuilder.h"
#include "progression/OnboardingManager.h"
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
    // Negative amounts land here too and print in full: 1999 becomes "1 K", but -5000 stays
    // "-5000".
    if (m < 1000) return std::to_string(m);
    if (m < 1000000) return fmt::format("{} K", m / 1000);
    if (m < 1000000000) return fmt::format("{} M", m / 1000000);
    return fmt::format("{} B", m / 1000000000);
}

// Redrawing also marks the record dirty in the save framework, so code that changes the balance
// calls this afterwards; AddMoney alone does neither.
void MainManager::UpdateMoneyUI() {
    moneyText->text = MoneyText(money);
    Framework::SetDirty(this, false);
}

void MainManager::UpdateFishUI() { fishText->text = fmt::format("{}/{}", currentCaughtFish, fishCapacity); }
void MainManager::GlowFishMaxUI() { MaxUI->SetActive(true); }
void MainManager::DisableMaxUI() { MaxUI->SetActive(false); }

void MainManager::AddMoney(int amount) { money = SaturatingAdd(money, amount); }

void MainManager::GiveMoney() {
    const int paid = coins;
    AddMoney(coins);
    coins = 0;
    UpdateMoneyUI();
    if (paid > 0 && !Paid.Empty()) Paid(paid);
}

MainManager::Upgrades& MainManager::Track(int index, const char* name) {
    if (index >= static_cast<int>(allUpgrades.size()))
        throw tide::ContentError(fmt::format("{}: allUpgrades has {} tracks; the {} track is number {}", DebugName(),
                                             allUpgrades.size(), name, index));
    return allUpgrades[static_cast<std::size_t>(index)];
}

namespace {

// Sets flags below the level and clears none. It stops at the end of the track, so level 7 on a
// track of 5 marks 5.
void MarkUsed(MainManager::Upgrades& t, int level) {
    for (int i = 0; i < level && i < static_cast<int>(t.isUsed.size()); ++i) t.isUsed[static_cast<std::size_t>(i)] = true;
}

}  // namespace

// The three Track calls come first because they prove that tracks 0 to 2 exist, which PriceLabel
// then indexes without a check. Capacity comes from the level alone, so level 3 gives 16 whatever
// fishCapacity held before.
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
        // Ends at the highest unlocked entry: level 2 leaves 1. At level 0 the loop does not run
        // and the field keeps its value.
        currentUnlockedDrill = i;
    }
    MarkUsed(speed, speedUpLevel);
    fishCapUpTxt->text = PriceLabel(0);
    drillUpTxt->text = PriceLabel(1);
    speedUpTxt->text = PriceLabel(2);
}

std::string MainManager::PriceLabel(int track) {
    const Upgrades& t = allUpgrades[static_cast<std::size_t>(track)];
    const int level = track == 0 ? fishUpLevel : track == 1 ? drillUpLevel : speedUpLevel;
    // Only a level exactly at the track's length reads "MAX"; one beyond it gets no price from
    // NextPrice and so an empty label.
    if (level == static_cast<int>(t.isUsed.size())) return "MAX";
    // Without a price (reported by NextPrice) the level is not for sale: no number to show.
    int price = 0;
    return NextPrice(track, price) ? std::to_string(price) : "";
}

namespace {

constexpr int kFishTrack = 0, kDrillTrack = 1, kSpeedTrack = 2;
constexpr const char* kTrackNames[] = {"fish-capacity", "drill", "speed"};
constexpr int kCapacityStage = 2;  // the raft stage a capacity purchase completes

}  // namespace

bool MainManager::NextPrice(int index, int& price) {
    if (index < 0 || index >= static_cast<int>(allUpgrades.size())) return false;
    const Upgrades& t = allUpgrades[static_cast<std::size_t>(index)];
    const int level = index == kFishTrack ? fishUpLevel : index == kDrillTrack ? drillUpLevel : speedUpLevel;
    if (level < 0 || level >= static_cast<int>(t.isUsed.size())) return false;
    if (level >= static_cast<int>(t.levelPrice.size())) {
        // Labels ask for the price again at each redraw, so without this flag the same error would
        // be logged repeatedly.
        if (!reportedPrices_[index])
            tide::Log::Error("{}: the {} track has no price for level {} (levelPrice has {} for {} levels); it is not "
                             "for sale",
                             DebugName(), kTrackNames[index], level, t.levelPrice.size(), t.isUsed.size());
        reportedPrices_[index] = true;
        return false;
    }
    price = t.levelPrice[static_cast<std::size_t>(level)];
    return true;
}

// A missing track throws in Track; a cap, a missing price or a short balance gives null. NextPrice
// refuses a negative level, which keeps the flag lookup in range.
MainManager::Upgrades* MainManager::Buyable(int index, const char* name, int level, int& price) {
    Upgrades& t = Track(index, name);
    if (level >= static_cast<int>(t.isUsed.size())) return nullptr;  // at the cap
    if (!NextPrice(index, price) || money < price) return nullptr;
    if (t.isUsed[static_cast<std::size_t>(level)]) return nullptr;
    return &t;
}

// The level passed must still be the old one, as it is the index of the bought flag; callers raise
// it after this returns. Nothing is checked here, so Buyable must have accepted the purchase
// first.
void MainManager::Pay(Upgrades& track, int level, int price) {
    money = SaturatingAdd(money, -price);
    track.isUsed[static_cast<std::size_t>(level)] = true;
    if (!Purchased.Empty()) Purchased();
}

void MainManager::UpgradeFishCapacity() {
    int price = 0;
    Upgrades* t = Buyable(kFishTrack, kTrackNames[kFishTrack], fishUpLevel, price);
    // A second limit beside the track's length: with the default maximum of 30, buying stops at
    // level 10, where 10 + 2 * 10 reaches it.
    if (!t || fishCapacity >= maximumUpgradableFishCapacity) return;
    Pay(*t, fishUpLevel, price);
    fishCapacity = SaturatingAdd(fishCapacity, 2);
    fishUpLevel += 1;
    if (OnboardingManager::Instance && OnboardingManager::Instance->lvlOfUnlock == kCapacityStage)
        OnboardingManager::Instance->UnlockNextPartOfRaft();
    UpdateUpgradeUI();
    UpdateFishUI();
    tide::Log::Info("fishCapacity");
    UpdateMoneyUI();
}

void MainManager::UpgradeDrill() {
    if (drillUpLevel >= static_cast<int>(Track(kDrillTrack, kTrackNames[kDrillTrack]).isUsed.size())) {
        drillUpTxt->text = "MAX";
        return;
    }
    int price = 0;
    Upgrades* t = Buyable(kDrillTrack, kTrackNames[kDrillTrack], drillUpLevel, price);
    if (!t || currentUnlockedDrill >= static_cast<int>(unlockedDrills.size())) return;
    // The first purchase unlocks drill 0, each later one the next.
    const int next = drillUpLevel > 0 ? currentUnlockedDrill + 1 : currentUnlockedDrill;
    // Tested before Pay, so no money is taken for a drill that has no entry.
    if (next < 0 || next >= static_cast<int>(unlockedDrills.size())) {
        if (!reportedDrills_)
            tide::Log::Error("{}: unlockedDrills has {} entries; drill level {} needs entry {}", DebugName(),
                             unlockedDrills.size(), drillUpLevel + 1, next);
        reportedDrills_ = true;
        return;
    }
    Pay(*t, drillUpLevel, price);
    currentUnlockedDrill = next;
    unlockedDrills[static_cast<std::size_t>(next)] = true;
    tide::Log::Info("currentUnlockedDrill {}", currentUnlockedDrill);
    drillUpLevel += 1;
    UpdateUpgradeUI();
    UpdateMoneyUI();
    if (VantreEventCall* analytics = VantreEventCall::Instance())
        analytics->LevelReached(fmt::format("Layer {}", drillUpLevel));
}

void MainManager::UpgradeSpeed() {
    if (speedUpLevel >= static_cast<int>(Track(kSpeedTrack, kTrackNames[kSpeedTrack]).isUsed.size())) {
        speedUpTxt->text = "MAX";
        return;
    }
    int price = 0;
    Upgrades* t = Buyable(kSpeedTrack, kTrackNames[kSpeedTrack], speedUpLevel, price);
    if (!t) return;
    Pay(*t, speedUpLevel, price);
    // The bound is the fixed 10, not maxSubmarineSpeedAllowed.
    float& speed = submarineController->speed;
    // Each step is 15 percent of the current speed, so steps compound: 5 becomes 5.75, then
    // 6.6125. From 9 the result, 10.35, is cut to 10.
    speed = std::clamp(speed + speed * 0.15f, 4.0f, 10.0f);
    tide::Log::Info("submarineController.speed {}", speed);
    speedUpLevel += 1;
    UpdateUpgradeUI();
    UpdateMoneyUI();
}

void MainManager::ShowUpgradeUI() {
    UpdateMoneyUI();
    // Still true during the wait after closing, so a call then refreshes the balance label and
    // opens nothing.
    if (upgradingLogicEnabled) return;
    upgradingLogicEnabled = true;
    upgradingUI->SetActive(true);
    joystickControler->SetEnabled(false);
    joystickControler->ResetJoystick();
    CharacterControllerMover& walker = *characterControllerMover;
    walker.direction = glm::vec3(0);
    walker.magnitude = 0;
    if (walker.animator) walker.animator->SetFloat("speed", 0);
    walker.movementActive = false;
}

void MainManager::HideUpgradeUI() { StartRoutine(EnableUpgradingLogic()); }

// The flag drops only after the wait, together with the return of the controls. Clearing it
// earlier would let ShowUpgradeUI reopen the panel while this routine is pending, and the routine
// would then free the player with the panel open.
tide::Routine MainManager::EnableUpgradingLogic() {
    upgradingUI->SetActive(false);
    // Stepping off the station does not reopen the panel at once.
    co_await tide::Seconds{enableUpgradingLogicWait};
    upgradingLogicEnabled = false;
    joystickControler->SetEnabled(true);
    characterControllerMover->movementActive = true;
}

void MainManager::CreateLevel(int currentLayer) {
    currentLevel = currentLayer;
    if (FishManager::Instance)
        FishManager::Instance->Createfish(currentLayer);
    else
        tide::Log::Error("{}: no fish spawner in the scene to create layer {}", DebugName(), currentLayer);
}

// Flags, capacity and drill unlocks are left out because UpdateUpgradeUI rebuilds them from the
// levels. The keys must match those in LoadSavedState.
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
    // Without the track there is no length to clamp to, so the saved value is its own upper bound
    // and only negatives change, to 0. With 5 levels, 7 becomes 5 and -1 becomes 0.
    const int levels = track < allUpgrades.size() ? static_cast<int>(allUpgrades[track].isUsed.size()) : saved;
    const int level = std::clamp(saved, 0, std::max(levels, 0));
    if (level != saved) {
        tide::Log::Warning("{}: the saved \"{}\" {} is outside its track's 0 to {}; using {}", DebugName(), key, saved,
                           levels, level);
        SaveManager::SavedEntityData::ReportUnused();
    }
    return level;
}

// An absent key reads as 0. The track numbers must match those in UpdateUpgradeUI, since each
// level is clamped to its own track's length.
void MainManager::LoadSavedState(SaveManager::SavedEntityData& data) {
    money = data.GetValue("money", 0);
    fishUpLevel = RestoredLevel(data, "fishUpLevel", 0);
    drillUpLevel = RestoredLevel(data, "drillUpLevel", 1);
    speedUpLevel = RestoredLevel(data, "speedUpLevel", 2);
}

TIDE_COMPONENT(MainManager)

}  // namespace raft
