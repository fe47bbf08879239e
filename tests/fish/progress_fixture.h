#pragma once
// The progress record and the raft stage as the fish and submarine tests need them: a MainManager with
// its counters and capacity-full indicator, and an OnboardingManager with its raft parts, no save.

#include "economy/MainManager.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Label.h"
#include "progression/OnboardingManager.h"

namespace raft::test {

// Its first frame sets the capacity from the level (10 at level 0).
inline MainManager& MakeMainManager(tide::Scene& s) {
    tide::SceneObject& hud = s.CreateObject("Hud");
    auto label = [&](const char* name) { return tide::Ref(&s.CreateObject(name, &hud).AddComponent<tide::Label>()); };
    tide::SceneObject& max = s.CreateObject("MaxUI", &hud);
    max.SetActive(false);
    MainManager& m = s.CreateObject("MainManager").AddComponent<MainManager>();
    m.moneyText = label("Money");
    m.fishText = label("Fish");
    m.fishCapUpTxt = label("FishCap");
    m.drillUpTxt = label("Drill");
    m.speedUpTxt = label("Speed");
    m.MaxUI = &max;
    m.unlockedDrills.assign(2, false);
    MainManager::Upgrades track;
    track.isUsed.assign(2, false);
    track.levelPrice = {10, 20};
    track.multiplier = {0, 0};
    m.allUpgrades = {track, track, track};
    return m;
}

inline OnboardingManager& MakeOnboardingManager(tide::Scene& s, int lvlOfUnlock) {
    tide::SceneObject& raft = s.CreateObject("Raft");
    auto part = [&](const char* name) { return tide::Ref(&s.CreateObject(name, &raft)); };
    OnboardingManager& m = raft.AddComponent<OnboardingManager>();
    m.lvlOfUnlock = lvlOfUnlock;
    m.raftLvl0 = part("raftLvl0");
    m.raftLvl1 = part("raftLvl1");
    m.raftLvl2 = part("raftLvl2");
    m.raftLvl3 = part("raftLvl3");
    m.cmShop = part("cmShop");
    m.cmUpgrades = part("cmUpgrades");
    m.portalSub = part("portalSub");
    m.portalShop = part("portalShop");
    m.PortalUpgrade = part("PortalUpgrade");
    m.PortalAquarium = part("PortalAquarium");
    m.UIArrow = part("UIArrow");
    return m;
}

}  // namespace raft::test
