/*
 * Keeps the catch as a list with one entry per kind and raises a signal after a change. The
 * signals carry no data, so listeners read the list itself, which is already up to date when they
 * run.
 */
#include "inventory/InventorySystem.h"

#include <algorithm>

#include "core/Saturating.h"
#include "platform/log/Log.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void InventorySystem::Awake() {
    // A duplicate marks itself for destruction; its own (empty) list is all it keeps.
    Instance.Register(*this);
}

void InventorySystem::Add(const tide::AssetRef<InventoryItemAsset>& asset) {
    if (!asset) {
        // An entry without a kind would break every display drawn from the list.
        tide::Log::Error("{}: Add was given no InventoryItemAsset; nothing was added", DebugName());
        return;
    }
    auto it = std::find_if(currentInventory.begin(), currentInventory.end(),
                           [&](const AssetAndItem& e) { return e.asset == asset; });
    if (it != currentInventory.end()) {
        // Saturating, so a huge count stays at the limit rather than wrapping negative.
        it->items = SaturatingAdd(it->items, 1);
    } else {
        // Appended at the end, which keeps the kinds in the order they were first caught.
        currentInventory.push_back({asset, 1});
    }
    if (!OnElementAdded.Empty()) OnElementAdded();
}

void InventorySystem::Remove(const tide::AssetRef<InventoryItemAsset>& asset) {
    auto it = std::find_if(currentInventory.begin(), currentInventory.end(),
                           [&](const AssetAndItem& e) { return e.asset == asset; });
    // Nothing was taken out, so no listener is made to redraw.
    if (it == currentInventory.end()) return;
    currentInventory.erase(it);
    if (!OnElementRemoved.Empty()) OnElementRemoved();
}

int InventorySystem::GetTotalFishes() const {
    int total = 0;
    // Counts fish, not kinds: entries of 3 and 2 give 5.
    for (const AssetAndItem& e : currentInventory) total = SaturatingAdd(total, e.items);
    return total;
}

void InventorySystem::ClearInventory() {
    // Clearing an empty list raises no signal.
    if (currentInventory.empty()) return;
    currentInventory.clear();
    if (!OnElementRemoved.Empty()) OnElementRemoved();
}

TIDE_COMPONENT(InventorySystem)

}  // namespace raft
