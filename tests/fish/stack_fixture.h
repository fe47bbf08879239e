#pragma once
// A small raft rig for the catch displays and the game flow: the inventory, the progress record with
// its labels, the raft stages, a fish spawner with two layers (one sea fish in layer 0, the onboarding
// fish "guide"), and a stack manager with `tailCount` tails and its two bubble templates. Fish kinds
// are made with Kind(); each has its own model template carrying an ItemObject and a box collider, as
// the spawner's fish do.

#include <memory>
#include <string>
#include <vector>

#include "economy/MainManager.h"
#include "fish/FishManager.h"
#include "fish/StackManager.h"
#include "inventory/InventorySystem.h"
#include "inventory/ItemObject.h"
#include "platform/anim/TailChain.h"
#include "platform/physics/BoxCollider.h"
#include "platform/reflect/Fields.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "platform/ui/Label.h"
#include "progression/OnboardingManager.h"

namespace raft::test {

struct StackRig {
    tide::Scene& scene;
    InventorySystem* inventory = nullptr;
    MainManager* main = nullptr;
    OnboardingManager* onboarding = nullptr;
    StackManager* stack = nullptr;
    FishManager* spawner = nullptr;
    tide::AssetRef<InventoryItemAsset> guide;  // the onboarding fish's kind
    tide::SceneObject* player = nullptr;      // the walking character
    tide::SceneObject* fishParent = nullptr;  // its back
    tide::SceneObject* sellPoint = nullptr;

    tide::Ref<tide::SceneObject> Obj(const std::string& name, tide::SceneObject* parent = nullptr, bool active = true) {
        tide::SceneObject& o = scene.CreateObject(name, parent);
        o.SetActive(active);
        return tide::Ref<tide::SceneObject>(o);
    }

    static MainManager::Upgrades Track(int levels) {
        MainManager::Upgrades t;
        t.isUsed.assign(static_cast<std::size_t>(levels), tide::Flag{false});
        for (int i = 0; i < levels; ++i) t.levelPrice.push_back(100 * (i + 1));
        return t;
    }

