#pragma once
// One cell of the inventory bar: a kind's icon and how many of it are held.

#include <string>

#include "inventory/InventorySystem.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace raft {

class FishUIElement : public tide::Behaviour {
public:
    tide::Ref<tide::Image> image;
    tide::Ref<tide::Label> text;
    // The name of the data asset shown, as the asset object calls itself (not its id).
    std::string assetName;

    template <class B>
    static void Describe(B& b) {
        b.Field("image", &FishUIElement::image).Required();
        b.Field("text", &FishUIElement::text).Required();
        b.Field("assetName", &FishUIElement::assetName);
    }

    // Shows the entry: the kind's sprite (a kind without one shows no picture) and its count.
    void UpdateElement(const InventorySystem::AssetAndItem& item);
};

}  // namespace raft
