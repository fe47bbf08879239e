/*
 * Builds both fish displays from InventorySystem's entries and runs the timed walks that take the
 * carried pile apart. PlaceFish fills the bubbles of either display and, for carried ones, also
 * keeps onPlayerFishCount and fishPriceSum. The tail display depends on Update having captured the
 * bones first: until tailsSet is true, RefreshTail does nothing. The sale and the water entry
 * share one coroutine, Walk, and differ only in the callbacks and the gap they give it.
 */
#include "fish/StackManager.h"

#include <algorithm>

#include "core/Saturating.h"
#include "economy/MainManager.h"
#include "fish/FishManager.h"
#include "fish/OnBoardFish.h"
#include "fx/JumpToTarget.h"
#include "inventory/InventorySystem.h"
#include "inventory/ItemObject.h"
#include "platform/anim/Animator.h"
#include "platform/log/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Random.h"
#include "platform/scene/Rotation.h"
#include "platform/scene/Template.h"
#include "platform/scene/TypeBuilder.h"
#include "progression/OnboardingManager.h"

namespace raft {

void StackManager::Awake() {
    if (!Instance.Register(*this)) return;
}

// The handler is attached only while the component is enabled; OnDisable has to remove the same
// object and method pair that was added here.
void StackManager::OnEnable() { InventorySystem::OnElementAdded.Add(this, &StackManager::RefreshTail); }
void StackManager::OnDisable() { InventorySystem::OnElementAdded.Remove(this, &StackManager::RefreshTail); }

void StackManager::Start() {
    // The stage is the saved one: the save manager's first frame ran before ours. At stage 1 the
    // onboarding fish was caught but not sold yet, and the inventory is not saved, so it is put back.
    if (OnboardingManager::Instance->lvlOfUnlock != 1) return;
    if (!FishManager::Instance) {
        tide::Log::Error("{}: no fish spawner in the scene, so the onboarding fish cannot be put on the player",
                         DebugName());
        return;
    }
    const tide::TemplateRef fish = FishManager::Instance->OnBoardFish;
    if (!fish) {
        tide::Log::Error("{}: the fish spawner has no onboarding fish template to put on the player", DebugName());
        return;
    }
    // Read from the template's root, so the kind is known before anything is made: a failed check
    // leaves neither a bubble nor an inventory entry behind.
    const ItemObject* item = fish->root().GetComponent<ItemObject>();
    if (!item) {
        tide::Log::Error("{}: the onboarding fish template '{}' has no ItemObject, so its kind is unknown",
                         DebugName(), fish->name());
        return;
    }
    tide::SceneObject& b = tide::InstantiatePooled(bubbleOnPlayer, &playerFishParent->transform);
    PutOnStack(b, 0);
    allBubblesOnPlayer.emplace_back(b);
    InventorySystem::Instance->Add(item->itemAsset);
    // The onboarding fish raises onPlayerFishCount, which DeletePlayerFish needs above zero to
    // start a sale, but adds nothing to fishPriceSum.
    PlaceFish(b, fish, Builder::Onboarding, false, 0);
}

void StackManager::Update() {
    if (!tailsSet) CaptureTails();
}

// All or nothing: the first loop returns before any state changes, so the bones are captured in a
// single pass once every entry of tails is set and generated.
void StackManager::CaptureTails() {
    for (const tide::Ref<tide::TailChain>& t : tails)
        if (!t || !t->isGenerated()) return;  // a later frame
    tailsSet = true;
    for (const tide::Ref<tide::TailChain>& t : tails) {
        TailBones chain;
        if (const auto* skin = t->sceneObject().GetComponentInChildren<tide::SkinnedMeshRenderer>(true)) {
            chain.bones.emplace_back(skin->sceneObject());
            // The renderer's object first, then its active descendants, depth first.
            skin->sceneObject().VisitTree(
                [&](tide::SceneObject& o) {
                    if (&o != &skin->sceneObject()) chain.bones.emplace_back(o);
                },
                false);
        } else {
            tide::Log::Error("{}: the tail {} has no skinned mesh renderer, so it has no bones to hang bubbles on",
                             DebugName(), t->sceneObject().path());
        }
        // Pushed even when the chain is empty, so tailBones[i] always belongs to tails[i];
        // RefreshTail then rejects the empty chain by its bone count.
        tailBones.push_back(std::move(chain));
        t->sceneObject().SetActive(false);
    }
}

// Finds the bubbles through the ItemObjects inside them, not through allBubbles, so callers may
// empty that list before or after this call.
void StackManager::ClearTails() {
    for (const tide::Ref<tide::TailChain>& t : tails) {
        if (!t) continue;
        tide::SceneObject& tail = t->sceneObject();
        // Each fish sits in a bubble: taking the bubble takes its fish. Only bubbles below the tail go,
        // never the tail itself or what holds it.
        tail.GetComponentsInChildren(found_, true);
        for (ItemObject* item : found_) {
            tide::Transform* holder = item->transform().parent();
            if (holder && holder != &tail.transform && &item->sceneObject() != &tail)
                tide::Destroy(holder->sceneObject());
        }
        tail.SetActive(false);
    }
}

// Shows one bubble per inventory entry on the tail made for that many. With 3 entries it uses
// tails[2], needs at least 6 bones and hangs the bubbles on bones 3, 4 and 5.
void StackManager::RefreshTail() {
    if (!tailsSet) return;
    const auto& entries = InventorySystem::Instance->currentInventory;
    const int k = static_cast<int>(entries.size());
    stackSizeInWater = k;
    // With no entries, or more entries than tails, the display is left as it stands; only
    // stackSizeInWater has changed by then.
    if (k == 0 || k > static_cast<int>(tails.size())) return;
    const auto tail = static_cast<std::size_t>(k - 1);
    // The index test must come first, because the bone count is read from tailBones[tail]. Failing
    // here, before ClearTails, keeps the previous tail on show.
    if (tail >= tailBones.size() || tailBones[tail].bones.size() < static_cast<std::size_t>(k) + 3 || !tails[tail]) {
        tide::Log::Error("{}: tails[{}] cannot carry {} bubbles: its chain has {} bones and needs {}", DebugName(),
                         tail, k, tail < tailBones.size() ? tailBones[tail].bones.size() : 0, k + 3);
        return;
    }
    if (!allBubbles.empty()) allBubbles = {};
    ClearTails();
    tails[tail]->sceneObject().SetActive(true);
    for (int i = 0; i < k; ++i) {
        const InventorySystem::AssetAndItem& e = entries[static_cast<std::size_t>(i)];
        tide::SceneObject& bone = *tailBones[tail].bones[static_cast<std::size_t>(i) + 3];
        tide::SceneObject& b = tide::InstantiatePooled(bubble, &bone.transform);
        // Zero position and identity rotation (glm takes w first) seat the bubble exactly on its
        // bone, in the bone's own frame.
        b.transform.SetLocalPosition(glm::vec3(0));
        b.transform.SetLocalRotation(glm::quat(1, 0, 0, 0));
        allBubbles.emplace_back(b);
        // An entry without an asset still keeps its bubble, so the entries after it stay on their
        // own bones.
        if (!e.asset) continue;
        for (int n = 0; n < e.items; ++n) PlaceFish(b, e.asset->prefab, Builder::Tail, e.asset->isSpecial, 0);
    }
}

// tailBones and tailsSet survive, so the next RefreshTail can build a tail again without another
// capture.
void StackManager::DeactivateTail() {
    ClearTails();
    allBubbles = {};
}

// Both totals restart at zero because PlaceFish adds to them fish by fish. Two ordinary fish
// priced 5 and one special priced 50 give a count of 3 and a sum of 10.
void StackManager::AddFishOnPlayerBubblesNew() {
    onPlayerFishCount = 0;
    fishPriceSum = 0;
    for (const tide::Ref<tide::SceneObject>& b : allBubblesOnPlayer)
        if (b) tide::Destroy(*b);
    allBubblesOnPlayer.clear();
    const auto& entries = InventorySystem::Instance->currentInventory;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const InventorySystem::AssetAndItem& e = entries[i];
        tide::SceneObject& b = tide::InstantiatePooled(bubbleOnPlayer, &playerFishParent->transform);
        PutOnStack(b, static_cast<int>(i));
        allBubblesOnPlayer.emplace_back(b);
        if (!e.asset) continue;
        for (int n = 0; n < e.items; ++n)
            PlaceFish(b, e.asset->prefab, Builder::Pile, e.asset->isSpecial, e.asset->price);
    }
}

