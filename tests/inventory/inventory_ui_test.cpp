// The inventory bars, on a small HUD: two bars with a row layout each and a cell template.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "../support/EngineFixture.h"
#include "inventory/FishUIElement.h"
#include "inventory/InventorySystem.h"
#include "inventory/InventoryUI.h"
#include "platform/reflect/SceneFile.h"
#include "platform/reflect/SceneLibrary.h"
#include "platform/render/RgbaImage.h"
#include "platform/ui/RectTransform.h"

namespace raft::test {
namespace {

namespace fs = std::filesystem;

// Cells are 100 wide with a spacing of 10, which the layout check relies on. The template's image
// and text point to its own children by relative paths, so each copy of the cell fills its own
// icon and count. Only tuna has a sprite and only pearl is special. The ids of tuna, cod and pearl
// differ from every asset name, while twin's id is deliberately the name of the tuna asset.
const char* kHud = R"({
  "objects": [
    {"name": "Inventory", "components": [{"type": "InventorySystem"}]},
    {"name": "Hud", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
      {"name": "Bar", "components": [{"type": "RectTransform", "sizeDelta": [600, 120]},
                                     {"type": "HorizontalLayoutGroup", "spacing": 10}]},
      {"name": "SpecialBar", "components": [{"type": "RectTransform", "sizeDelta": [600, 120]},
                                            {"type": "HorizontalLayoutGroup", "spacing": 10}]},
      {"name": "Bars", "components": [{"type": "InventoryUI", "inventoryBar": "@/Hud/Bar",
                                       "specialInventoryBar": "@/Hud/SpecialBar", "itemUIPrefab": "@template:Cell"}]}
    ]}
  ],
  "templates": {"Cell": {
    "components": [{"type": "RectTransform", "sizeDelta": [100, 100]},
                   {"type": "FishUIElement", "image": "@./Icon", "text": "@./Count"}],
    "children": [{"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
                 {"name": "Count", "components": [{"type": "RectTransform"}, {"type": "Label"}]}]}},
  "assets": {
    "icon_tuna": {"type": "Sprite", "file": "tuna.png"},
    "tuna": {"type": "InventoryItemAsset", "id": "tuna_id", "named": "Tuna", "sprite": "@asset:icon_tuna"},
    "cod": {"type": "InventoryItemAsset", "id": "cod_id", "named": "Cod"},
    "pearl": {"type": "InventoryItemAsset", "id": "pearl_id", "named": "Pearl", "isSpecial": true},
    "twin": {"type": "InventoryItemAsset", "id": "tuna", "named": "Twin"}
  }
})";