    // Everything is created in one batch, as a scene file would be; call inside the caller's own batch
    // when more objects are to join it.
    explicit StackRig(tide::Scene& s, int tailCount = 4, float pileBubbleScaleY = 1) : scene(s) {
        tide::Scene::Batch batch(scene);
        tide::SceneObject& managers = *Obj("Managers");
        inventory = &managers.AddComponent<InventorySystem>();

        main = &managers.AddComponent<MainManager>();
        auto label = [&](const char* name) { return tide::Ref<tide::Label>(Obj(name)->AddComponent<tide::Label>()); };
        main->moneyText = label("Money");
        main->fishText = label("FishCount");
        main->fishCapUpTxt = label("FishCapUp");
        main->drillUpTxt = label("DrillUp");
        main->speedUpTxt = label("SpeedUp");
        main->MaxUI = Obj("MaxUI", nullptr, false);
        main->allUpgrades = {Track(5), Track(3), Track(3)};
        main->unlockedDrills.assign(3, tide::Flag{false});

        tide::SceneObject& raft = *Obj("Raft");
        onboarding = &raft.AddComponent<OnboardingManager>();
        onboarding->raftLvl0 = Obj("raftLvl0", &raft);
        onboarding->raftLvl1 = Obj("raftLvl1", &raft, false);
        onboarding->raftLvl2 = Obj("raftLvl2", &raft, false);
        onboarding->raftLvl3 = Obj("raftLvl3", &raft, false);
        onboarding->cmShop = Obj("cmShop", &raft, false);
        onboarding->cmUpgrades = Obj("cmUpgrades", &raft, false);
        onboarding->cmAquarium = Obj("cmAquarium", &raft, false);
        onboarding->portalSub = Obj("portalSub", &raft);
        onboarding->portalShop = Obj("portalShop", &raft);
        onboarding->PortalUpgrade = Obj("PortalUpgrade", &raft);
        onboarding->PortalAquarium = Obj("PortalAquarium", &raft);
        onboarding->UIArrow = Obj("UIArrow", &raft);
        Obj("raftCamera", &raft);
        EXPECT_TRUE(tide::SetField(*onboarding, "raftCamera", "@/Raft/raftCamera").ok());

        player = Obj("Player", &raft).get();
        Obj("Body", player);
        fishParent = Obj("StackPoint", player).get();
        fishParent->transform.SetLocalPosition({0, 1, -0.3f});
        sellPoint = Obj("SellPoint", &raft).get();
        sellPoint->transform.SetPosition({5, 0, 0});

        spawner = &managers.AddComponent<FishManager>();
        guide = Kind("guide", 10, false, "OnBoardFish");
        spawner->OnBoardFish = guide->prefab;
        spawner->fishLayers.resize(2);
        spawner->fishLayers[0].commonFish = {Kind("sardine")->prefab};
        for (int layer = 0; layer < 2; ++layer) {
            tide::SceneObject& area = *Obj("Layer" + std::to_string(layer));
            area.transform.SetPosition({0, -5.0f * static_cast<float>(layer + 1), 0});
            area.transform.SetLocalScale({10, 3, 1});
            area.AddComponent<tide::MeshRenderer>();
            spawner->fishCreationAreas.emplace_back(area);
            spawner->fishParents.push_back(Obj("Fish", &area));
        }
        spawner->commonfishSpawnRate = {1, 1};
        spawner->specialfishSpawnRate = {5, 5};
        spawner->commonfishSpawnMax = {1, 1};
        spawner->commonfishCurrently = {0, 0};
        spawner->specialfishCurrently = {0, 0};

        tide::SceneObject& sub = *Obj("Submarine");
        stack = &managers.AddComponent<StackManager>();
        for (int k = 1; k <= tailCount; ++k) {
            auto& tail = Obj("Tail" + std::to_string(k), &sub)->AddComponent<tide::TailChain>();
            tail.boneCount = k + 3;
            stack->tails.emplace_back(tail);
        }
        stack->bubble = Bubble("Bubble", 1);
        stack->bubbleOnPlayer = Bubble("PileBubble", pileBubbleScaleY);
        stack->playerFishParent = fishParent;
        stack->sellObjectCenter = sellPoint;
    }

    tide::TemplateRef Bubble(const std::string& name, float scaleY) {
        auto t = tide::Template::Create(scene, name);
        t->root().transform.SetLocalScale({scaleY, scaleY, scaleY});
        return tide::TemplateRef(t);
    }

    // A kind of fish and its model template; `tag` marks the onboarding fish.
    tide::AssetRef<InventoryItemAsset> Kind(const std::string& id, int price = 10, bool special = false,
                                            const std::string& tag = "Untagged") {
        auto asset = std::make_shared<InventoryItemAsset>();
        asset->id = asset->named = id;
        asset->price = price;
        asset->isSpecial = special;
        auto model = tide::Template::Create(scene, id + "Model");
        model->root().tag = tag;
        auto& item = model->root().AddComponent<ItemObject>();
        item.itemAsset = tide::AssetRef<InventoryItemAsset>(asset);
        item.isSpecial = special;
        model->root().AddComponent<tide::BoxCollider>();
        asset->prefab = tide::TemplateRef(model);
        return tide::AssetRef<InventoryItemAsset>(asset);
    }

    // The tail objects that are shown.
    std::vector<int> ShownTails() const {
        std::vector<int> shown;
        for (std::size_t i = 0; i < stack->tails.size(); ++i)
            if (stack->tails[i]->sceneObject().activeSelf()) shown.push_back(static_cast<int>(i));
        return shown;
    }
    // Names of the fish in a bubble.
    static std::vector<std::string> FishIn(const tide::SceneObject& bubble) {
        std::vector<std::string> names;
        for (const tide::Transform* c : bubble.transform.children())
            if (c->sceneObject().IsAlive()) names.push_back(c->sceneObject().name);
        return names;
    }
};

}  // namespace raft::test
