#pragma once
// One kind of fish, shared by every fish, bubble and tank copy of that kind. The inventory compares
// kinds by identity (the asset object), never by id or name.

#include <string>

#include "platform/reflect/Asset.h"
#include "platform/reflect/TemplateRef.h"
#include "platform/ui/Sprite.h"
#include "platform/scene/SceneObject.h"

namespace raft {

struct InventoryItemAsset : tide::Asset {
    std::string id;
    std::string named;
    tide::AssetRef<tide::Sprite> sprite;  // icon for the inventory bar
    tide::TemplateRef prefab;  // the fish model copied into bubbles and the tank
    int price = 10;          // sale value of one fish
    // Special kinds are not sold and are the only ones that go into the aquarium. Set at run time
    // too, by the first special fish of the kind that is caught; it stays set for the rest of the run.
    bool isSpecial = false;

    template <class B>
    static void Describe(B& b) {
        b.Field("id", &InventoryItemAsset::id);
        b.Field("named", &InventoryItemAsset::named);
        b.Field("sprite", &InventoryItemAsset::sprite);
        b.Field("prefab", &InventoryItemAsset::prefab);
        b.Field("price", &InventoryItemAsset::price);
        b.Field("isSpecial", &InventoryItemAsset::isSpecial);
    }
};

}  // namespace raft
