/*
 * Reads and writes single component and asset fields by a text address, and checks the JSON form
 * the values take. The fixture loads a small raft scene, and the tests then work on its spawner
 * through GetField, SetField and DumpComponent. A set that fails must report one exact message and
 * leave the component as it was. The gradient test at the end stands apart and needs no scene.
 */
#include <gtest/gtest.h>

#include "platform/reflect/Fields.h"
#include "platform/reflect/SceneLibrary.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Rotation.h"
#include "reflect_fixture.h"
#include "support/EngineFixture.h"

namespace tide::reflect_test {
namespace {

using nlohmann::json;

class FieldsTest : public test::EngineTest {
protected:
    // GoogleTest makes a new fixture for each test and skips the test body when an ASSERT fails
    // here, so the tests can use spawner without a null check.
    void SetUp() override {
        const SceneLoadResult r = SceneFile::LoadText(R"({
            "objects": [{"name": "Raft", "components": [{"type": "RfSpawner", "target": "@/Raft/Player",
                "layers": [{"spawnRate": 2}, {"maxFish": 7, "fish": ["@template:Tuna"]}]}],
                "children": [{"name": "Player"}]}],
            "templates": {"Tuna": {}},
            "assets": {"tuna": {"type": "RfFishAsset", "price": 12}}})",
                                                      scene(), "fields.json");
        ASSERT_TRUE(r.ok()) << r.Report();
        spawner = scene().Find("/Raft")->GetComponent<RfSpawner>();
    }
    RfSpawner* spawner = nullptr;
};

TEST_F(FieldsTest, GetAndSetByNestedAddress) {
    EXPECT_EQ(GetField(*spawner, "layers.1.maxFish").value, 7);
    // An index may be written in brackets or after a dot; both forms reach the same entry.
    EXPECT_EQ(GetField(*spawner, "layers[0].spawnRate").value, 2);
    EXPECT_EQ(GetField(*spawner, "layers.1.fish.0").value, "@template:Tuna");
    EXPECT_EQ(GetField(*spawner, "target").value, "@/Raft/Player");
    // The scene text never sets area, and an empty reference reads as JSON null.
    EXPECT_EQ(GetField(*spawner, "layers.0.area").value, nullptr);

    EXPECT_TRUE(SetField(*spawner, "layers.0.spawnRate", 0.25).ok());
    EXPECT_FLOAT_EQ(spawner->layers[0].spawnRate, 0.25f);
    EXPECT_TRUE(SetField(*spawner, "weights.2", 4).ok());
    EXPECT_FLOAT_EQ(spawner->weights[2], 4);
    EXPECT_TRUE(SetField(*spawner, "target", "@/Raft").ok());
    EXPECT_EQ(spawner->target.get(), scene().Find("/Raft"));
    EXPECT_TRUE(SetField(*spawner, "item", "@asset:tuna").ok());
    EXPECT_EQ(spawner->item->price, 12);
    // Setting a list replaces it whole: two layers become one, and spawnRate is 1 again although
    // layer 0 held 0.25 a moment ago.
    EXPECT_TRUE(SetField(*spawner, "layers", json::array({{{"maxFish", 1}}})).ok());
    ASSERT_EQ(spawner->layers.size(), 1u);
    EXPECT_EQ(spawner->layers[0].maxFish, 1);
    EXPECT_FLOAT_EQ(spawner->layers[0].spawnRate, 1) << "a new entry starts from its defaults";

    RfFishAsset& tuna = *scene().library->FindAsset<RfFishAsset>("tuna");
    EXPECT_TRUE(SetField(tuna, "prefab", "@template:Tuna").ok());
    EXPECT_EQ(GetField(tuna, "prefab").value, "@template:Tuna");
}

