#pragma once
// The raft's economy on the stack rig: a HUD canvas with the money counter, a raft camera looking at
// the sell station, the economy manager with its two coin generators and a coin that flies to the
// counter, the aquarium's tank, the walker and the joystick the upgrade panel stops, and the panel.

#include <glm/vec3.hpp>

#include "control/CharacterControllerMover.h"
#include "control/JoystickControler.h"
#include "economy/CoinGenerator.h"
#include "economy/CoinsManager.h"
#include "economy/MoveToUI.h"
#include "fish/stack_fixture.h"
#include "platform/render/Camera.h"
#include "platform/scene/Rotation.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "submarine/SubmarineController.h"

namespace raft::test {

struct EconomyRig : StackRig {
    CoinsManager* coins = nullptr;
    CoinGenerator* sellCoins = nullptr;
    CoinGenerator* tankCoins = nullptr;
    tide::RectTransform* counter = nullptr;  // the money counter's rectangle
    tide::Camera* camera = nullptr;
    tide::SceneObject* tank = nullptr;
    tide::SceneObject* panel = nullptr;
    CharacterControllerMover* walker = nullptr;
    JoystickControler* joystick = nullptr;
    SubmarineController* sub = nullptr;

    explicit EconomyRig(tide::Scene& s) : StackRig(s, 4) {
        tide::Scene::Batch batch(scene);
        scene.engine().SetScreenSize({540, 960});
        tide::SceneObject& hud = *Obj("Hud");
        hud.AddComponent<tide::Canvas>();
        hud.AddComponent<tide::RectTransform>();
        counter = &Obj("MoneyCounter", &hud)->AddComponent<tide::RectTransform>();
        counter->anchorMin = counter->anchorMax = counter->pivot = {0, 1};
        counter->anchoredPosition = {40, -70};
        counter->sizeDelta = {400, 120};

        tide::SceneObject& eye = *Obj("RaftCamera");
        eye.transform.SetPosition({0, 15.5f, -15.5f});
        eye.transform.SetRotation(tide::QuatFromEuler({45, 0, 0}));
        camera = &eye.AddComponent<tide::Camera>();
        camera->fieldOfView = 46;

        auto coin = tide::Template::Create(scene, "Coin");
        coin->root().tag = "coin";
        coin->root().AddComponent<MoveToUI>().newScale = glm::vec3(0.2f);

        tide::SceneObject& economy = *Obj("Economy");
        coins = &economy.AddComponent<CoinsManager>();
        auto generator = [&](const char* name, glm::vec3 at) {
            tide::SceneObject& g = *Obj(name);
            g.transform.SetPosition(at);
            auto& c = g.AddComponent<CoinGenerator>();
            c.moneyPrefab = tide::TemplateRef(coin);
            c.target = tide::Ref<tide::SceneObject>(counter->sceneObject());
            return &c;
        };
        sellCoins = generator("SellCoins", {0.3f, 1.5f, 3.5f});
        tankCoins = generator("TankCoins", {3, 1.5f, 2});
        coins->sellCoinsGenerator = tide::Ref<CoinGenerator>(sellCoins);
        coins->aquariumCoinsGenerator = tide::Ref<CoinGenerator>(tankCoins);
        coins->coinToPlayerTarget = fishParent;
        tank = Obj("TankFish").get();
        tank->transform.SetPosition({3, 1, 2});
        coins->aquariumCenter = tank;

        // The walker and the joystick, switched off by the panel; both sit on inactive objects, so
        // nothing but the panel moves them.
        tide::SceneObject& stick = *Obj("Joystick", &hud, false);
        joystick = &stick.AddComponent<JoystickControler>();
        auto image = [&](const char* name, tide::SceneObject* parent) {
            tide::SceneObject& o = *Obj(name, parent);
            o.AddComponent<tide::RectTransform>();
            return tide::Ref<tide::Image>(o.AddComponent<tide::Image>());
        };
        joystick->joystickBAckground = image("Ring", &hud);
        joystick->joystick = image("Knob", &joystick->joystickBAckground->sceneObject());
        tide::SceneObject& walking = *Obj("Walker", nullptr, false);
        walker = &walking.AddComponent<CharacterControllerMover>();
        sub = &Obj("Sub", nullptr, false)->AddComponent<SubmarineController>();
        panel = Obj("UpgradePanel", &hud, false).get();
        main->upgradingUI = panel;
        main->characterControllerMover = tide::Ref<CharacterControllerMover>(walker);
        main->joystickControler = tide::Ref<JoystickControler>(joystick);
        main->submarineController = tide::Ref<SubmarineController>(sub);
    }

    // Fills the inventory and builds the pile on the back, as a return to the raft does.
    void Carry(std::initializer_list<tide::AssetRef<InventoryItemAsset>> fish) {
        for (const auto& k : fish) inventory->Add(k);
        stack->AddFishOnPlayerBubblesNew();
    }
};

}  // namespace raft::test
