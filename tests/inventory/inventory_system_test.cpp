/*
 * Checks the list of caught kinds: how entries stack and keep their order, when listeners are
 * told, what a second inventory does and how kinds load from scene text. Most tests make kinds in
 * memory, change the fixture's inventory and compare its entries as pairs of id and count. The
 * listener reads the inventory through the static Instance instead, so it relies on that being the
 * fixture's object.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/EngineFixture.h"
#include "inventory/InventorySystem.h"
#include "inventory/ItemNumber.h"
#include "inventory/ItemObject.h"
#include "inventory/UpgradableItemAsset.h"
#include "platform/reflect/SceneFile.h"

namespace raft::test {
namespace {

using Kind = tide::AssetRef<InventoryItemAsset>;

// Every call makes a new asset, so two kinds made with the same id are still different kinds to
// the inventory.
Kind MakeKind(const std::string& id) {
    auto a = std::make_shared<InventoryItemAsset>();
    a->id = id;
    a->named = id;
    return Kind(a);
}

// Counts inventory-changed events and what the list looked like when each one came.
struct Listener : tide::Behaviour {
    int calls = 0;
    std::vector<int> totalsSeen;
    // The event is static and shared by all listeners, so a subscription has to end with the
    // component's enabled state; one left behind would still be called in later tests.
    void OnEnable() override { InventorySystem::OnElementAdded.Add(this, &Listener::Changed); }
    void OnDisable() override { InventorySystem::OnElementAdded.Remove(this, &Listener::Changed); }
    void Changed() {
        ++calls;
        // Reading the total inside the event exposes the order of work: if Add announced before it
        // counted, the first value would be 0 instead of 1.
        totalsSeen.push_back(InventorySystem::Instance->GetTotalFishes());
    }
};

class InventorySystemTest : public tide::test::EngineTest {
protected:
    // The inventory is created with the fixture, before any test body runs, so a second one made
    // in a test is always the later one.
    InventorySystem& inventory = Make("Inventory").AddComponent<InventorySystem>();

    using Entries = std::vector<std::pair<std::string, int>>;
    Entries Held() const {
        Entries out;
        for (const auto& e : inventory.currentInventory) out.emplace_back(e.asset->id, e.items);
        return out;
    }
};

TEST_F(InventorySystemTest, EntriesKeepTheOrderOfFirstCatchAndCountByAssetIdentity) {
    const Kind tuna = MakeKind("tuna"), cod = MakeKind("cod"), otherTuna = MakeKind("tuna");
    EXPECT_EQ(inventory.GetTotalFishes(), 0);
    inventory.Add(cod);
    inventory.Add(tuna);
    inventory.Add(cod);
    inventory.Add(otherTuna);  // same id, different asset: its own entry
    inventory.Add(tuna);
    EXPECT_EQ(Held(), (Entries{{"cod", 2}, {"tuna", 2}, {"tuna", 1}}));
    // Held shows only ids, and two entries read "tuna", so the asset itself is compared to tell
    // which one came third.
    EXPECT_EQ(inventory.currentInventory[2].asset, otherTuna);
    EXPECT_EQ(inventory.GetTotalFishes(), 5);

    // Remove takes a kind with its whole count, so the total falls from 5 to 3.
    inventory.Remove(tuna);  // the whole entry leaves, the rest keep their order
    EXPECT_EQ(Held(), (Entries{{"cod", 2}, {"tuna", 1}}));
    EXPECT_EQ(inventory.GetTotalFishes(), 3);
    // This fresh asset shares the held cod's id but not its identity, so nothing matches. The tuna
    // removed next has already left.
    inventory.Remove(MakeKind("cod"));  // not held: ignored
    inventory.Remove(tuna);
    EXPECT_EQ(inventory.GetTotalFishes(), 3);

    inventory.Add(tuna);  // a kind that left comes back at the end
    // The first "tuna" is otherTuna, which kept its place; the last is the kind that came back.
    EXPECT_EQ(Held(), (Entries{{"cod", 2}, {"tuna", 1}, {"tuna", 1}}));
    inventory.Remove(cod);
    inventory.Remove(otherTuna);
    inventory.Remove(tuna);
    EXPECT_TRUE(inventory.currentInventory.empty());
    inventory.Add(nullptr);  // a fish without a kind
    EXPECT_TRUE(inventory.currentInventory.empty());
    EXPECT_TRUE(log.Contains("Add was given no InventoryItemAsset"));
    EXPECT_EQ(inventory.GetTotalFishes(), 0);
}

TEST_F(InventorySystemTest, ListenersHearEveryAddAfterTheChangeButNotRemovesOrClears) {
    Listener& listener = Make("Bar").AddComponent<Listener>();
    const Kind tuna = MakeKind("tuna");
    inventory.Add(tuna);
    inventory.Add(tuna);
    EXPECT_EQ(listener.calls, 2);
    EXPECT_EQ(listener.totalsSeen, (std::vector<int>{1, 2})) << "listeners see the updated list";
    inventory.Remove(tuna);
    inventory.Add(tuna);
    inventory.ClearInventory();
    // Two adds before the removal and one after it make 3; the removal and the clearing add
    // nothing.
    EXPECT_EQ(listener.calls, 3);
    EXPECT_TRUE(inventory.currentInventory.empty());

    listener.SetEnabled(false);  // unsubscribed: Add announces to nobody
    EXPECT_TRUE(InventorySystem::OnElementAdded.Empty());
    inventory.Add(tuna);
    EXPECT_EQ(listener.calls, 3);
    EXPECT_EQ(inventory.GetTotalFishes(), 1);
}

TEST_F(InventorySystemTest, ASecondInventoryRemovesOnlyItself) {
    tide::SceneObject& other = Make("Other");
    ItemNumber& number = other.AddComponent<ItemNumber>();
    other.AddComponent<InventorySystem>();
    // The extra component is gone after this frame, while its object and the ItemNumber beside it
    // must stay, so the inventory may not destroy the whole object.
    Frames(1);
    EXPECT_EQ(InventorySystem::Instance.get(), &inventory);
    EXPECT_EQ(other.GetComponent<InventorySystem>(), nullptr);
    EXPECT_EQ(other.GetComponent<ItemNumber>(), &number);
}

TEST_F(InventorySystemTest, FishKindsAndItemsLoadFromAScene) {
    // The text sets only some fields; the others checked below, such as the asset's price of 10
    // and destroyIn of 0.25, come from the classes' defaults.
    const tide::SceneLoadResult r = tide::SceneFile::LoadText(R"({
        "objects": [{"name": "Area", "components": [{"type": "ItemNumber", "itemNumber": 2}]},
                    {"name": "Fish", "components": [{"type": "ItemObject", "itemAsset": "@asset:tuna",
                                                     "isSpecial": true}]}],
        "templates": {"TunaModel": {}},
        "assets": {
            "tuna": {"type": "InventoryItemAsset", "id": "tuna", "named": "Tuna", "prefab": "@template:TunaModel"},
            "drill": {"type": "UpgradableItemAsset", "itemType": "drill", "modifiesOther": "fishCqapacity"}}})",
                                                              scene(), "fish.json");
    ASSERT_TRUE(r.ok()) << r.Report();
    const ItemObject* fish = scene().Find("Fish")->GetComponent<ItemObject>();
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(fish->itemAsset->named, "Tuna");
    EXPECT_EQ(fish->itemAsset->price, 10);
    // The asset and the single fish each have their own isSpecial and price: the scene marks only
    // the fish as special, and the kind must stay unmarked.
    EXPECT_FALSE(fish->itemAsset->isSpecial);
    EXPECT_TRUE(fish->itemAsset->prefab);
    EXPECT_FLOAT_EQ(fish->destroyIn, 0.25f);
    EXPECT_EQ(fish->price, 1);
    EXPECT_FALSE(fish->wasCaught);
    EXPECT_TRUE(fish->isSpecial);
    EXPECT_EQ(scene().Find("Area")->GetComponent<ItemNumber>()->itemNumber, 2);
}

}  // namespace
}  // namespace raft::test
