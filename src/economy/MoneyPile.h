#pragma once
// What the two money piles share (CreateMoney and the aquarium's AquariumMoney): money models stacked
// on a spot of the raft, each half its own z scale above the one before, and the pay-out, which adds
// the pile's worth (one per model built) to the balance at once and then flies the models one by one
// into the player while the player stands still and a sparkle plays.
// At most maxModels models stand on a pile: builds past that add to its worth only, so a pile left
// alone for hours neither grows into the sky nor freezes the player for minutes when it is picked up.

#include <vector>

#include "control/CharacterControllerMover.h"
#include "platform/reflect/TemplateRef.h"
#include "platform/runtime/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class MoneyPile : public tide::Behaviour {
public:
    tide::TemplateRef moneyPrefab;
    tide::Ref<tide::SceneObject> placeOnObject;  // where the pile stands; parent of its models
    float startingYPosition = 0;                 // world height of an empty pile's base
    float currentPositionY = 0;
    float lastPositionY = 0;
    bool restored = true;        // the next build starts again from startingYPosition
    int createdMoneyCount = 0;   // models built and not paid; the pile's worth
    tide::Ref<tide::SceneObject> sparcleVfx;
    tide::Ref<tide::SceneObject> player;
    bool addingMoneyToPlayer = false;
    std::vector<tide::Ref<tide::SceneObject>> transforms;  // the models, in the order built
    tide::Ref<CharacterControllerMover> characterControllerMover;
    int maxModels = 20;  // models standing at most, besides those a flight is taking; 0: none

    // Pays the pile out and flies its models into the player.
    void AddMoneyToUI();

protected:
    // One more unit of worth, as model `i` of the build under way; its model, or null when the pile
    // already stands maxModels high.
    tide::SceneObject* AddModel(int i);
    // Worth without models, for the rest of a build past the cap.
    void AddWorth(long long n);
    void EndBuild();
    // The flight into the player, unless one is under way.
    void RemoveMoney();
    // Per model: how long it flies, and its step per frame.
    virtual float FlightWait() const = 0;
    virtual float FlightStep() const = 0;

    template <class B, class Self>
    static void DescribeTail(B& b) {
        b.Field("sparcleVfx", &Self::sparcleVfx);
        b.Field("player", &Self::player).Required();
        b.Field("addingMoneyToPlayer", &Self::addingMoneyToPlayer);
        b.Field("transforms", &Self::transforms);
        b.Field("characterControllerMover", &Self::characterControllerMover).Required();
        b.Field("maxModels", &Self::maxModels);
        b.Method("AddMoneyToUI", &Self::AddMoneyToUI);
    }

private:
    tide::Routine Flight();
    std::size_t claimed_ = 0;  // entries at the front of `transforms` the running flight still takes
};

}  // namespace raft
