#include "inventory/FishUIElement.h"

#include "platform/scene/TypeBuilder.h"

namespace raft {

void FishUIElement::UpdateElement(const InventorySystem::AssetAndItem& item) {
    const InventoryItemAsset& asset = *item.asset;
    // A kind without an icon shows an empty cell rather than a blank square of the image's colour.
    image->sprite = asset.sprite ? asset.sprite->name() : std::string();
    image->shown = static_cast<bool>(asset.sprite);
    text->text = std::to_string(item.items);
    assetName = asset.name();
}

TIDE_COMPONENT(FishUIElement)

}  // namespace raft
