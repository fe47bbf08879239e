/*
 * Loads scene files from text or disk and checks both outcomes. A bad file must give exact
 * messages with the place of each problem, and must leave no objects behind and run no handlers. A
 * good file must have its fields and references set before any handler runs, and must survive
 * being written and loaded again. The component types come from the shared fixture header, and
 * their handlers report through g_events.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/reflect/SceneLibrary.h"
#include "platform/runtime/Engine.h"
#include "reflect_fixture.h"
#include "support/EngineFixture.h"

namespace tide::reflect_test {
namespace {

using nlohmann::json;

class SceneFileTest : public test::EngineTest {
protected:
    // The list is shared by the whole program, so events from an earlier test would otherwise be
    // counted in this one.
    void SetUp() override { g_events.clear(); }
    // The name "bad.json" only labels the messages; no such file is opened.
    SceneLoadResult LoadText(const std::string& text) { return SceneFile::LoadText(text, scene(), "bad.json"); }
};

struct BadFile {
    const char* what;
    std::string text;
    // The full text of the one expected message; an empty string means that the file must load.
    std::string line;
};

// A raft with a player and two fish of the same name, and one component whose fields vary.
std::string Raft(const std::string& spawnerFields, const std::string& extra = "") {
    // The raw string stops inside the first component, so the given fields join it after a comma:
    // "count": 3 makes {"type": "RfSpawner", "count": 3}. With no fields the comma is dropped too,
    // since JSON allows none before a closing brace. The extra text lands after the objects list
    // at the top level and has to bring its own leading comma.
    return R"({"objects": [{"name": "Raft", "components": [{"type": "RfSpawner")" +
           (spawnerFields.empty() ? "" : ", " + spawnerFields) +
           R"(}, {"type": "RfMarker"}], "children": [{"name": "Player"}, {"name": "Fish"}, {"name": "Fish"}]}])" +
           extra + "}";
}

// Problems inside Raft's spawner start with this place. A bad value adds the field, as in ".count:
// ", while an unknown key is reported on the component itself, with ": " straight after it.
const std::string kAt = "bad.json: /Raft components[0] RfSpawner";

// Each text has a single fault, so a second message would mean that one mistake had set off
// another.
TEST_F(SceneFileTest, EachBadFileGivesItsOneLine) {
    // The cases go from components and field values to references, required fields, object keys,
    // and then assets and templates. A close misspelling gets a suggestion, as 'Playr' does with
    // Player, while 'Boat' resembles nothing and gets none. An object without a usable name is
    // placed by its index, as in "objects[0]". The control case shows that the shared raft text is
    // good in itself, so the failures come from the fields put into it.
    const BadFile cases[] = {
        {"unknown component", R"({"objects": [{"name": "Raft", "children": [{"name": "Player",
            "components": [{"type": "RfMarker"}, {"type": "RfSpawnr"}]}]}]})",
         "bad.json: /Raft/Player components[1]: unknown component type 'RfSpawnr'; known types near it: RfSpawner"},
        {"component without a type", R"({"objects": [{"name": "Raft", "components": [{"count": 1}]}]})",
         "bad.json: /Raft components[0]: needs a \"type\" (a registered component type)"},
        {"unknown field", Raft(R"("cout": 3)"), kAt + ": unknown field 'cout'; fields near it: count"},
        {"wrong JSON type", Raft(R"("count": "ten")"), kAt + ".count: expected a whole number, found \"ten\""},
        {"int out of range", Raft(R"("count": 5000000000)"),
         kAt + ".count: 5000000000 is outside the int range (-2147483648 to 2147483647)"},
        {"float not whole", Raft(R"("count": 2.5)"), kAt + ".count: 2.5 is not a whole number"},
        {"bool as number", Raft(R"("on": 1)"), kAt + ".on: expected true or false, found 1"},
        {"short vector", Raft(R"("offset": [1, 2])"), kAt + ".offset: expected [x, y, z], found a list of 2"},
        {"vector entry", Raft(R"("offset": [1, "y", 2])"), kAt + ".offset[1]: expected a number, found \"y\""},
        {"bad colour", Raft(R"("tint": "#12345")"),
         kAt + ".tint: expected a colour [r, g, b], [r, g, b, a] or \"#rrggbb\", \"#rrggbbaa\", found \"#12345\""},
        {"unknown enum value", Raft(R"("depth": "Deeep")"),
         kAt + ".depth: expected one of Shallow, Deep, Abyss; found \"Deeep\""},
        {"fixed array size", Raft(R"("weights": [1, 2])"), kAt + ".weights: expected a list of 3, found a list of 2"},
        {"nested record field", Raft(R"("layers": [{}, {"spawnRate": "x"}])"),
         kAt + ".layers[1].spawnRate: expected a number, found \"x\""},
        {"unknown nested field", Raft(R"("layers": [{"spawnRat": 1}])"),
         kAt + ".layers[0]: unknown field 'spawnRat'; fields near it: spawnRate"},
        {"reference to nothing", Raft(R"("target": "@/Raft/Playr")"),
         kAt + ".target: reference \"@/Raft/Playr\" names nothing: no object 'Playr' under /Raft; objects near it: "
               "Player"},
        {"unknown root", Raft(R"("target": "@/Boat")"),
         kAt + ".target: reference \"@/Boat\" names nothing: no object 'Boat' under the scene root"},
        {"ambiguous path", Raft(R"("target": "@/Raft/Fish")"),
         kAt + ".target: reference \"@/Raft/Fish\" is ambiguous: 2 objects are called 'Fish' under /Raft; give them "
               "distinct names"},
        {"not a reference", Raft(R"("target": "/Raft")"),
         kAt + ".target: expected an object reference like \"@/Raft/Player\", or null, found \"/Raft\""},
        {"component where an object goes", Raft(R"("target": "@/Raft:RfMarker")"),
         kAt + ".target: \"@/Raft:RfMarker\" names a component; this field takes an object: leave out \":RfMarker\""},
        {"component of the wrong type", Raft(R"("catcher": "@/Raft:RfMarker")"),
         kAt + ".catcher: reference \"@/Raft:RfMarker\" names a RfMarker, not a RfCatcher"},
        {"no component of the type", Raft(R"("catcher": "@/Raft/Player")"),
         kAt + ".catcher: reference \"@/Raft/Player\" names nothing: /Raft/Player has no RfCatcher (it has: none)"},
        {"relative path outside a template", Raft(R"("target": "@./Player")"),
         kAt + ".target: reference \"@./Player\" is relative to a template root, and this is not inside a template: "
               "write a path from the scene root, \"@/...\""},
        {"unknown template", Raft(R"("prefab": "@template:Tna")", R"(, "templates": {"Tuna": {}})"),
         kAt + ".prefab: reference \"@template:Tna\" names nothing: no template 'Tna' in the file; templates near "
               "it: Tuna"},
        {"template where an asset goes", Raft(R"("item": "@template:Tuna")", R"(, "templates": {"Tuna": {}})"),
         kAt + ".item: \"@template:Tuna\" names a template; expected a reference to a RfFishAsset like "
               "\"@asset:name\", or null"},
        {"missing required reference",
         R"({"objects": [{"name": "Raft", "components": [{"type": "RfCatcher", "capacity": 2}]}]})",
         "bad.json: /Raft components[0] RfCatcher.vfx: a required reference is missing"},
        {"null required reference",
         R"({"objects": [{"name": "Raft", "components": [{"type": "RfCatcher", "vfx": null}]}]})",
         "bad.json: /Raft components[0] RfCatcher.vfx: a required reference is null"},
        {"enabled on a plain component",
         R"({"objects": [{"name": "Raft", "components": [{"type": "RfMarker", "enabled": false}]}]})",
         "bad.json: /Raft components[0] RfMarker.enabled: this component has no enabled flag (only behaviours do)"},
        {"unknown object key", R"({"objects": [{"name": "Raft", "positon": [0, 0, 0]}]})",
         "bad.json: /Raft: unknown key 'positon'; keys near it: position"},
        {"bad pose", R"({"objects": [{"name": "Raft", "rotation": [0, 90]}]})",
         "bad.json: /Raft.rotation: expected Euler angles [x, y, z] in degrees, found a list of 2"},
        {"object without a name", R"({"objects": [{"name": "Raft", "children": [{"tag": "Fish"}]}]})",
         "bad.json: /Raft children[0]: an object needs a \"name\""},
        {"name with a slash", R"({"objects": [{"name": "Ra/ft"}]})",
         "bad.json: objects[0]: \"name\" must be a non-empty string without '/' or ':', found \"Ra/ft\""},
        {"unknown top-level key", R"({"object": []})", "bad.json: unknown key 'object'; keys near it: objects"},
        {"objects not a list", R"({"objects": {}})", "bad.json: objects: expected a list of objects, found an object"},
        {"unknown asset type", R"({"assets": {"tuna": {"type": "RfFishAset"}}})",
         "bad.json: asset:tuna: unknown data asset type 'RfFishAset'; known types near it: RfFishAsset"},
        {"asset field", R"({"assets": {"tuna": {"type": "RfFishAsset", "price": "high"}}})",
         "bad.json: asset:tuna RfFishAsset.price: expected a whole number, found \"high\""},
        {"control: the same raft with good values loads",
         Raft(R"("item": "@asset:tuna", "target": "@/Raft/Player")",
              R"(, "assets": {"tuna": {"type": "RfFishAsset"}})"),
         ""},
        {"relative path inside a template", R"({"templates": {"Tuna": {"components": [{"type": "RfSpawner",
            "target": "@./Bdy"}], "children": [{"name": "Body"}]}}})",
         "bad.json: template:Tuna components[0] RfSpawner.target: reference \"@./Bdy\" names nothing: no object "
         "'Bdy' under the template root; objects near it: Body"},
        {"deep template path", R"({"templates": {"Tuna": {"components": [{"type": "RfSpawner",
            "target": "@./Body/Fin"}], "children": [{"name": "Body"}]}}})",
         "bad.json: template:Tuna components[0] RfSpawner.target: reference \"@./Body/Fin\" names nothing: no "
         "object 'Fin' under ./Body"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine per case keeps the object count below at 0 for a refused file, even after
        // the control case has loaded its raft.
        Engine fresh;  // each file into an empty scene
        const SceneLoadResult r = SceneFile::LoadText(c.text, fresh.scene(), "bad.json");
        if (c.line.empty()) {
            EXPECT_TRUE(r.ok()) << r.Report();
        } else {
            // ElementsAre with one entry fails on a missing or an extra message as well as on
            // different words.
            EXPECT_THAT(r.errors, ::testing::ElementsAre(c.line));
            // In many of these files Raft itself is good and only something inside it is wrong, so
            // this also catches a half-built raft.
            EXPECT_EQ(fresh.scene().objectCount(), 0u) << "a refused file leaves nothing in the scene";
        }
    }
}

TEST_F(SceneFileTest, EveryProblemIsListedAndNothingOfTheFileStays) {
    const SceneLoadResult r = LoadText(R"({
        "objects": [{"name": "Raft", "components": [
            {"type": "RfSpawner", "count": "x", "target": "@/Nope", "prefab": "@template:Tuna"},
            {"type": "Nothing"}]}],
        "templates": {"Tuna": {"components": [{"type": "RfSpawner", "speed": true}]}},
        "assets": {"tuna": {"type": "RfFishAsset", "prefab": "@template:Tuna"}}})");
    // The four are the count, the target, the unknown type Nothing and the template's speed. Both
    // references to Tuna are good: the template exists by name, and its own bad field must not be
    // reported again by those who point to it.
    EXPECT_EQ(r.errors.size(), 4u) << r.Report();
    EXPECT_THAT(r.Report(), ::testing::HasSubstr("template:Tuna components[0] RfSpawner.speed: expected a number"));
    EXPECT_TRUE(r.roots.empty());
    EXPECT_EQ(scene().objectCount(), 0u);
    EXPECT_TRUE(g_events.empty()) << "no handler of a refused file runs";
    // The scene may have no library at all after a refused load, so the pointer is tested before
    // its templates are read.
    EXPECT_TRUE(!scene().library || scene().library->templates().empty());
}

TEST_F(SceneFileTest, TextAndFileProblemsComeWithTheirPlace) {
    // The comma after "Raft" is the mistake, but the parser notices it at the closing brace, which
    // is character 19 of the second line, counted from 1.
    SceneLoadResult r = LoadText("{\"objects\": [\n  {\"name\": \"Raft\",}\n]}");
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_THAT(r.errors[0], ::testing::StartsWith("bad.json: line 2, column 19: "));

    // The brackets are balanced, so depth is the only thing wrong with this text.
    r = LoadText(std::string(200, '[') + std::string(200, ']'));
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_THAT(r.errors[0], ::testing::HasSubstr("nested deeper than the limit"));

    std::string zeros = "0";
    // The string starts with one zero, so 100000 more make 100001 entries, just one over the
    // limit.
    for (int i = 0; i < 100000; ++i) zeros += ",0";
    r = LoadText(Raft(R"("counts": [)" + zeros + "]"));
    EXPECT_THAT(r.errors, ::testing::ElementsAre(
                              kAt + ".counts: a list of 100001 entries is longer than the limit of 100000"));

    // The object lists have the same cap as field lists: 100,001 components are refused before any is made.
    std::string markers = R"({"type": "RfMarker"})";
    for (int i = 0; i < 100000; ++i) markers += R"(,{"type":"RfMarker"})";
    r = LoadText(R"({"objects": [{"name": "Raft", "components": [)" + markers + "]}]}");
    EXPECT_THAT(r.errors, ::testing::ElementsAre(
                              "bad.json: /Raft: \"components\" is a list of 100001 entries, longer than the limit of 100000"));
    EXPECT_EQ(scene().objectCount(), 0u);

    std::string broken = R"({"type": "RfMarker", "id": "x"})";
    // One broken marker plus 299 makes 300 problems. The report lists 200 and sums up the other
    // 100 in a last line, which gives 201 entries.
    for (int i = 0; i < 299; ++i) broken += R"(, {"type": "RfMarker", "id": "x"})";
    r = LoadText(R"({"objects": [{"name": "Raft", "components": [)" + broken + "]}]}");
    ASSERT_EQ(r.errors.size(), 201u);
    EXPECT_EQ(r.errors.back(), "bad.json: ... and 100 more problems");

    // This goes through Load, which reads from disk. The macro is a string literal that the
    // compiler joins to the file name, and only the end of the message is matched because the
    // folder differs between machines.
    r = SceneFile::Load(RAFT_TEST_SCENES "/no_such_scene.json", scene());
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_THAT(r.errors[0], ::testing::HasSubstr("no_such_scene.json: cannot be read"));
}

TEST_F(SceneFileTest, HandlersRunAfterEveryFieldByExecutionOrder) {
    // A points to B, which comes later in the text, and B points back to A, so references can only
    // be resolved once all the objects exist.
    const SceneLoadResult r = LoadText(R"({"objects": [
        {"name": "A", "components": [{"type": "RfSpawner", "target": "@/B"}]},
        {"name": "B", "components": [{"type": "RfEarly", "buddy": "@/A"}]},
        {"name": "C", "active": false, "components": [{"type": "RfSpawner"}]}]})");
    ASSERT_TRUE(r.ok()) << r.Report();
    ASSERT_EQ(r.roots.size(), 3u);
    // A comes first in the file, but RfEarly has order -500 and RfSpawner 10, so B wakes first. C
    // is inactive and its spawner must stay silent.
    EXPECT_EQ(g_events, (std::vector<std::string>{"B:RfEarly:Awake", "A:RfSpawner:Awake"}));
    // The flag was stored during Awake, so it proves that the reference was already set then and
    // not merely by the end of the load.
    EXPECT_TRUE(r.roots[0]->GetComponent<RfSpawner>()->sawTarget);
    EXPECT_EQ(r.roots[1]->GetComponent<RfEarly>()->buddy.get(), r.roots[0]);
    // Start does not run during the load but with the first frame. A's Start is the last event, so
    // the inactive C has added nothing after it.
    Frames(1);
    EXPECT_EQ(g_events.back(), "A:RfSpawner:Start");
}

// Every kind of field, a template with inner and outer references, and assets that name each other's
// templates: written back, it loads to the same scene and writes the same again.
TEST_F(SceneFileTest, WrittenSceneLoadsToTheSameScene) {
    // The checks up to the write compare the loaded scene with values known from this file, so a
    // wrong load is caught here and not mistaken for a fault in writing.
    const SceneLoadResult r = SceneFile::Load(RAFT_TEST_SCENES "/reflect_round_trip.json", scene());
    ASSERT_TRUE(r.ok()) << r.Report();

    SceneObject* raft = scene().Find("/Raft");
    // The pointer is dereferenced on the next line, so a missing raft has to end the test here.
    ASSERT_NE(raft, nullptr);
    const RfSpawner& s = *raft->GetComponent<RfSpawner>();
    EXPECT_EQ(s.count, 4);
    EXPECT_FLOAT_EQ(s.speed, 0.1f);
    EXPECT_EQ(s.depth, Depth::Abyss);
    EXPECT_EQ(s.tint, (Color{1, 0.5f, 0, 1}));
    EXPECT_FALSE(s.enabled());
    // This compares the size of the turn and not its axis, with a small margin because the angle
    // goes through degrees, a quaternion and back.
    EXPECT_NEAR(glm::angle(s.turn), glm::radians(90.0f), 1e-5);
    EXPECT_EQ(s.weights, (std::array<float, 3>{0.5f, 0.25f, 0.25f}));
    ASSERT_EQ(s.layers.size(), 2u);
    EXPECT_EQ(s.layers[1].maxFish, 7);
    EXPECT_EQ(s.layers[1].area.get(), scene().Find("/Sea"));
    EXPECT_EQ(s.target.get(), scene().Find("/Raft/Player"));
    EXPECT_EQ(s.catcher.get(), scene().Find("/Raft/Player")->GetComponent<RfCatcher>());
    ASSERT_TRUE(s.item);
    EXPECT_EQ(s.item->price, 12);
    EXPECT_EQ(s.item->prefab, s.prefab) << "one template, shared";
    // If the empty entry were dropped, the entries after it would move up and addresses such as
    // layers.0.fish.1 would mean something else. The at() call throws when the entry is gone.
    EXPECT_EQ(s.layers[0].fish.at(1), TemplateRef()) << "an empty entry stays empty";
    EXPECT_FLOAT_EQ(s.glow.Evaluate(0.5f).g, 0.5f);
    EXPECT_EQ(raft->transform.localPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(scene().Find("/Raft/Player")->tag, "Player");

    const json first = SceneFile::Write(scene());
    // A reference to an object within the template is written from the template's own root, while
    // the next one leaves the template and is written from the scene root.
    EXPECT_EQ(first["templates"]["Tuna"]["components"][0]["target"], "@./Body");
    EXPECT_EQ(first["templates"]["Tuna"]["components"][0]["layers"][0]["area"], "@/Sea");
    // A reference to a component is written with its type after the path, so the text says which
    // component of the player is meant.
    EXPECT_EQ(first["objects"][0]["components"][0]["catcher"], "@/Raft/Player:RfCatcher");
    // The value 0.1 here is a double, so this fails if the stored float is written with its extra
    // digits.
    EXPECT_EQ(first["objects"][0]["components"][0]["speed"], 0.1);

    // The second scene starts empty, so every reference in the written text has to be met by that
    // text alone.
    Engine other;
    const SceneLoadResult again = SceneFile::LoadText(first.dump(2), other.scene(), "written.json");
    ASSERT_TRUE(again.ok()) << again.Report() << "\n" << first.dump(2);
    // Comparing the two written forms also covers the fields that are not named above, and it
    // shows that writing is stable: a second trip changes nothing.
    EXPECT_EQ(SceneFile::Write(other.scene()), first);
}

}  // namespace
}  // namespace tide::reflect_test
