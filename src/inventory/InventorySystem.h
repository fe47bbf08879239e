#pragma once
// What the player has caught and not yet sold or released, one entry per kind in the order each kind
// was first caught. The carried bubbles, the tail and the inventory bar are all drawn from it. It is
// not saved: every run starts empty.

#include <vector>

#include "core/SharedInstance.h"
#include "inventory/InventoryItemAsset.h"
#include "platform/runtime/Signal.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class InventorySystem : public tide::Behaviour {
public:
    // One kind and how many of it are held (at least 1 while the entry exists).
    struct AssetAndItem {
        tide::AssetRef<InventoryItemAsset> asset;
        int items = 0;

        template <class B>
        static void Describe(B& b) {
            b.Field("asset", &AssetAndItem::asset);
            b.Field("items", &AssetAndItem::items);
        }
    };

    static inline SharedInstance<InventorySystem> Instance;
    // Raised after every Add (never after Remove or ClearInventory), only when somebody listens.
    static inline tide::Signal<> OnElementAdded;
    // Raised after a Remove or ClearInventory that took something out: the bars follow a sale or a
    // release at once rather than at the next catch (the tail, which follows OnElementAdded, does not).
    static inline tide::Signal<> OnElementRemoved;

    std::vector<AssetAndItem> currentInventory;

    void Awake() override;

    // One more fish of this kind; kinds are the same only when they are the same asset object.
    void Add(const tide::AssetRef<InventoryItemAsset>& asset);
    // Takes the whole entry of this kind out, whatever its count. An unknown kind is ignored.
    void Remove(const tide::AssetRef<InventoryItemAsset>& asset);
    int GetTotalFishes() const;
    void ClearInventory();

    template <class B>
    static void Describe(B& b) {
        b.Field("currentInventory", &InventorySystem::currentInventory);
        b.Method("ClearInventory", &InventorySystem::ClearInventory);
    }
};

}  // namespace raft
