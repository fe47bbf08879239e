/*
 * Draws the card from the progress record each frame and keeps two counts of bought levels to
 * notice changes. Update compares the record with litSeen_ to pop a new pip, while Clicked
 * compares it with boughtSeen_ to tell a refused press from a purchase. Clicked moves only
 * boughtSeen_, so the next Update still sees the new level.
 */
#include "economy/UpgradeCard.h"

#include <algorithm>

#include "economy/MainManager.h"
#include "platform/scene/TypeBuilder.h"
#include "platform/ui/RectTransform.h"

namespace raft {

void UpgradeCard::OnEnable() {
    // Both counts start from the record, so levels bought before the panel opened do not pop.
    boughtSeen_ = litSeen_ = Bought();
    button_ = tide::Ref<tide::Button>(buyImage ? buyImage->GetComponent<tide::Button>() : nullptr);
    if (tide::Button* b = button_.get()) b->onClick.Add(this, &UpgradeCard::Clicked);
}

void UpgradeCard::OnDisable() {
    if (tide::Button* b = button_.get()) b->onClick.Remove(this, &UpgradeCard::Clicked);
    shake_.Stop();
    if (pop_) pop_.Kill(true);
}

const MainManager::Upgrades* UpgradeCard::Track(const MainManager* main) const {
    if (!main || track < 0 || track >= static_cast<int>(main->allUpgrades.size())) return nullptr;
    return &main->allUpgrades[static_cast<std::size_t>(track)];
}

// Flags that are true are counted wherever they stand: true, true, false gives 2. The -1 keeps a
// missing record apart from a track with nothing bought.
int UpgradeCard::Bought(const MainManager::Upgrades* levels) {
    return levels ? static_cast<int>(std::count(levels->isUsed.begin(), levels->isUsed.end(), true)) : -1;
}

int UpgradeCard::Bought() const { return Bought(Track(MainManager::Instance.get())); }

// After the purchase the button called: nothing bought while a level is for sale means too little money.
void UpgradeCard::Clicked() {
    MainManager* main = MainManager::Instance.get();
    int price = 0;
    const int before = boughtSeen_;
    boughtSeen_ = Bought();
    if (!main || before < 0 || boughtSeen_ != before || !main->NextPrice(track, price)) return;
    if (auto* rect = buyImage->GetComponent<tide::RectTransform>()) shake_.Play(*this, *rect, refusedShake, 3, 0.35f);
}

void UpgradeCard::Update() {
    MainManager* main = MainManager::Instance.get();
    const MainManager::Upgrades* levels = Track(main);
    boughtSeen_ = Bought(levels);
    // Going from 1 level to 2 pops pips[1]. A litSeen_ of -1 means no earlier count to compare
    // with, so nothing pops.
    if (litSeen_ >= 0 && boughtSeen_ > litSeen_ && boughtSeen_ <= static_cast<int>(pips.size()))
        if (tide::Image* pip = pips[static_cast<std::size_t>(boughtSeen_ - 1)].get()) {
            // This comes before localScale is read, because a pip caught in mid-pop would give an
            // enlarged rest size.
            if (pop_) pop_.Kill(true);
            tide::SceneObject& o = pip->sceneObject();
            const glm::vec3 rest = o.transform.localScale();
            o.transform.SetLocalScale(rest * 1.7f);
            pop_ = tide::Tweens().Scale(o, rest, 0.3f).SetEase(tide::Ease::OutBack);
        }
    litSeen_ = boughtSeen_;
    if (!levels) return;
    const auto& used = levels->isUsed;
    // Pips beyond the end of the track's levels take pipOff.
    for (std::size_t i = 0; i < pips.size(); ++i)
        if (tide::Image* pip = pips[i].get()) pip->color = i < used.size() && used[i] ? pipOn : pipOff;
    int price = 0;
    const bool forSale = main->NextPrice(track, price);
    if (tide::SceneObject* coin = coinIcon.get())
        if (coin->activeSelf() != forSale) coin->SetActive(forSale);
    buyImage->color = !forSale ? done : price <= main->money ? affordable : unaffordable;
}

TIDE_COMPONENT(UpgradeCard)

}  // namespace raft