TEST_F(FieldsTest, BadAddressesAndValuesChangeNothing) {
    struct Case {
        const char* address;
        json value;
        std::string error;
    };
    const std::string at = "/Raft:RfSpawner";
    // The first eight cases have a bad address and the last four a bad value. Messages name the
    // place as object path, component type and field, with indexes in brackets whichever way the
    // address wrote them.
    const Case cases[] = {
        {"cont", 1, at + " has no field 'cont'; fields near it: count"},
        {"layers.0.rate", 1, at + ".layers[0] has no field 'rate'; its fields: spawnRate, maxFish, fish, area"},
        {"layers.5.spawnRate", 1, at + ".layers has 2 entries; index 5 is outside"},
        {"layers.99999999999", 1, at + ".layers has 2 entries; index 99999999999 is outside"},
        {"layers.x", 1, at + ".layers is a list; 'x' is not an index"},
        {"count.x", 1, at + ".count is a whole number; it has no part 'x'"},
        {"layers..0", 1, at + ": 'layers..0' is not a field address (like \"fishLayers.0.spawnRate\")"},
        {"", 1, at + ": '' is not a field address (like \"fishLayers.0.spawnRate\")"},
        {"count", "ten", at + ".count: expected a whole number, found \"ten\""},
        {"counts", json::array({1, "x", 3}), at + ".counts[1]: expected a whole number, found \"x\""},
        {"layers", json::array({json::object(), {{"maxFish", true}}}),
         at + ".layers[1].maxFish: expected a whole number, found true"},
        {"target", "@/Nope", at + ".target: reference \"@/Nope\" names nothing: no object 'Nope' under the scene root"},
    };
    // Some values go wrong only part of the way through, such as [1, "x", 3], whose first entry is
    // good. Comparing full dumps shows that no such part was kept.
    const json before = DumpComponent(*spawner);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(SetField(*spawner, c.address, c.value).error, c.error);
        // The value 1 marks the cases with a bad address, where a read must fail with the same
        // words as a write. In the others the address is good and only the value is wrong.
        if (c.value == 1) EXPECT_EQ(GetField(*spawner, c.address).error, c.error);
    }
    EXPECT_EQ(DumpComponent(*spawner), before);
}

TEST_F(FieldsTest, ValuesWriteInTheirFileForm) {
    spawner->speed = 0.1f;
    spawner->turn = QuatFromEuler({0, 90, 0});
    spawner->tint = {1, 0.5f, 0, 1};
    spawner->depth = Depth::Abyss;
    spawner->SetEnabled(false);
    const json d = DumpComponent(*spawner);
    EXPECT_EQ(d["type"], "RfSpawner");
    EXPECT_EQ(d["enabled"], false);
    // The float nearest to 0.1 is about 0.1000000015 as a double; the file must hold the short
    // decimal instead.
    EXPECT_EQ(d["speed"].dump(), "0.1");
    EXPECT_EQ(d["turn"], json::array({0, 90, 0}));
    // A channel of 0.5 is 127.5 out of 255, which no hex byte holds, so this colour is written as
    // numbers. The one below fits: 0.2 is 51 out of 255, hex 33.
    EXPECT_EQ(d["tint"], json::array({1, 0.5, 0, 1}));
    EXPECT_EQ(d["depth"], "Abyss");
    EXPECT_EQ(d["glow"]["colorKeys"][0]["color"], "#ffffff");
    spawner->tint = {1, 0, 0, 0.2f};
    EXPECT_EQ(GetField(*spawner, "tint").value, "#ff000033");
}

TEST(GradientTest, EvaluatesKeysInAnyOrder) {
    Gradient g;
    // The key at time 1 comes first in the list. At 0.25 the blend is three quarters red from time
    // 0 and one quarter blue from time 1.
    g.colorKeys = {{{0, 0, 1, 1}, 1}, {{1, 0, 0, 1}, 0}};
    g.alphaKeys = {{0.5f, 0.5f}};
    const Color mid = g.Evaluate(0.25f);
    EXPECT_FLOAT_EQ(mid.r, 0.75f);
    EXPECT_FLOAT_EQ(mid.b, 0.25f);
    EXPECT_FLOAT_EQ(mid.a, 0.5f);
    EXPECT_EQ(g.Evaluate(-3), g.Evaluate(0));
    g.mode = GradientMode::Fixed;
    // Fixed mode does not blend: at 0.25 it gives the next key, the blue at time 1, and not the
    // red at time 0.
    EXPECT_FLOAT_EQ(g.Evaluate(0.25f).b, 1);
    g.colorKeys.clear();
    g.alphaKeys.clear();
    // With no keys at all the gradient is opaque white.
    EXPECT_EQ(g.Evaluate(0.5f), (Color{1, 1, 1, 1}));
}

}  // namespace
}  // namespace tide::reflect_test
