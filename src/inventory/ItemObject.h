#pragma once
// What a catchable fish is: its kind, how fast it shrinks once caught, its value in the aquarium, and
// whether it was caught already. Bubbles and tank fish carry one too, so others can read their kind.
// The fish catcher decides the catch and calls AddItem; an onboarding fish (tag "OnBoardFish") records
// its catch on the game state when its object goes.

#include "inventory/InventoryItemAsset.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class ItemObject : public tide::Behaviour {
public:
    tide::AssetRef<InventoryItemAsset> itemAsset;
    float destroyIn = 0.25f;  // shrink time after the catch, seconds
    int price = 1;            // value in the aquarium
    bool wasCaught = false;   // a caught fish is never caught again
    bool isSpecial = false;

    // Nothing but its fields: a pooled copy is given the template's values again, not remade.
    using StateIsFields = ItemObject;

    // Registers the catch: marks the kind special if this fish is, adds it to the inventory, and
    // shrinks the fish to nothing over `destroyIn` seconds, then destroys it.
    void AddItem();
    void OnDestroy() override;

    template <class B>
    static void Describe(B& b) {
        b.Field("itemAsset", &ItemObject::itemAsset);
        b.Field("destroyIn", &ItemObject::destroyIn);
        b.Field("price", &ItemObject::price);
        b.Field("wasCaught", &ItemObject::wasCaught);
        b.Field("isSpecial", &ItemObject::isSpecial);
    }
};

}  // namespace raft