void StackManager::PlaceFish(tide::SceneObject& bubbleObject, const tide::TemplateRef& fish, Builder how,
                             bool special, int price) {
    if (!fish) {
        tide::Log::Error("{}: a kind of fish in the inventory has no prefab, so {} shows an empty bubble",
                         DebugName(), bubbleObject.path());
        return;
    }
    tide::Random& random = tide::Random::Default();
    const float scale = how == Builder::Tail ? bubbleFishScale : onPlayerFishScale;
    // The copy wakes up placed in the bubble and switched off: a display copy neither animates nor
    // catches nor is caught, nor goes where the onboarding fish shows, so its collider never joins the
    // physics world.
    tide::SceneObject& copy = tide::InstantiatePooled(fish, &bubbleObject.transform, [&](tide::SceneObject& o) {
        if (auto* a = o.GetComponent<tide::Animator>()) a->SetEnabled(false);
        if (auto* f = o.GetComponent<OnBoardFish>()) f->SetEnabled(false);
        if (auto* c = o.GetComponent<tide::BoxCollider>()) c->SetEnabled(false);
        if (auto* c = o.GetComponent<tide::CapsuleCollider>()) c->SetEnabled(false);
        tide::Transform& t = o.transform;
        // It keeps its model's world pose under the bubble; the place and turn are drawn anew, so only
        // the size is left of it.
        const glm::vec3 size = t.LocalScaleForWorld(t.localScale());
        // Drawn in the bubble's local units, so the bubble's own scale stretches the scatter as
        // well.
        const glm::vec3 place = random.InsideBall(bubbleRadius);
        const float x = random.Range(-180.0f, 180.0f);
        const float y = random.Range(-180.0f, 180.0f);
        const float z = random.Range(-180.0f, 180.0f);
        t.SetLocalPose(place, tide::QuatFromEuler({x, y, z}), size * scale);
    });

    ItemObject* item = copy.GetComponent<ItemObject>();
    switch (how) {
        case Builder::Tail:
            if (item) item->isSpecial = special;
            copy.name = item && item->isSpecial ? "PlayerSpecialFish" : "PlayerFish";
            break;
        case Builder::Pile:
            // The flag has to be on the copy itself: SellBubble reads it there to decide whether
            // the bubble stays on the back.
            if (item) item->isSpecial = special;
            copy.name = special ? "PlayerSpecialFish" : "PlayerFish";
            onPlayerFishCount = SaturatingAdd(onPlayerFishCount, 1);
            // Special fish are left out of the sum because the sale does not take them.
            if (!special) fishPriceSum = SaturatingAdd(fishPriceSum, price);
            break;
        case Builder::Onboarding:
            copy.name = "PlayerFish";
            onPlayerFishCount = SaturatingAdd(onPlayerFishCount, 1);
            break;
    }
}

