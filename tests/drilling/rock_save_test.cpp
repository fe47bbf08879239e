/*
 * Checks that state kept by scene components survives a restart. The restart tests build a scene
 * in one GameRun, change it, let the saves settle, then build the same ids in a second GameRun on
 * the same disk and read the result after one frame. RockSave stores the child indices of its
 * hidden boxes as text, so damaged text is tried as well.
 */
#include <gtest/gtest.h>

#include "drilling/RockSave.h"
#include "save/SavedObjectController.h"
#include "save/save_fixture.h"

namespace raft::test {
namespace {

// A rock with four boxes under its own saved entity.
RockSave& BuildRock(GameRun& run, bool keepLastHidden) {
    tide::Scene& s = run.engine.scene();
    tide::Scene::Batch batch(s);
    s.CreateObject("Save").AddComponent<SaveManager::SaveImplementation>();
    tide::SceneObject& rock = s.CreateObject("Rock");
    rock.AddComponent<SaveManager::SavedEntityImplementation>().id = "rock-1";
    for (int i = 0; i < 4; ++i) s.CreateObject("Box" + std::to_string(i), &rock);
    // Hidden before RockSave is added, so this box has to be picked up from its state, not from
    // being opened during play.
    if (keepLastHidden) rock.transform.GetChild(3).sceneObject().SetActive(false);
    return rock.AddComponent<RockSave>();
}

std::vector<bool> Boxes(RockSave& r) {
    std::vector<bool> shown;
    for (const tide::Transform* t : r.transform().children()) shown.push_back(t->sceneObject().activeSelf());
    return shown;
}

TEST(RockSaveTest, OpenedBoxesStayOpenAfterARestart) {
    tide::SimFileSystem disk;
    {
        GameRun run(disk);
        RockSave& rock = BuildRock(run, true);
        run.driver.RunFrames(1);
        rock.transform().GetChild(0).sceneObject().SetActive(false);
        rock.Save();
        run.SettleSaves();
        // Box 0 was hidden during the run and box 3 before it, and both are listed. The second run
        // builds all four shown, so what is hidden there comes from the save.
        EXPECT_NE(run.Stored().find(R"("rock":"[0,3]")"), std::string::npos) << run.Stored();
    }
    GameRun again(disk);
    RockSave& rock = BuildRock(again, false);
    again.driver.RunFrames(1);
    EXPECT_EQ(Boxes(rock), (std::vector<bool>{false, true, true, false}));
}

TEST(RockSaveTest, ANewRockSavesAnEmptyListAndBadSavedTextHidesNothing) {
    tide::SimFileSystem disk;
    {
        GameRun run(disk);
        RockSave& rock = BuildRock(run, false);
        run.driver.RunFrames(1);
        rock.Save();
        run.SettleSaves();
        EXPECT_NE(run.Stored().find(R"("rock":"[]")"), std::string::npos) << run.Stored();
    }
    // Four boxes make 0 to 3 the valid indices. In the first row 1 is applied, while 9, -1, "x"
    // and 2.5 are skipped without losing the good entry; the other two texts are not lists at all.
    const std::pair<const char*, std::vector<bool>> cases[] = {
        {R"([1, 9, -1, "x", 2.5])", {true, false, true, true}},
        {"not a list", {true, true, true, true}},
        {R"({"a":1})", {true, true, true, true}},
    };
    for (const auto& [text, expected] : cases) {
        tide::SimFileSystem d;
        GameRun run(d);
        const nlohmann::ordered_json doc = {{"entities", {{"rock-1", {{"data", {{"rock", text}}}}}}}};
        run.settings->SetString("save_data", doc.dump());
        tide::LogCapture log;
        RockSave& rock = BuildRock(run, false);
        run.driver.RunFrames(1);
        EXPECT_EQ(Boxes(rock), expected) << text;
        EXPECT_GE(log.Count(tide::LogLevel::Warning), 1) << text;
        EXPECT_EQ(log.Count(tide::LogLevel::Error), 0) << text;
    }
}

TEST(SavedObjectControllerTest, KeepsItsValueThroughARestart) {
    tide::SimFileSystem disk;
    auto build = [](GameRun& run) -> SavedObjectController& {
        tide::Scene& s = run.engine.scene();
        tide::Scene::Batch batch(s);
        s.CreateObject("Save").AddComponent<SaveManager::SaveImplementation>();
        tide::SceneObject& o = s.CreateObject("Thing");
        o.AddComponent<SaveManager::SavedEntityImplementation>().id = "thing";
        return o.AddComponent<SavedObjectController>();
    };
    {
        GameRun run(disk);
        auto& c = build(run);
        run.driver.RunFrames(1);
        // No separate save call follows: setting the value is enough for it to be stored once the
        // saves settle.
        c.SetValue(7);
        run.SettleSaves();
    }
    GameRun again(disk);
    auto& c = build(again);
    again.driver.RunFrames(1);
    EXPECT_EQ(c.value, 7);
}

}  // namespace
}  // namespace raft::test
