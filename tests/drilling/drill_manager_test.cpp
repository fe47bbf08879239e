/*
 * Plays drilling in a small headless scene at 50 steps per second and checks how DrillManager
 * reacts when the drill volume touches an area, a box, a cell or a fish area. A test builds a
 * DrillScene, calls Start() or Drilling() to set what has been bought, moves the volume with
 * Put(), and lets time pass with Seconds(). Entering the area decides whether drilling is on; then
 * a box opens at once, while a cell needs about a second of contact. Area numbers and fish layers
 * serve as list indices, so numbers past the end are tested too.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drilling/DrillManager.h"
#include "drilling/DrillingLogic.h"
#include "drilling/RockSave.h"
#include "fish/FishManager.h"
#include "fish/progress_fixture.h"
#include "fx/ScaleAndDestroy.h"
#include "inventory/ItemNumber.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/Random.h"
#include "platform/scene/Template.h"
#include "save/save_fixture.h"

namespace raft::test {
namespace {

const glm::vec3 kOnFirstCell{1.8f, 0, 0};
// At x = 2.4 it spans 2.2 to 2.6, which reaches into both cells.
const glm::vec3 kOnBothCells{2.4f, 0, 0};
// The area covers x from -10 to 10 and y from -2 to 2, so this point is inside it but away from
// the box, the cells and the fish area.
const glm::vec3 kInAreaOnly{-1, 0, 0};
const glm::vec3 kOnBox{-4, 0.5f, 0};
// Twenty units up is far above the area. The volume also starts there, so the first Put() into the
// area counts as an entry.
const glm::vec3 kOutside{0, 20, 0};

// A drill volume that the test puts against things; a drilling area numbered 2 around a rock with one box and
// two cells side by side, and a fish area numbered 3 inside it. One physics step per frame.
struct DrillScene {
    GameRun& run;
    tide::HeadlessDriver steps{run.engine, 50};
    MainManager* main = nullptr;
    FishManager* fish = nullptr;
    DrillManager* drill = nullptr;
    tide::SceneObject *volume = nullptr, *area = nullptr, *box = nullptr, *fishArea = nullptr, *vfx = nullptr;
    std::vector<tide::Ref<tide::SceneObject>> cells;  // a broken cell goes: held by Ref
    std::vector<tide::SceneObject*> tools;
    std::shared_ptr<tide::Template> parts;
    std::shared_ptr<tide::AnimatorController> toolMachine = std::make_shared<tide::AnimatorController>();

    explicit DrillScene(GameRun& r, int areaNumber = 2) : run(r) {
        tide::Scene& s = run.engine.scene();
        tide::Scene::Batch batch(s);
        s.CreateObject("Save").AddComponent<SaveManager::SaveImplementation>();
        main = &MakeMainManager(s);
        main->unlockedDrills.assign(3, false);
        MakeOnboardingManager(s, 1);
        fish = &s.CreateObject("Spawner").AddComponent<FishManager>();
        fish->fishLayers.resize(4);
        fish->commonfishSpawnRate = fish->specialfishSpawnRate = {1, 1, 1, 1};
        fish->commonfishSpawnMax = fish->commonfishCurrently = fish->specialfishCurrently = {0, 0, 0, 0};

        volume = &Box("Drill", {0, 20, 0}, 0);
        volume->AddComponent<tide::SphereCollider>().radius = 0.2f;
        volume->GetComponent<tide::SphereCollider>()->isTrigger = true;
        volume->AddComponent<DrillingLogic>();

        area = &Box("drillingArea", {0, 0, 0}, 0);
        Trigger(*area, {20, 4, 4});
        area->AddComponent<ItemNumber>().itemNumber = areaNumber;
        tide::SceneObject& rock = s.CreateObject("Rock");
        rock.AddComponent<SaveManager::SavedEntityImplementation>().id = "rock";
        rock.AddComponent<RockSave>();
        // This first child puts the box at child index 1, which is the number the restart test
        // expects in the saved "[1]".
        s.CreateObject("Kept", &rock);
        box = &Box("drilling", {-4, 0.5f, 0}, 1, &rock);
        cells = {Box("cell", {2, 0, 0}, 1), Box("cell", {2.8f, 0, 0}, 1)};
        fishArea = &Box("fishArea", {-8, 0, 0}, 0);
        Trigger(*fishArea, {4, 4, 4});
        fishArea->AddComponent<ItemNumber>().itemNumber = 3;

        parts = tide::Template::Create(s, "BrokenBox");
        parts->root().scene().CreateObject("cell", &parts->root());

        toolMachine->parameters = {{"Show", tide::ParameterType::Bool}, {"Hide", tide::ParameterType::Bool}};
        tide::SceneObject& holder = s.CreateObject("Tools");
        for (int i = 0; i < 3; ++i) {
            tide::SceneObject& tool = s.CreateObject("Tool" + std::to_string(i), &holder);
            tool.AddComponent<tide::Animator>().controller = toolMachine;
            tool.SetActive(false);
            tools.push_back(&tool);
        }
        vfx = &s.CreateObject("RocksVfx");
        auto& system = s.CreateObject("Chunks", vfx).AddComponent<tide::ParticleSystem>();
        vfx->SetActive(false);

        drill = &s.CreateObject("Drill manager").AddComponent<DrillManager>();
        drill->drillingBoxParts = {parts, parts, parts};
        for (tide::SceneObject* t : tools) drill->drillObject.emplace_back(t);
        drill->rocksVfx = vfx;
        drill->rocksVfxSystem = {tide::Ref(&system)};
        // One flat colour per layer, so the colour read back tells which layer was used: layer 1
        // gives 0.2.
        for (float shade : {0.1f, 0.2f, 0.3f, 0.4f}) {
            tide::Gradient g;
            g.colorKeys = {{tide::Color{shade, shade, shade, 1}, 0}};
            drill->colors.push_back(g);
        }
        // Stocking stays idle: every layer is full at zero.
    }

    tide::SceneObject& Box(const std::string& name, glm::vec3 at, float size, tide::SceneObject* parent = nullptr) {
        tide::SceneObject& o = run.engine.scene().CreateObject(name, parent);
        o.transform.SetPosition(at);
        if (size > 0) o.AddComponent<tide::BoxCollider>().size = glm::vec3(size);
        return o;
    }
    static void Trigger(tide::SceneObject& o, glm::vec3 size) {
        auto& c = o.AddComponent<tide::BoxCollider>();
        c.size = size;
        c.isTrigger = true;
    }

    // Past the first frame, with the drill bought up to `level` and area 2's flag as given.
    void Start(int level, bool unlocked) {
        // The frame comes first so that nothing done during start-up can overwrite the values set
        // below.
        steps.RunFrames(1);
        main->drillUpLevel = level;
        main->unlockedDrills[2] = unlocked;
    }
    // Bought, and in the area.
    void Drilling() {
        Start(1, true);
        Put(kInAreaOnly);
    }
    void Put(glm::vec3 at) {
        volume->transform.SetPosition(at);
        steps.RunFrames(1);
    }
    // Adding a half rounds to the nearest frame, where a plain cast would drop one if the float
    // product came out just under a whole number: 0.3 s is 15 frames.
    void Seconds(float s) { steps.RunFrames(static_cast<int>(s * 50 + 0.5f)); }
    // A broken cell shrinks before it is destroyed, so it counts as broken from the moment it
    // carries ScaleAndDestroy, and still does when its Ref has gone empty.
    static bool Broken(const tide::Ref<tide::SceneObject>& cell) {
        return !cell || cell->GetComponent<ScaleAndDestroy>();
    }
    bool Shown(int tool) const { return tools[static_cast<std::size_t>(tool)]->activeSelf(); }
    bool Bool(int tool, const char* name) const {
        return tools[static_cast<std::size_t>(tool)]->GetComponent<tide::Animator>()->GetBool(name);
    }
};

TEST(DrillManagerTest, WithoutABoughtDrillRocksDoNothingAndNoToolShows) {
    struct Case {
        int level;
        bool unlocked;
    };
    // Both conditions are needed: level 1 without the flag and the flag without a level each leave
    // drilling off. The area number is still recorded.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{0, true}}) {
        tide::SimFileSystem disk;
        GameRun run(disk);
        DrillScene d(run);
        d.Start(c.level, c.unlocked);
        d.Put(kOnBox);
        d.Put(kOnFirstCell);
        d.Seconds(3);
        EXPECT_FALSE(d.drill->drillingEnabled) << c.level << c.unlocked;
        EXPECT_EQ(d.drill->currentDrillingArea, 2);
        EXPECT_TRUE(d.box->activeSelf());
        EXPECT_FALSE(DrillScene::Broken(d.cells[0]));
        EXPECT_FALSE(d.Shown(2));
        EXPECT_FALSE(d.drill->breaking);
    }
}

TEST(DrillManagerTest, ACellBreaksAfterTheFullTimeOfContactAndNotAfterHalf) {
    tide::SimFileSystem disk;
    GameRun run(disk);
    DrillScene d(run);
    d.Drilling();
    ASSERT_TRUE(d.drill->drillingEnabled);
    EXPECT_FALSE(d.Shown(2)) << "the tool waits for a cell";

    d.Put(kOnFirstCell);
    EXPECT_TRUE(d.Shown(2));
    EXPECT_TRUE(d.Bool(2, "Show"));
    EXPECT_FALSE(d.Bool(2, "Hide"));
    d.Seconds(0.5f);
    d.Put(kInAreaOnly);  // off the cell after half the time
    d.Seconds(0.3f);
    d.Put(kOnFirstCell);  // back on while the first wait still runs: no new break
    // Since the first touch this makes 1 + 25 + 1 + 15 + 1 + 5 = 48 frames, or 0.96 s, just inside
    // the first wait.
    d.Seconds(0.1f);
    EXPECT_TRUE(d.drill->breaking);
    d.Seconds(0.2f);  // the first wait has ended without a break; the contact starts the next one
    EXPECT_FALSE(DrillScene::Broken(d.cells[0]));
    EXPECT_TRUE(d.drill->breaking);
    // Now 96 frames in, or 1.92 s: the second wait started at about 1 s and has yet to finish. Ten
    // more frames take it to 2.12 s.
    d.Seconds(0.75f);
    EXPECT_FALSE(DrillScene::Broken(d.cells[0])) << "the next break needs the full time again";
    d.Seconds(0.2f);
    EXPECT_TRUE(DrillScene::Broken(d.cells[0]));
    EXPECT_TRUE(d.vfx->activeSelf());
    d.Seconds(0.6f);
    EXPECT_FALSE(d.cells[0]) << "the cell shrinks away and is gone";
}

TEST(DrillManagerTest, TwoCellsAtOnceBreakOneAfterTheOther) {
    tide::SimFileSystem disk;
    GameRun run(disk);
    DrillScene d(run);
    d.Drilling();
    d.Put(kOnBothCells);
    // One break runs at a time, so 1.1 s is enough for a single cell. The test accepts either cell
    // as the first.
    d.Seconds(1.1f);
    const bool first = DrillScene::Broken(d.cells[0]);
    EXPECT_NE(first, DrillScene::Broken(d.cells[1])) << "exactly one breaks first";
    d.Seconds(1.1f);
    EXPECT_TRUE(DrillScene::Broken(d.cells[0]));
    EXPECT_TRUE(DrillScene::Broken(d.cells[1]));
}

TEST(DrillManagerTest, ACellBreakingAwayIsNotDrilledAgain) {
    tide::SimFileSystem disk;
    GameRun run(disk);
    DrillScene d(run);
    // With 0.2 s per break the drill could start on the same cell again while it is still
    // shrinking; one burst in total shows that it does not.
    d.drill->currentDrillSpeed = 0.2f;  // shorter than the shrink
    int bursts = 0;
    const tide::Connection heard = DrillManager::CellBroken.Add([&](glm::vec3) { ++bursts; });
    d.Drilling();
    d.Put(kOnFirstCell);
    d.Seconds(1);
    // The handler refers to the local `bursts` and the event is static, so it is removed before
    // the test returns.
    DrillManager::CellBroken.Remove(heard);
    EXPECT_EQ(bursts, 1);
    EXPECT_FALSE(d.cells[0]);
}

TEST(DrillManagerTest, LeavingTheAreaCancelsTheBreakAndPutsTheToolAwayTwoAndAHalfSecondsLater) {
    tide::SimFileSystem disk;
    GameRun run(disk);
    DrillScene d(run);
    d.Drilling();
    d.Put(kOnFirstCell);
    d.Seconds(0.5f);
    d.Put(kOutside);
    EXPECT_FALSE(d.drill->drillingEnabled);
    EXPECT_FALSE(d.drill->breaking);
    // The contact would be 1.5 s old by now, long enough to break the cell if leaving had not
    // cancelled the wait.
    d.Seconds(1.0f);
    EXPECT_FALSE(DrillScene::Broken(d.cells[0]));
    d.Seconds(1.05f);  // 2.05 s after leaving: sliding in
    EXPECT_TRUE(d.Shown(2));
    EXPECT_TRUE(d.Bool(2, "Hide"));
    EXPECT_FALSE(d.Bool(2, "Show"));
    // Takes the time since leaving to about 2.45 s, with the tool still shown; the next 0.1 s
    // crosses 2.5 s and hides it.
    d.Seconds(0.4f);
    EXPECT_TRUE(d.Shown(2));
    d.Seconds(0.1f);
    EXPECT_FALSE(d.Shown(2));
    EXPECT_FALSE(d.drill->drillToolEnabled);
}

TEST(DrillManagerTest, AnOpenedBoxIsReplacedAtItsXYAndStaysOpenAfterARestart) {
    tide::SimFileSystem disk;
    {
        GameRun run(disk);
        DrillScene d(run);
        d.Drilling();
        d.Put(kOnBox);
        EXPECT_FALSE(d.box->activeSelf());
        // X and Y come from the box, while Z is replaced by a fixed -12.34.
        EXPECT_EQ(d.drill->drillingBoxPosition, glm::vec3(-4, 0.5f, -12.34f));
        int copies = 0;
        for (tide::Transform* t : run.engine.scene().roots())
            if (tide::SceneObject* o = &t->sceneObject(); o->name == "BrokenBox") {
                ++copies;
                EXPECT_EQ(o->transform.position(), glm::vec3(-4, 0.5f, -12.34f));
                EXPECT_EQ(o->transform.rotation(), glm::quat(1, 0, 0, 0));
            }
        EXPECT_EQ(copies, 1);
        d.Seconds(1);
        EXPECT_EQ(d.drill->drillingBoxPosition, glm::vec3(-4, 0.5f, -12.34f)) << "a hidden box is touched no more";
        run.SettleSaves();
        EXPECT_NE(run.Stored().find(R"("rock":"[1]")"), std::string::npos) << run.Stored();
    }
    GameRun again(disk);
    DrillScene d(again);
    // No drill is bought in this run, so the hidden box must come from the save. Child 0 staying
    // visible shows that the index was applied to the right child.
    d.Start(0, false);
    EXPECT_FALSE(d.box->activeSelf());
    EXPECT_TRUE(d.box->transform.parent()->GetChild(0).sceneObject().activeSelf());
}

TEST(DrillManagerTest, AFishAreaSetsTheLayerAndTheLevelWhetherOrNotDrillingIsOn) {
    for (bool on : {false, true}) {
        tide::SimFileSystem disk;
        GameRun run(disk);
        DrillScene d(run);
        d.Start(on ? 1 : 0, on);
        if (on) d.Put(kInAreaOnly);
        // The fish area (x from -10 to -6) lies inside the drilling area, so drilling keeps its
        // state while the layer and level change.
        d.Put({-8, 0, 0});
        EXPECT_EQ(d.fish->currentLayer, 3) << on;
        EXPECT_EQ(d.main->currentLevel, 3) << on;
        EXPECT_EQ(d.drill->drillingEnabled, on);
    }
}

TEST(DrillManagerTest, TheBurstTakesTheCurrentLayersGradientAndLastsThreeQuartersToOneAndAQuarterSeconds) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        tide::SimFileSystem disk;
        GameRun run(disk);
        tide::Random::Default().Seed(seed);
        DrillScene d(run);
        d.Drilling();
        d.fish->currentLayer = 1;
        d.Put(kOnFirstCell);
        int shownFrames = 0;
        // 200 frames are 4 s, enough for the break of about 1 s and a burst of at most 1.25 s.
        for (int i = 0; i < 200; ++i) {
            d.steps.RunFrames(1);
            if (d.vfx->activeSelf()) ++shownFrames;
        }
        const float shown = static_cast<float>(shownFrames) / 50;
        // The bounds allow half a frame (0.01 s) on either side of 0.75 and 1.25.
        EXPECT_GE(shown, 0.74f) << seed;
        EXPECT_LE(shown, 1.26f) << seed;
        const tide::ColorOverLifetime& col = d.drill->rocksVfxSystem[0]->colorOverLifetime;
        EXPECT_TRUE(col.enabled);
        EXPECT_EQ(col.color.Evaluate(0.5f), (tide::Color{0.2f, 0.2f, 0.2f, 1}));
        // The burst sits at the cell's centre, x = 2, not at the drill's 1.8.
        EXPECT_EQ(d.vfx->transform.position(), glm::vec3(2, 0, 0)) << "at the cell";
    }
}

TEST(DrillManagerTest, NumbersOutsideTheListsLogOneErrorAndDoNothingThere) {
    {
        // Area 7: no drill flag, tool or box template.
        tide::SimFileSystem disk;
        GameRun run(disk);
        tide::LogCapture log;
        DrillScene d(run, 7);
        // Drilling() sets flag 2, but the area is numbered 7, past the three flags, so drilling
        // stays off and touching the cell adds no second error.
        d.Drilling();
        d.Put(kOnFirstCell);
        d.Seconds(1.5f);
        EXPECT_FALSE(d.drill->drillingEnabled);
        EXPECT_FALSE(DrillScene::Broken(d.cells[0]));
        const auto errors = log.Lines(tide::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("/drillingArea: number 7 is outside MainManager.unlockedDrills"), std::string::npos)
            << errors[0];
    }
    {
        // The flag list is longer than the tool and template lists: drilling is on, but area 2 has neither.
        tide::SimFileSystem disk;
        GameRun run(disk);
        tide::LogCapture log;
        DrillScene d(run);
        d.drill->drillObject.resize(2);
        d.drill->drillingBoxParts.resize(2);
        d.Drilling();
        d.Put(kOnBox);
        d.Put(kOnFirstCell);
        d.Seconds(1.5f);
        EXPECT_TRUE(d.box->activeSelf());
        EXPECT_FALSE(DrillScene::Broken(d.cells[0]));
        EXPECT_FALSE(d.drill->breaking);
        const auto errors = log.Lines(tide::LogLevel::Error);
        // One error for the box and one for the cell, in the order they were touched; 1.5 s of
        // contact with the cell does not repeat its error.
        ASSERT_EQ(errors.size(), 2u);
        EXPECT_NE(errors[0].find("/drilling: number 2 is outside drillingBoxParts (2 entries)"), std::string::npos)
            << errors[0];
        EXPECT_NE(errors[1].find("/cell: number 2 is outside drillObject (2 entries)"), std::string::npos) << errors[1];
    }
    {
        // A depth layer without a colour: the cell still breaks, the burst keeps its colours.
        tide::SimFileSystem disk;
        GameRun run(disk);
        tide::LogCapture log;
        DrillScene d(run);
        d.drill->colors.resize(2);
        d.Drilling();
        d.fish->currentLayer = 3;
        d.Put(kOnFirstCell);
        d.Seconds(1.1f);
        EXPECT_TRUE(DrillScene::Broken(d.cells[0]));
        EXPECT_TRUE(d.vfx->activeSelf());
        EXPECT_FALSE(d.drill->rocksVfxSystem[0]->colorOverLifetime.enabled);
        const auto errors = log.Lines(tide::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("number 3 is outside colors (2 entries)"), std::string::npos) << errors[0];
    }
}

}  // namespace
}  // namespace raft::test
