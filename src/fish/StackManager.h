#pragma once
// The catch on show: a bubble per kind of fish in the inventory, hanging on the tail behind the
// submarine underwater and stacked over the player on the raft. Both displays are rebuilt from
// the inventory on every change; nothing is updated in place. It also keeps the worth of the ordinary
// fish on the player, which the sale pays out.
//
// tails[k-1] is the tail shown with k kinds; its bone chain needs at least k + 3 bones, since the first
// three never carry a bubble.

#include <glm/vec3.hpp>

#include <cstddef>
#include <functional>
#include <vector>

#include "core/SharedInstance.h"
#include "platform/anim/TailChain.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/reflect/TemplateRef.h"
#include "platform/runtime/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class ItemObject;

class StackManager : public tide::Behaviour {
public:
    // One tail's chain: the skinned mesh renderer's object first, then its active descendants, depth first.
    struct TailBones {
        std::vector<tide::Ref<tide::SceneObject>> bones;

        template <class B>
        static void Describe(B& b) {
            b.Field("bones", &TailBones::bones);
        }
    };

    static inline SharedInstance<StackManager> Instance;

    std::vector<tide::Ref<tide::TailChain>> tails;
    bool tailsSet = false;
    bool adjustTail = false;
    int stackSizeInWater = 0;
    tide::TemplateRef bubble;
    tide::TemplateRef bubbleOnPlayer;
    std::vector<tide::Ref<tide::SceneObject>> allBubbles;
    std::vector<tide::Ref<tide::SceneObject>> allBubblesOnPlayer;  // index = stack position from the bottom
    tide::Ref<tide::SceneObject> playerFishParent;
    glm::vec3 fishParentOffset{0};
    float bubbleFishScale = 1;
    float onPlayerFishScale = 0.5f;
    float fishSizeY = 0.5f;
    float bubbleRadius = 0.5f;
    float removeOnPlayerFishIn = 1;
    int onPlayerFishCount = 0;
    int fishPriceSum = 0;
    std::vector<TailBones> tailBones;
    float currentPositionY = 0;
    float lastPositionY = 0;
    bool restored = true;
    tide::Ref<tide::SceneObject> sellObjectCenter;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

    void RefreshTail();
    void DeactivateTail();
    void AddFishOnPlayerBubblesNew();
    void DeletePlayerFish();
    void SortPlayerBubbles();
    // After a walk took bubbles off the back: onPlayerFishCount is the fish still carried (on the raft
    // the pile is the inventory), so a later sale is not started for fish that are gone.
    void RecountCarried();

    // One walk over the carried pile, from the top down; the sale, the aquarium and the water entry all
    // go through it, and nothing else edits the pile. `take` is asked about every bubble still there,
    // with the first ItemObject in it (null when it holds none) and its index. A bubble it takes leaves
    // the list at once, so no other walk can handle it twice, and the walk then waits `gap` seconds.
    // Each index is checked against the list as it stands after a wait, since other walks and rebuilds
    // may shorten it meanwhile. `afterEach` runs after every bubble visited, `done` at the end. The
    // walk is this manager's routine: it ends with the manager.
    struct PileWalk {
        std::function<bool(tide::SceneObject& bubble, ItemObject* item, std::size_t index)> take;
        float gap = 0.1f;
        std::function<void()> afterEach;
        std::function<void()> done;
    };
    void WalkPile(PileWalk walk);
    // The water entry: every carried bubble hops to the tail of its index (the last tail for the ones
    // above it) and leaves the pile.
    void HandPileToTails();
    // After the entry's refresh: the pile went into the water, neither list holds anything until the
    // next refresh.
    void ForgetBubbleLists();

    template <class B>
    static void Describe(B& b) {
        b.Field("tails", &StackManager::tails);
        b.Field("tailsSet", &StackManager::tailsSet);
        b.Field("adjustTail", &StackManager::adjustTail);
        b.Field("stackSizeInWater", &StackManager::stackSizeInWater);
        b.Field("bubble", &StackManager::bubble).Required();
        b.Field("bubbleOnPlayer", &StackManager::bubbleOnPlayer).Required();
        b.Field("allBubbles", &StackManager::allBubbles);
        b.Field("allBubblesOnPlayer", &StackManager::allBubblesOnPlayer);
        b.Field("playerFishParent", &StackManager::playerFishParent).Required();
        b.Field("fishParentOffset", &StackManager::fishParentOffset);
        b.Field("bubbleFishScale", &StackManager::bubbleFishScale);
        b.Field("onPlayerFishScale", &StackManager::onPlayerFishScale);
        b.Field("fishSizeY", &StackManager::fishSizeY);
        b.Field("bubbleRadius", &StackManager::bubbleRadius);
        b.Field("removeOnPlayerFishIn", &StackManager::removeOnPlayerFishIn);
        b.Field("onPlayerFishCount", &StackManager::onPlayerFishCount);
        b.Field("fishPriceSum", &StackManager::fishPriceSum);
        b.Field("tailBones", &StackManager::tailBones);
        b.Field("currentPositionY", &StackManager::currentPositionY);
        b.Field("lastPositionY", &StackManager::lastPositionY);
        b.Field("restored", &StackManager::restored);
        b.Field("sellObjectCenter", &StackManager::sellObjectCenter).Required();
        b.Method("RefreshTail", &StackManager::RefreshTail);
        b.Method("DeactivateTail", &StackManager::DeactivateTail);
        b.Method("AddFishOnPlayerBubblesNew", &StackManager::AddFishOnPlayerBubblesNew);
        b.Method("DeletePlayerFish", &StackManager::DeletePlayerFish);
        b.Method("SortPlayerBubbles", &StackManager::SortPlayerBubbles);
    }

private:
    enum class Builder { Tail, Pile, Onboarding };

    void CaptureTails();
    void ClearTails();
    // A copy of `fish` scattered inside `bubbleObject`, posed and counted as `how` asks.
    void PlaceFish(tide::SceneObject& bubbleObject, const tide::TemplateRef& fish, Builder how, bool special,
                   int price);
    void PutOnStack(tide::SceneObject& bubbleObject, int position);
    tide::Routine Walk(PileWalk walk);
    bool SellBubble(tide::SceneObject& bubbleObject, ItemObject* item);

    std::vector<ItemObject*> found_;  // ClearTails' lookup, kept so a rebuild allocates nothing for it
};

}  // namespace raft
