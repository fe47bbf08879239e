/*
 * Draws the inventory as cells in two bars by throwing the old cells away and making new ones.
 * Both inventory signals lead to UpdateUI, which runs Rebuild under a guard. Rebuild reads the
 * list through the shared inventory instance, and each cell's FishUIElement fills in the icon and
 * count.
 */
#include "inventory/InventoryUI.h"

#include "inventory/FishUIElement.h"
#include "inventory/InventorySystem.h"
#include "platform/log/Log.h"
#include "platform/scene/Guard.h"
#include "platform/scene/Template.h"
#include "platform/scene/TypeBuilder.h"

namespace raft {

void InventoryUI::Awake() {
    // An instance that fails to register skips the template check.
    if (!Instance.Register(*this)) return;
    if (const tide::Template* cell = itemUIPrefab.get(); cell && !cell->root().GetComponent<FishUIElement>())
        tide::Log::Error("{}: the cell template '{}' has no FishUIElement; its cells will show nothing", DebugName(),
                         cell->name());
}

// A sale or a release shows at once: the bar never shows fish that are no longer carried.
void InventoryUI::OnEnable() {
    InventorySystem::OnElementAdded.Add(this, &InventoryUI::UpdateUI);
    InventorySystem::OnElementRemoved.Add(this, &InventoryUI::UpdateUI);
}

void InventoryUI::OnDisable() {
    // Undoes both subscriptions from OnEnable, so a disabled bar is not called and enabling again
    // does not subscribe twice.
    InventorySystem::OnElementAdded.Remove(this, &InventoryUI::UpdateUI);
    InventorySystem::OnElementRemoved.Remove(this, &InventoryUI::UpdateUI);
}

void InventoryUI::ClearUI() {
    for (const auto& cell : items)
        if (cell) tide::Destroy(*cell);
    // Emptied at once, so the search in Rebuild cannot match a cell already sent for destruction.
    items.clear();
}

void InventoryUI::UpdateUI() {
    // Runs inside the inventory's Add: a bar gone missing is reported here, and the catch goes on.
    tide::Guard(*this, "UpdateUI", [&] { Rebuild(); });
}

void InventoryUI::Rebuild() {
    ClearUI();
    for (const InventorySystem::AssetAndItem& entry : InventorySystem::Instance->currentInventory) {
        tide::SceneObject* cell = nullptr;
        for (const auto& made : items) {
            const auto* element = made ? made->GetComponent<FishUIElement>() : nullptr;
            // Compares the asset name stored by an earlier cell with this entry's id. On a match,
            // the later entry overwrites that cell's icon and count.
            if (element && element->assetName == entry.asset->id) {
                cell = made.get();
                break;
            }
        }
        if (!cell) {
            // The kind's flag is read at each rebuild, so a kind that has become special moves to
            // the other bar at the next one.
            tide::SceneObject& bar = entry.asset->isSpecial ? *specialInventoryBar : *inventoryBar;
            cell = &tide::Instantiate(itemUIPrefab, &bar.transform);
            items.emplace_back(cell);
        }
        // Also stores the asset name that later entries in this pass are compared with.
        if (auto* element = cell->GetComponent<FishUIElement>()) element->UpdateElement(entry);
    }
}

TIDE_COMPONENT(InventoryUI)

}  // namespace raft