// The height is the stack position times the bubble's own y scale: position 2 at scale 0.5 gives y
// = 1. Spacing is therefore even only among bubbles of equal scale.
void StackManager::PutOnStack(tide::SceneObject& bubbleObject, int position) {
    tide::Transform& t = bubbleObject.transform;
    if (t.parent() != &playerFishParent->transform) t.SetParent(&playerFishParent->transform, false);
    t.SetLocalRotation(glm::quat(1, 0, 0, 0));
    t.SetLocalPosition({0, static_cast<float>(position) * t.localScale().y, 0});
}

void StackManager::RecountCarried() { onPlayerFishCount = InventorySystem::Instance->GetTotalFishes(); }

// Closes the gaps a walk leaves: a bubble that was fourth and is now second in the list drops to
// position 1. An entry whose object is gone is skipped but still takes up its position.
void StackManager::SortPlayerBubbles() {
    for (std::size_t i = 0; i < allBubblesOnPlayer.size(); ++i)
        if (tide::SceneObject* b = allBubblesOnPlayer[i].get()) PutOnStack(*b, static_cast<int>(i));
}

// Only starts the sale; the bubbles leave during the walk, 0.1 seconds apart by default, so ten
// sold bubbles take about a second. The counts and the UI are brought up to date in `done`, after
// the last of them.
void StackManager::DeletePlayerFish() {
    if (onPlayerFishCount <= 0 || allBubblesOnPlayer.empty()) return;
    PileWalk sale;
    sale.take = [this](tide::SceneObject& b, ItemObject* item, std::size_t) { return SellBubble(b, item); };
    sale.done = [this] {
        SortPlayerBubbles();
        restored = true;
        RecountCarried();
        MainManager::Instance->currentCaughtFish = InventorySystem::Instance->GetTotalFishes();
        MainManager::Instance->UpdateFishUI();
    };
    WalkPile(std::move(sale));
}

