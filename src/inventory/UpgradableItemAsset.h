#pragma once
// An upgradable item as the content describes it. Nothing reads it at run time yet.

#include <string>

#include "platform/reflect/Asset.h"
#include "platform/reflect/Enum.h"
#include "platform/reflect/TemplateRef.h"
#include "platform/ui/Sprite.h"
#include "platform/scene/SceneObject.h"

namespace raft {

struct UpgradableItemAsset : tide::Asset {
    // The last name really is "fishCqapacity": content files spell it so.
    enum class ItemType : int { none = 0, drill = 1, money = 2, oxygen = 3, swimSpeed = 4, fishCqapacity = 5 };

    std::string id;
    ItemType itemType = ItemType::none;
    std::string named;
    int cost = 0;
    bool modifiesItself = true;
    ItemType modifiesOther = ItemType::none;
    int modifierAmount = 0;
    tide::AssetRef<tide::Sprite> sprite;
    tide::TemplateRef prefab;

    template <class B>
    static void Describe(B& b) {
        b.Field("id", &UpgradableItemAsset::id);
        b.Field("itemType", &UpgradableItemAsset::itemType);
        b.Field("named", &UpgradableItemAsset::named);
        b.Field("cost", &UpgradableItemAsset::cost);
        b.Field("modifiesItself", &UpgradableItemAsset::modifiesItself);
        b.Field("modifiesOther", &UpgradableItemAsset::modifiesOther);
        b.Field("modifierAmount", &UpgradableItemAsset::modifierAmount);
        b.Field("sprite", &UpgradableItemAsset::sprite);
        b.Field("prefab", &UpgradableItemAsset::prefab);
    }
};

TIDE_ENUM(UpgradableItemAsset::ItemType, none, drill, money, oxygen, swimSpeed, fishCqapacity)

}  // namespace raft
