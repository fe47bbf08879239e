#pragma once
// One card of the upgrade panel, drawn from the progress record while the panel is open: a pip per
// level of its track (filled once bought), the coin beside the price hidden at "MAX", and the buy
// button greyed while the next level costs more than the balance. The price text itself is the
// record's own label (MainManager's fishCapUpTxt, drillUpTxt, speedUpTxt); the button calls the
// purchase by name. A level bought while the card shows pops its pip. A press that buys nothing
// while a level is for sale (too little money) shakes the button, so the tap is seen to have been
// heard.

#include <vector>

#include "economy/MainManager.h"
#include "fx/SideShake.h"
#include "platform/anim/Tween.h"
#include "platform/reflect/Color.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace raft {

class UpgradeCard : public tide::Behaviour {
public:
    int track = 0;  // index into MainManager's allUpgrades: 0 fish capacity, 1 drill, 2 speed
    std::vector<tide::Ref<tide::Image>> pips;
    tide::Ref<tide::SceneObject> coinIcon;
    tide::Ref<tide::Image> buyImage;
    tide::Color pipOn{1.0f, 0.8f, 0.2f, 1.0f};
    tide::Color pipOff{1.0f, 1.0f, 1.0f, 0.18f};
    tide::Color affordable{0.27f, 0.75f, 0.35f, 1.0f};
    tide::Color unaffordable{0.45f, 0.48f, 0.52f, 1.0f};
    tide::Color done{0.35f, 0.45f, 0.75f, 1.0f};
    float refusedShake = 18;  // canvas units

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    template <class B>
    static void Describe(B& b) {
        b.Field("track", &UpgradeCard::track);
        b.Field("pips", &UpgradeCard::pips);
        b.Field("coinIcon", &UpgradeCard::coinIcon);
        b.Field("buyImage", &UpgradeCard::buyImage).Required();
        b.Field("pipOn", &UpgradeCard::pipOn);
        b.Field("pipOff", &UpgradeCard::pipOff);
        b.Field("affordable", &UpgradeCard::affordable);
        b.Field("unaffordable", &UpgradeCard::unaffordable);
        b.Field("done", &UpgradeCard::done);
        b.Field("refusedShake", &UpgradeCard::refusedShake);
    }

private:
    // The card's track in the record, or null without a usable one.
    const MainManager::Upgrades* Track(const MainManager* main) const;
    // Levels of the track bought so far, or -1 without a usable record.
    static int Bought(const MainManager::Upgrades* levels);
    int Bought() const;
    void Clicked();

    tide::Ref<tide::Button> button_;
    int boughtSeen_ = -1;  // at this frame's Update, before the frame's clicks
    int litSeen_ = -1;     // pips lit at the last Update
    tide::Tween pop_;
    SideShake shake_;
};

}  // namespace raft
