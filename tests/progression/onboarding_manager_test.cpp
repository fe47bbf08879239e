/*
 * Builds a small raft in a simulated game run, unlocks parts of it and checks which objects are
 * shown and whether the stage is marked for saving. Each test creates the disk, then the run, then
 * the raft, and runs one frame so the manager can apply its starting state before anything is
 * changed. From there the tests step time forward to watch the unlock sequence, or start a second
 * run on the same disk to see the stage come back.
 */
#include <gtest/gtest.h>

#include "platform/reflect/Fields.h"
#include "progression/OnboardingManager.h"
#include "save/save_fixture.h"

namespace raft::test {
namespace {

// The pointers belong to the run's scene, so a Raft must not be used after its GameRun is gone.
struct Raft {
    OnboardingManager* manager = nullptr;
    SaveManager::SavedEntityImplementation* entity = nullptr;
    tide::SceneObject* Get(GameRun& run, const char* name) { return run.engine.scene().Find(name); }
};

// The raft as a designer lays it out: stage 0 shown, the rest waiting, markers up, cameras off.
Raft BuildRaft(GameRun& run) {
    tide::Scene& s = run.engine.scene();
    tide::Scene::Batch batch(s);
    s.CreateObject("Save").AddComponent<SaveManager::SaveImplementation>();
    tide::SceneObject& root = s.CreateObject("Raft");
    Raft r;
    r.entity = &root.AddComponent<SaveManager::SavedEntityImplementation>();
    r.entity->id = "onboarding";
    auto make = [&](const char* name, bool active) {
        tide::SceneObject& o = s.CreateObject(name, &root);
        o.SetActive(active);
        return tide::Ref<tide::SceneObject>(o);
    };
    auto& m = root.AddComponent<OnboardingManager>();
    m.raftLvl0 = make("raftLvl0", true);
    m.raftLvl1 = make("raftLvl1", false);
    m.raftLvl2 = make("raftLvl2", false);
    m.raftLvl3 = make("raftLvl3", false);
    m.cmShop = make("cmShop", false);
    m.cmUpgrades = make("cmUpgrades", false);
    m.cmAquarium = make("cmAquarium", false);
    m.portalSub = make("portalSub", true);
    m.portalShop = make("portalShop", true);
    m.PortalUpgrade = make("PortalUpgrade", true);
    m.PortalAquarium = make("PortalAquarium", true);
    m.UIArrow = make("UIArrow", true);
    make("raftCamera", true);
    // The path names the object made on the line above, a child of Raft, so that object is created
    // first.
    const tide::FieldResult set = tide::SetField(m, "raftCamera", "@/Raft/raftCamera");  // private, as in a scene
    EXPECT_TRUE(set.ok()) << set.error;
    r.manager = &m;
    return r;
}

// Reads the object's own flag, whatever its parents' state. A name that Get can't find must not
// reach this, as the pointer is used unchecked.
bool Shown(tide::SceneObject* o) { return o->activeSelf(); }

TEST(OnboardingManagerTest, ANewGameShowsOnlyTheFirstPartAndHidesTheMarkers) {
    tide::SimFileSystem disk;
    GameRun run(disk);
    Raft r = BuildRaft(run);
    run.driver.RunFrames(1);
    EXPECT_EQ(r.manager->lvlOfUnlock, 0);
    EXPECT_TRUE(Shown(r.Get(run, "raftLvl0")));
    for (const char* hidden : {"raftLvl1", "raftLvl2", "raftLvl3", "portalSub", "portalShop", "PortalUpgrade",
                               "PortalAquarium", "UIArrow"})
        EXPECT_FALSE(Shown(r.Get(run, hidden))) << hidden;
}

TEST(OnboardingManagerTest, FirstUnlockMarksTheSaveAndRunsItsTwoSecondSequence) {
    tide::SimFileSystem disk;
    GameRun run(disk);
    Raft r = BuildRaft(run);
    run.driver.RunFrames(1);
    r.manager->UnlockNextPartOfRaft();
    EXPECT_EQ(r.manager->lvlOfUnlock, 1) << "the stage rises at once";
    EXPECT_TRUE(r.entity->isDirty) << "and is saved at once";
    EXPECT_TRUE(Shown(r.Get(run, "cmShop")));
    EXPECT_FALSE(Shown(r.Get(run, "raftCamera")));
    EXPECT_FALSE(Shown(r.Get(run, "raftLvl1")));
    // Just past one second the new part is on; the next step brings the total to 2.02 seconds,
    // just past the end, when the raft camera is back and the shop camera off.
    run.driver.RunSeconds(1.02f);
    EXPECT_TRUE(Shown(r.Get(run, "raftLvl1")));
    run.driver.RunSeconds(1.0f);
    EXPECT_TRUE(Shown(r.Get(run, "raftCamera")));
    EXPECT_FALSE(Shown(r.Get(run, "cmShop")));
    EXPECT_TRUE(r.entity->isDirty);
}

TEST(OnboardingManagerTest, StageThreeAndBeyondShowEverythingWithoutASequence) {
    tide::SimFileSystem disk;
    GameRun run(disk);
    Raft r = BuildRaft(run);
    run.driver.RunFrames(1);
    // Set directly to skip the earlier unlocks, so the single call below goes from 3 to 4.
    r.manager->lvlOfUnlock = 3;
    // The first frame hid this marker, so it is put back on to show that the unlock itself hides
    // it.
    r.Get(run, "PortalAquarium")->SetActive(true);
    r.manager->UnlockNextPartOfRaft();
    EXPECT_EQ(r.manager->lvlOfUnlock, 4);
    EXPECT_TRUE(r.entity->isDirty) << "no sequence, but the new stage is saved";
    for (const char* part : {"raftLvl0", "raftLvl1", "raftLvl2", "raftLvl3"}) EXPECT_TRUE(Shown(r.Get(run, part)));
    EXPECT_FALSE(Shown(r.Get(run, "PortalAquarium")));
    run.driver.RunSeconds(2.5f);
    EXPECT_TRUE(Shown(r.Get(run, "raftCamera")));

    r.Get(run, "portalShop")->SetActive(true);
    r.manager->UnlockNextPartOfRaft();  // stage 4: shows all, hides nothing
    EXPECT_TRUE(Shown(r.Get(run, "portalShop")));
}

TEST(OnboardingManagerTest, ARestartAfterStageTwoRestoresTheStageAndTheParts) {
    tide::SimFileSystem disk;
    {
        // This run ends with the inner scope, so only the disk carries anything over to the next
        // one.
        GameRun run(disk);
        Raft r = BuildRaft(run);
        run.driver.RunFrames(1);
        r.manager->lvlOfUnlock = 2;
        r.Get(run, "PortalAquarium")->SetActive(true);
        r.manager->UnlockNextPartOfRaft();
        run.driver.RunSeconds(2.1f);
        // Must come before the run ends, so that the raised stage is on the disk for the second
        // run to load.
        run.SettleSaves();
    }
    GameRun again(disk);
    Raft r = BuildRaft(again);
    // BuildRaft shows raftLvl0 alone, so the other three parts can only be on because the loaded
    // stage was applied.
    again.driver.RunFrames(1);
    EXPECT_EQ(r.manager->lvlOfUnlock, 3);
    for (const char* part : {"raftLvl0", "raftLvl1", "raftLvl2", "raftLvl3"}) EXPECT_TRUE(Shown(r.Get(again, part)));
    EXPECT_TRUE(Shown(r.Get(again, "PortalAquarium")));
    EXPECT_FALSE(Shown(r.Get(again, "UIArrow")));
}

}  // namespace
}  // namespace raft::test
