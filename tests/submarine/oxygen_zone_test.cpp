/*
 * Checks how TriggerStayForOxygen reacts to what overlaps the submarine's trigger sphere: a box
 * named algae raises hasStarted on the zone, and one named underwaterArea sets isUnderwater on the
 * MainManager. The fixture builds one manager and one sphere; the tests put named boxes inside it,
 * step the physics and read the two flags. A new algae box needs two steps, one for the entry and
 * one for the stay report that starts the refill. Deactivating an object clears its flag at once,
 * with no step between.
 */
#include <gtest/gtest.h>

#include <string>

#include "economy/MainManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/Label.h"
#include "submarine/TriggerStayForOxygen.h"
#include "support/EngineFixture.h"

namespace raft::test {
namespace {

// The submarine's oxygen volume at the origin, and a MainManager to hold isUnderwater.
class OxygenZoneTest : public tide::test::EngineTest {
protected:
    // At 50 frames a second a step lasts 0.02 s, so 50 steps make one second.
    tide::HeadlessDriver steps{engine, 50};  // one physics step per frame

    void SetUp() override {
        tide::Scene::Batch batch(scene());
        tide::SceneObject& hud = Make("Hud");
        auto label = [&](const char* name) {
            return tide::Ref<tide::Label>(Make(name, &hud).AddComponent<tide::Label>());
        };
        tide::SceneObject& managers = Make("Managers");
        manager = &managers.AddComponent<MainManager>();
        manager->moneyText = label("Money");
        manager->fishText = label("Fish");
        manager->fishCapUpTxt = label("FishCap");
        manager->drillUpTxt = label("Drill");
        manager->speedUpTxt = label("Speed");
        manager->MaxUI = tide::Ref<tide::SceneObject>(Make("Max", &hud));
        manager->unlockedDrills.assign(1, false);
        // One entry each for the fish, drill and speed upgrades.
        manager->allUpgrades.resize(3);

        submarine = &Make("Submarine");
        auto& volume = submarine->AddComponent<tide::SphereCollider>();
        volume.radius = 1;
        volume.isTrigger = true;
        zone = &submarine->AddComponent<TriggerStayForOxygen>();
    }
    // The box stays at the origin and fits inside the sphere of radius 1, so it overlaps from the
    // next step. The zone tells boxes apart by this name.
    tide::SceneObject& Put(const std::string& name) {
        tide::SceneObject& o = Make(name);
        o.AddComponent<tide::BoxCollider>().size = {0.5f, 0.5f, 0.5f};
        return o;
    }
    void Steps(int n) { steps.RunFrames(n); }

    MainManager* manager = nullptr;
    tide::SceneObject* submarine = nullptr;
    TriggerStayForOxygen* zone = nullptr;
};

TEST_F(OxygenZoneTest, OneStayStartsOneRefillThatHoldsUntilTheAlgaeLeaves) {
    tide::SceneObject& algae = Put("algae");
    Steps(1);  // the entry
    EXPECT_FALSE(zone->hasStarted) << "starts on a stay report, not on the entry";
    Steps(1);
    EXPECT_TRUE(zone->hasStarted);
    Steps(100);  // the one-second timer is long over
    EXPECT_TRUE(zone->hasStarted) << "set until the algae leaves";
    algae.SetActive(false);
    EXPECT_FALSE(zone->hasStarted);
    algae.SetActive(true);
    Steps(2);
    EXPECT_TRUE(zone->hasStarted) << "a new stay starts a new timer";
}

TEST_F(OxygenZoneTest, LeavingEarlyStopsTheTimer) {
    tide::SceneObject& algae = Put("algae");
    Steps(2);
    Steps(25);  // 0.5 s into the refill
    // Moving out of the sphere is noticed by the physics, so unlike SetActive(false) it takes a
    // step to show.
    algae.transform.SetPosition({5, 0, 0});
    Steps(1);
    EXPECT_FALSE(zone->hasStarted);
    // 76 steps, or 1.52 s, have now passed since the refill began, so a one-second timer left
    // running would have ended.
    Steps(50);
    EXPECT_FALSE(zone->hasStarted);
}

TEST_F(OxygenZoneTest, TwoAlgaeTheFirstToLeaveClearsTheFlagAndTheOtherRestartsIt) {
    tide::SceneObject& first = Put("algae");
    Put("algae");
    Steps(2);
    EXPECT_TRUE(zone->hasStarted);
    // The flag is shared and not counted per algae, so one exit clears it while the other box is
    // still inside.
    first.SetActive(false);
    EXPECT_FALSE(zone->hasStarted);
    Steps(1);
    EXPECT_TRUE(zone->hasStarted) << "the one still inside starts a new timer at the next step";
}

TEST_F(OxygenZoneTest, IsUnderwaterFollowsTheAreaByExactName) {
    tide::SceneObject& area = Put("underwaterArea");
    Put("UnderwaterArea");
    Put("Algae");
    Steps(2);
    EXPECT_TRUE(manager->isUnderwater);
    EXPECT_FALSE(zone->hasStarted) << "names are case-sensitive";
    // The two boxes with other capitals still overlap here, so the flag can only have followed the
    // exact name.
    area.SetActive(false);
    EXPECT_FALSE(manager->isUnderwater);
    area.SetActive(true);
    Steps(2);
    EXPECT_TRUE(manager->isUnderwater);
}

TEST_F(OxygenZoneTest, PuttingTheSubmarineAwayCountsAsLeavingBoth) {
    Put("algae");
    Put("underwaterArea");
    Steps(2);
    ASSERT_TRUE(zone->hasStarted);
    ASSERT_TRUE(manager->isUnderwater);
    // The zone has to clear both flags itself when it is deactivated, or they would stay set while
    // the submarine is away.
    submarine->SetActive(false);  // the engine sends the volume no exits of its own
    EXPECT_FALSE(zone->hasStarted);
    EXPECT_FALSE(manager->isUnderwater);
    submarine->SetActive(true);
    Steps(2);
    EXPECT_TRUE(zone->hasStarted) << "the next dive can refill again";
    EXPECT_TRUE(manager->isUnderwater);
}

TEST_F(OxygenZoneTest, WithoutAManagerTheAreaIsReportedOnce) {
    tide::Destroy(*manager);
    Steps(1);
    Put("underwaterArea");
    // The area stays inside for many steps, yet the missing manager may be logged only once.
    Steps(10);
    EXPECT_EQ(log.Count(tide::LogLevel::Error, "no MainManager in the scene"), 1);
}

}  // namespace
}  // namespace raft::test