// Decides for a whole bubble by the one item it is given, which works because each pile bubble
// holds a single kind. Returning true makes Walk drop the bubble from the list and wait; false
// leaves it in place.
bool StackManager::SellBubble(tide::SceneObject& b, ItemObject* item) {
    // Special fish stay on the back for the aquarium.
    if (!item || item->isSpecial) return false;
    const tide::AssetRef<InventoryItemAsset> kind = item->itemAsset;
    // The tag is read from the kind's prefab, not from the copy in the bubble. Selling that fish
    // is what moves the raft to its next part.
    if (kind && kind->prefab && kind->prefab->root().CompareTag("OnBoardFish"))
        OnboardingManager::Instance->UnlockNextPartOfRaft();
    // Detached first, so the player's stack no longer carries the bubble along while it jumps.
    b.transform.SetParent(nullptr, true);
    auto& jump = b.AddComponent<JumpToTarget>();
    jump.target = sellObjectCenter;
    jump.isEnabled = true;
    InventorySystem::Instance->Remove(kind);
    return true;
}

void StackManager::HandPileToTails() {
    PileWalk entry;
    // No gap means Walk never waits between bubbles, so the pile is handed over in one go. With 5
    // tails and 7 bubbles, indices 6, 5 and 4 go to tails[4] and the rest to the tail of their own
    // index.
    entry.gap = 0;
    entry.take = [this](tide::SceneObject& b, ItemObject*, std::size_t i) {
        // A pile taller than the tails sends the extra bubbles to the last tail rather than leaving them
        // stranded on the back, where nothing would ever take them off again.
        tide::TailChain* tail = nullptr;
        if (i < tails.size())
            tail = tails[i].get();
        else if (!tails.empty())
            tail = tails.back().get();
        b.transform.SetParent(nullptr, true);
        // Without a tail to jump to, the bubble is destroyed, yet true is still returned so that
        // it leaves the list.
        if (!tail) {
            tide::Destroy(b);
            return true;
        }
        auto& jump = b.AddComponent<JumpToTarget>();
        jump.target = tide::Ref<tide::SceneObject>(tail->sceneObject());
        jump.isEnabled = true;
        return true;
    };
    WalkPile(std::move(entry));
}

// Drops the references only; no bubble is destroyed, so those still jumping carry on.
void StackManager::ForgetBubbleLists() {
    allBubbles.clear();
    allBubblesOnPlayer.clear();
}

void StackManager::WalkPile(PileWalk walk) { StartRoutine(Walk(std::move(walk))); }

// Takes the walk by value so that the callbacks live in the coroutine's own frame across each
// wait; a reference could outlive the caller's object.
tide::Routine StackManager::Walk(PileWalk walk) {
    // The signed counter makes an empty list start at -1 and lets the loop end below 0. Going
    // down, an erase does not shift the indices still to be visited.
    for (auto c = static_cast<long long>(allBubblesOnPlayer.size()) - 1; c >= 0; --c) {
        const auto at = static_cast<std::size_t>(c);
        // If 5 bubbles shrink to 2 during a wait, indices 3 and 2 are passed over and the walk
        // resumes at 1.
        if (at >= allBubblesOnPlayer.size()) continue;  // shortened while this walk waited
        // A copy, because `take` or the erase may change the vector and invalidate a reference
        // into it.
        const tide::Ref<tide::SceneObject> b = allBubblesOnPlayer[at];
        if (!b) continue;
        if (walk.take && walk.take(*b, b->GetComponentInChildren<ItemObject>(), at)) {
            // Looked up again by identity, since `at` may no longer be this bubble's index once
            // `take` has run.
            const auto it = std::find(allBubblesOnPlayer.begin(), allBubblesOnPlayer.end(), b);
            if (it != allBubblesOnPlayer.end()) allBubblesOnPlayer.erase(it);
            if (walk.gap > 0) co_await tide::Seconds{walk.gap};
        }
        // Also runs for bubbles `take` refused; for a taken one it runs after the gap, not before.
        if (walk.afterEach) walk.afterEach();
    }
    // Reached even when the list was empty from the start, so `done` must cope with nothing having
    // been taken.
    if (walk.done) walk.done();
}

TIDE_COMPONENT(StackManager)

}  // namespace raft
