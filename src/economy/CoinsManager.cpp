/*
 * Sells the player's catch for coins, picks up coin piles and keeps the aquarium with its regular
 * payout. A visit walks the player's pile, offers each bubble to ReleaseIntoTank, and ends in
 * EndRelease, which trims the tank, marks it for saving and restarts the payout. Loading only
 * stores the kind ids; Start then builds the fish from them. The tank methods share
 * fishesInAquarium and newestFirst_: that many leading entries are ordered newest first, and fish
 * added since follow in order of arrival. Code that reorders the list must keep both in agreement.
 */
#include "economy/CoinsManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Saturating.h"
#include "economy/AquariumFishSwimming.h"
#include "economy/MainManager.h"
#include "fish/StackManager.h"
#include "fx/JumpToTarget.h"
#include "fx/MoveToTargetEasing.h"
#include "inventory/InventorySystem.h"
#include "inventory/ItemObject.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Template.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/reflect/SceneLibrary.h"
#include "platform/storage/UntrustedJson.h"
#include "progression/OnboardingManager.h"
#include "save/SaveData.h"
#include "save/SaveManager.h"

namespace raft {

using Framework = SaveManager::SaveManager<SaveManager::SaveData>;

namespace {
constexpr float kFirstPayoutAfter = 10;  // seconds from a visit to the tank's first payout
constexpr int kReleaseStage = 3;         // the raft stage a release into the tank completes
}  // namespace

void CoinsManager::Awake() {
    if (!Instance.Register(*this)) return;
    Framework::AddListener(this);
}

// The save was read by now: the save manager's first frame runs before every other.
void CoinsManager::Start() { RestoreTank(); }

// Guards the callers' divisions: they must return on false, as divider may then be zero or
// negative. The error is logged once per component.
bool CoinsManager::Divider(int& divider) {
    divider = amountDivider;
    if (divider > 0) return true;
    if (!reportedDivider_)
        tide::Log::Error("{}: amountDivider is {}; it must be at least 1 (money per coin), so nothing is paid",
                         DebugName(), amountDivider);
    reportedDivider_ = true;
    return false;
}

void CoinsManager::AddSellCoins(int value) {
    int divider = 0;
    if (!Divider(divider)) return;
    // Whole coins only: a value of 25 with a divider of 10 requests 2 coins, and the remaining 5
    // is not paid.
    const int coins = value / divider;
    if (coins < 1) return;  // the fish stay on the player
    sellCoinsGenerator->Request(coins);
    StackManager::Instance->DeletePlayerFish();
}

void CoinsManager::PickCoinsUp(tide::SceneObject& coin) {
    // The flag is set and cleared within this one call, so it stops re-entry, for instance from a
    // Paid listener, and not a later pickup.
    if (pickingCoins) return;
    pickingCoins = true;
    // The pile is everything visited under the coin's parent, not just the touched coin. A coin
    // without a parent gives an empty pile, worth 0.
    std::vector<tide::SceneObject*> pile;
    if (tide::Transform* parent = coin.transform.parent())
        for (tide::Transform* child : parent->children())
            child->sceneObject().VisitTree([&](tide::SceneObject& o) { pile.push_back(&o); });
    for (tide::SceneObject* o : pile) {
        auto& ease = o->AddComponent<MoveToTargetEasing>();
        ease.target = coinToPlayerTarget;
        ease.isEnabled = true;
    }
    int worth = 0;
    // Each collected object counts amountDivider, so 6 objects at 10 pay 60. The saturating sum
    // keeps a huge pile from overflowing int.
    for (std::size_t i = 0; i < pile.size(); ++i) worth = SaturatingAdd(worth, amountDivider);
    MainManager::Instance->AddMoney(worth);
    MainManager::Instance->UpdateMoneyUI();
    if (worth > 0 && !MainManager::Paid.Empty()) MainManager::Paid(worth);
    pickingCoins = false;
}

void CoinsManager::DestroyCoin(tide::SceneObject&) {}

void CoinsManager::AddFishToAquarium() {
    // Holds the prices from the latest visit only, and is emptied even when there is no fish to
    // release. CollectMoney does not use it; it reads the price from each tank fish.
    moneyAmounts.clear();
    if (InventorySystem::Instance->GetTotalFishes() <= 0) return;
    StackManager::PileWalk release;
    // The callbacks hold a Ref instead of `this`, so that a walk outliving this component finds it
    // gone and does nothing.
    const tide::Ref<CoinsManager> self(this);
    release.take = [self](tide::SceneObject& b, ItemObject* item, std::size_t) {
        return self && self->ReleaseIntoTank(b, item);
    };
    release.afterEach = [] { StackManager::Instance->SortPlayerBubbles(); };
    release.done = [self] {
        if (self) self->EndRelease();
    };
    StackManager::Instance->WalkPile(std::move(release));
}

// True means the bubble has left the player. Every refusal comes before the first change, so false
// leaves the tank and the inventory as they were.
bool CoinsManager::ReleaseIntoTank(tide::SceneObject& bubble, ItemObject* item) {
    if (!item || !item->isSpecial) return false;
    const tide::AssetRef<InventoryItemAsset> kind = item->itemAsset;
    if (!kind || !kind->prefab) {
        if (!reportedNoPrefab_)
            tide::Log::Error("{}: the special fish in {} has no kind with a prefab, so it stays on the player",
                             DebugName(), bubble.path());
        reportedNoPrefab_ = true;
        return false;
    }
    tide::Log::Info("moving bubble to aquarium");
    // The fish joins fishesInAquarium here, while its bubble is still on the way, so a payout in
    // between already counts it.
    tide::SceneObject& fish = MakeTankFish(*kind);
    fish.SetActive(false);  // shown when the bubble lands
    if (OnboardingManager::Instance->lvlOfUnlock == kReleaseStage) OnboardingManager::Instance->UnlockNextPartOfRaft();

    auto& jump = bubble.AddComponent<JumpToTarget>();
    jump.target = aquariumCenter;
    jump.prefab = tide::Ref<tide::SceneObject>(fish);
    bubble.transform.SetParent(nullptr, true);
    // Enabled last, once the jump has its target and fish and the bubble is detached from the
    // player.
    jump.isEnabled = true;
    InventorySystem::Instance->Remove(kind);
    if (const auto* own = fish.GetComponent<ItemObject>()) moneyAmounts.push_back(own->price);
    return true;
}

tide::SceneObject& CoinsManager::MakeTankFish(const InventoryItemAsset& kind) {
    tide::Transform& tank = aquariumCenter->transform;
    tide::SceneObject& fish = tide::Instantiate(kind.prefab, tank.position(), tank.rotation(), nullptr);
    fish.name = kind.named;
    fishesInAquarium.emplace_back(fish);
    // Scaled before it gets a parent, so the multiplier applies to its world size. Parenting then
    // keeps the world pose, and the tank's own scale does not change how large the fish looks.
    fish.transform.SetLocalScale(fish.transform.localScale() * aquariumFishScaleMultiplier);
    fish.transform.SetParent(&tank, true);
    if (auto* c = fish.GetComponent<tide::BoxCollider>()) c->SetEnabled(false);
    if (auto* c = fish.GetComponent<tide::CapsuleCollider>()) c->SetEnabled(false);
    fish.AddComponent<AquariumFishSwimming>();
    return fish;
}

// Trimming comes first so that the tank is within its limit when the save is requested. The caught
// count is taken after the walk, when the released fish are out of the inventory.
void CoinsManager::EndRelease() {
    TrimTank();
    StackManager::Instance->RecountCarried();
    MainManager::Instance->currentCaughtFish = InventorySystem::Instance->GetTotalFishes();
    MainManager::Instance->UpdateFishUI();
    Framework::SetDirty(this, false);
    // Every visit restarts the payout: the next one always comes a while after the latest visit.
    SchedulePayout();
}

void CoinsManager::SchedulePayout() {
    // Without the cancel, each visit would add another repeating call and the tank would pay
    // several times per period. Visits at 0 and 8 seconds give a first payout at 18, not 10.
    CancelCalls("CollectMoney");
    CallRepeating("CollectMoney", kFirstPayoutAfter, collectMoneyIn);
}

void CoinsManager::SaveState(SaveManager::SavedEntityData& data) {
    // Oldest first: the trimmed front of the list is newest first.
    std::vector<const tide::SceneObject*> order;
    // With newestFirst_ 2 and the list D, C, E, the front is read backwards and the rest forwards,
    // giving C, D, E. RestoreTank appends in that order, so the list again runs from oldest to
    // newest.
    const std::size_t sorted = std::min(newestFirst_, fishesInAquarium.size());
    for (std::size_t i = sorted; i-- > 0;) order.push_back(fishesInAquarium[i].get());
    for (std::size_t i = sorted; i < fishesInAquarium.size(); ++i) order.push_back(fishesInAquarium[i].get());
    nlohmann::json kinds = nlohmann::json::array();
    for (const tide::SceneObject* fish : order) {
        const ItemObject* item = fish ? fish->GetComponent<ItemObject>() : nullptr;
        // Only the kind's id is saved. A fish that is gone, or has no item or kind, is left out.
        if (item && item->itemAsset) kinds.push_back(item->itemAsset->id);
    }
    data.SetValue("tank", kinds.dump());
}

// Only collects the ids, replacing those of an earlier load; RestoreTank makes the fish. Entries
// that are not strings are dropped without a warning.
void CoinsManager::LoadSavedState(SaveManager::SavedEntityData& data) {
    savedTank_.clear();
    const std::string text = data.GetValue("tank", "[]");
    const tide::JsonParseResult parsed = tide::ParseUntrustedJson(text);
    if (!parsed.ok() || !parsed.value.is_array()) {
        tide::Log::Warning("{}: the saved \"tank\" value {} is not a list of kinds; the tank starts empty", DebugName(),
                           tide::UntrustedTextForLog(text));
        SaveManager::SavedEntityData::ReportUnused();
        return;
    }
    for (const auto& kind : parsed.value)
        if (kind.is_string()) savedTank_.push_back(kind.get<std::string>());
}

void CoinsManager::RestoreTank() {
    if (savedTank_.empty()) return;
    const tide::SceneLibrary* library = tide::FindLibrary(scene());
    for (const std::string& id : savedTank_) {
        const InventoryItemAsset* kind = nullptr;
        if (library)
            for (const auto& [name, asset] : library->assets()) {
                // Assets of other types fail the cast and are passed over. The search does not
                // stop at a match, so if two kinds share an id the last one is used.
                const auto* k = dynamic_cast<const InventoryItemAsset*>(asset.get());
                if (k && k->id == id && k->prefab) kind = k;
            }
        if (!kind) {
            tide::Log::Warning("{}: the saved tank fish {} is no kind of this scene; it is left out", DebugName(),
                               tide::UntrustedTextForLog(id));
            continue;
        }
        MakeTankFish(*kind);
    }
    savedTank_.clear();
    // The limit may be lower than the number of saved fish, so a restored tank is trimmed like a
    // visited one.
    TrimTank();
    if (!fishesInAquarium.empty()) SchedulePayout();
}

void CoinsManager::TrimTank() {
    // A negative limit counts as 0 and empties the tank.
    const std::size_t keep = static_cast<std::size_t>(std::max(maxFishInAquarium, 0));
    if (fishesInAquarium.size() <= keep) return;
    // With a limit of 4, newestFirst_ 4 and the list D, C, B, A, E, F, the new order is F, E, D,
    // C, B, A; then B and A are destroyed. A tank within its limit returns above with list and
    // newestFirst_ unchanged.
    const auto sorted = static_cast<long>(std::min(newestFirst_, fishesInAquarium.size()));
    // Newest first: the fish released since the last trimming (newest last in the list) ahead of the
    // ones kept then, which are newest first already. The oldest go.
    std::vector<tide::Ref<tide::SceneObject>> order(fishesInAquarium.rbegin(),
                                                    fishesInAquarium.rend() - sorted);
    order.insert(order.end(), fishesInAquarium.begin(), fishesInAquarium.begin() + sorted);
    for (std::size_t i = keep; i < order.size(); ++i)
        if (tide::SceneObject* f = order[i].get()) tide::Destroy(*f);
    order.resize(keep);
    fishesInAquarium = std::move(order);
    newestFirst_ = fishesInAquarium.size();
}

// SchedulePayout reaches this method through its name as a string, so a rename must change both.
void CoinsManager::CollectMoney() {
    int divider = 0;
    if (!Divider(divider)) return;
    double value = 0;
    for (const tide::Ref<tide::SceneObject>& f : fishesInAquarium) {
        const tide::SceneObject* fish = f.get();
        if (!fish) continue;
        const auto* item = fish->GetComponent<ItemObject>();
        if (!item) {
            if (!reportedNoItem_)
                tide::Log::Error("{}: the tank fish {} has no ItemObject, so it is worth nothing", DebugName(),
                                 fish->path());
            reportedNoItem_ = true;
            continue;
        }
        value += static_cast<double>(aquariumFishPriceMultiplier) * item->price;
    }
    // To the nearest whole coin, a half going to the even neighbour (the default rounding mode).
    const double coins = std::nearbyint(value / divider);
    if (coins < 1) return;
    // Capped while still a double, because converting a value beyond int's range would be
    // undefined.
    aquariumCoinsGenerator->Request(static_cast<int>(std::min<double>(coins, std::numeric_limits<int>::max())));
}

TIDE_COMPONENT(CoinsManager)

}  // namespace raft