// Loads the HUD anew for each test. Tests change the inventory and then read the cells from the
// scene, mostly without a frame in between, because the bars redraw within the inventory's own
// calls.
class InventoryUITest : public tide::test::EngineTest {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time apart; with a shared
        // folder, one's TearDown could delete the icon while another still needs it.
        folder = fs::temp_directory_path() / ("raft_inventory_ui_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // The icon has to exist before the load, since the scene names it relative to the folder
        // handed to LoadText. WritePng reports success as an empty string.
        ASSERT_EQ(tide::WritePng((folder / "tuna.png").string(), {1, 1, {40, 90, 200, 255}}), "");
        const tide::SceneLoadResult r = tide::SceneFile::LoadText(kHud, scene(), "hud.json", folder);
        ASSERT_TRUE(r.ok()) << r.Report();
        Frames(1);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Finds a kind by its key in the scene's assets, not by its id: "tuna" gives the asset whose
    // id is "tuna_id". The reference leads to the shared asset, so setting a field through it also
    // affects the entry already held.
    tide::AssetRef<InventoryItemAsset> Kind(const char* name) {
        return tide::LibraryOf(scene()).FindAsset<InventoryItemAsset>(name);
    }
    InventorySystem& inventory() { return *InventorySystem::Instance; }
    InventoryUI& bars() { return *InventoryUI::Instance; }

    // What a bar shows, cell by cell in child order: asset name and count. Cells marked for
    // destruction (gone at the frame's end) are left out.
    using Cells = std::vector<std::pair<std::string, std::string>>;
    Cells Shown(const char* bar) {
        Cells out;
        for (const tide::Transform* t : scene().Find(std::string("/Hud/") + bar)->transform.children()) {
            // Rebuilt cells stand beside the old ones until the frame ends, so without this check
            // two catches in one frame would also list outdated counts.
            if (!t->sceneObject().IsAlive()) continue;
            const auto* cell = t->sceneObject().GetComponent<FishUIElement>();
            out.emplace_back(cell->assetName, cell->text->text);
        }
        return out;
    }

    fs::path folder;
};

TEST_F(InventoryUITest, EachCatchRedrawsBothBarsWithACellPerKindAndItsCount) {
    inventory().Add(Kind("tuna"));
    inventory().Add(Kind("pearl"));
    EXPECT_EQ(Shown("Bar"), (Cells{{"tuna", "1"}}));
    EXPECT_EQ(Shown("SpecialBar"), (Cells{{"pearl", "1"}}));
    // items covers both bars in one list, so index 0 is the tuna in the ordinary bar and index 1
    // the pearl in the special one.
    const auto* tunaCell = bars().items[0]->GetComponent<FishUIElement>();
    EXPECT_EQ(tunaCell->image->sprite, "icon_tuna");
    EXPECT_TRUE(tunaCell->image->shown);
    EXPECT_FALSE(bars().items[1]->GetComponent<FishUIElement>()->image->shown) << "a kind without an icon";

    // Unlike a raw pointer, this reference can be tested after its object is gone: it turns false
    // once the cell is destroyed.
    const tide::Ref<tide::SceneObject> before = bars().items[0];
    inventory().Add(Kind("cod"));
    inventory().Add(Kind("tuna"));
    EXPECT_EQ(Shown("Bar"), (Cells{{"tuna", "2"}, {"cod", "1"}})) << "cells in inventory order";
    EXPECT_EQ(Shown("SpecialBar"), (Cells{{"pearl", "1"}}));
    EXPECT_EQ(bars().items.size(), 3u);
    // Cells marked for destruction still count as children, so childCount can be 2 only after this
    // frame.
    Frames(1);
    EXPECT_FALSE(before) << "every rebuild replaces every cell";
    EXPECT_EQ(scene().Find("/Hud/Bar")->transform.childCount(), 2);

    // The bar's row lays the cells out side by side, left to right.
    const auto& row = scene().Find("/Hud/Bar")->transform.children();
    const float left = row[0]->sceneObject().GetComponent<tide::RectTransform>()->CanvasRect().min.x;
    // One cell's width of 100 plus the spacing of 10 puts the second cell 110 to the right of the
    // first.
    EXPECT_FLOAT_EQ(row[1]->sceneObject().GetComponent<tide::RectTransform>()->CanvasRect().min.x - left, 110);
}

TEST_F(InventoryUITest, ASaleShowsAtOnceAndAKindMarkedSpecialMovesBars) {
    inventory().Add(Kind("tuna"));
    inventory().Add(Kind("cod"));
    // Removing raises no OnElementAdded event, and neither does clearing, so the bars must learn
    // of both in another way than through that event.
    inventory().Remove(Kind("tuna"));  // sold
    EXPECT_EQ(Shown("Bar"), (Cells{{"cod", "1"}}));

    Kind("cod")->isSpecial = true;  // a special fish of that kind was caught
    // The flag belongs to the kind, not to one fish, so the redraw after this catch moves the
    // entry with its full count of 2 and leaves the ordinary bar empty.
    inventory().Add(Kind("cod"));
    EXPECT_EQ(Shown("Bar"), Cells{});
    EXPECT_EQ(Shown("SpecialBar"), (Cells{{"cod", "2"}}));

    inventory().ClearInventory();
    EXPECT_EQ(Shown("SpecialBar"), Cells{}) << "clearing shows at once too";
    EXPECT_TRUE(bars().items.empty());
    inventory().Add(Kind("tuna"));
    bars().ClearUI();
    EXPECT_EQ(Shown("Bar"), Cells{});
    EXPECT_TRUE(bars().items.empty());
}

TEST_F(InventoryUITest, ACellIsSharedOnlyWhenALaterIdEqualsAnEarlierAssetName) {
    // "twin" has the id "tuna", the name of the tuna asset: its entry lands in the tuna cell.
    inventory().Add(Kind("tuna"));
    inventory().Add(Kind("twin"));
    inventory().Add(Kind("twin"));
    // The inventory holds two entries, tuna with 1 and twin with 2. Twin comes later and its id
    // matches the tuna cell's assetName, so it takes that cell over: the name becomes "twin" and
    // the count 2, not the sum of 3.
    EXPECT_EQ(Shown("Bar"), (Cells{{"twin", "2"}}));
    EXPECT_EQ(bars().items.size(), 1u);
}

TEST_F(InventoryUITest, ADisabledBarIsNotRedrawnAndASecondOneRemovesItself) {
    bars().SetEnabled(false);
    Frames(1);
    inventory().Add(Kind("tuna"));
    EXPECT_EQ(Shown("Bar"), Cells{});
    bars().SetEnabled(true);
    Frames(1);
    inventory().Add(Kind("tuna"));
    // The catch made while the bar was off was counted but not drawn, so the first redraw after
    // enabling shows both.
    EXPECT_EQ(Shown("Bar"), (Cells{{"tuna", "2"}}));

    InventoryUI* first = &bars();
    tide::SceneObject& other = Make("OtherBars");
    other.AddComponent<InventoryUI>();
    Frames(1);
    // The first one keeps its place as Instance, so the bars already wired to the scene go on
    // being used.
    EXPECT_EQ(InventoryUI::Instance.get(), first);
    EXPECT_EQ(other.GetComponent<InventoryUI>(), nullptr);
}

using InventoryUIWiringTest = tide::test::EngineTest;

// Uses the bare engine fixture, since this scene has to be wired wrongly and the HUD above is
// complete.
TEST_F(InventoryUIWiringTest, ACellTemplateWithoutTheCellComponentIsReportedAtTheStart) {
    const tide::SceneLoadResult r = tide::SceneFile::LoadText(R"({
        "objects": [{"name": "Bar"}, {"name": "Bars", "components": [{"type": "InventoryUI", "inventoryBar": "@/Bar",
                     "specialInventoryBar": "@/Bar", "itemUIPrefab": "@template:Cell"}]}],
        "templates": {"Cell": {"components": [{"type": "RectTransform"}]}}})",
                                                              scene(), "bars.json");
    ASSERT_TRUE(r.ok()) << r.Report();
    // No frame has run and nothing has been caught, so the report comes from the load itself. It
    // goes to the log, once, while the load result stays ok.
    EXPECT_EQ(log.Count(tide::LogLevel::Error, "the cell template 'Cell' has no FishUIElement"), 1);
}

}  // namespace
}  // namespace raft::test
