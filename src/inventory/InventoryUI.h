#pragma once
// The catch on screen: a cell per kind in the inventory, ordinary kinds in one bar and special kinds
// in another, each cell the kind's icon with its count. Redrawn whole from the inventory on every
// addition; a sale or a release (which raise no event) shows at the next catch. How the bars lay out
// their cells is the scene's business (a layout group on each bar).
//
// Within one rebuild a cell is shared by two entries only when a later entry's asset id equals the
// asset name of an earlier cell; names and ids differ in practice, so every entry gets its own cell.

#include <vector>

#include "core/SharedInstance.h"
#include "platform/reflect/TemplateRef.h"
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class InventoryUI : public tide::Behaviour {
public:
    static inline SharedInstance<InventoryUI> Instance;

    tide::Ref<tide::SceneObject> inventoryBar;
    tide::Ref<tide::SceneObject> specialInventoryBar;
    tide::TemplateRef itemUIPrefab;  // one cell; carries a FishUIElement
    std::vector<tide::Ref<tide::SceneObject>> items;  // the cells now shown, in creation order

    template <class B>
    static void Describe(B& b) {
        b.Field("inventoryBar", &InventoryUI::inventoryBar).Required();
        b.Field("specialInventoryBar", &InventoryUI::specialInventoryBar).Required();
        b.Field("itemUIPrefab", &InventoryUI::itemUIPrefab).Required();
        b.Field("items", &InventoryUI::items);
        b.Method("ClearUI", &InventoryUI::ClearUI);
    }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Takes every cell away. Nothing in the game calls it.
    void ClearUI();

private:
    // Follows the inventory's additions while enabled.
    void UpdateUI();
    void Rebuild();
};

}  // namespace raft
