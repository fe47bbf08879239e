#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fish/FishManager.h"
#include "fish/FishSwimming.h"
#include "fish/progress_fixture.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Template.h"
#include "support/EngineFixture.h"

namespace raft {
namespace {

// Three layers stacked downward, each a 10 x 4 creation area with its own fish parent; layer 1 has
// three common fish, layer 0 and 2 one each; special fish on every layer. Stage and lists per test.
class FishManagerTest : public tide::test::EngineTest {
protected:
    FishManager* m = nullptr;
    OnboardingManager* onboarding = nullptr;
    std::vector<tide::SceneObject*> parents;
    std::vector<tide::TemplateRef> kept;  // keeps the templates for the scene's life

    tide::TemplateRef Fish(const std::string& name, const std::string& tag = "Untagged") {
        std::shared_ptr<tide::Template> t = tide::Template::Create(scene(), name);
        t->root().tag = tag;
        kept.emplace_back(t);
        return kept.back();
    }

    // Builds the manager on a given raft stage; `tune` sets fields before the creation handlers run.
    template <class F>
    void Build(int stage, F tune) {
        tide::Scene::Batch batch(scene());
        onboarding = &test::MakeOnboardingManager(scene(), stage);
        tide::SceneObject& sea = Make("Sea");
        m = &sea.AddComponent<FishManager>();
        for (int layer = 0; layer < 3; ++layer) {
            tide::SceneObject& area = Make("Area" + std::to_string(layer), &sea);
            area.transform.SetPosition({0, -10.0f * layer, 5});
            area.AddComponent<tide::MeshRenderer>().localBounds = {{0, 0, 0}, {10, 4, 1}};
            m->fishCreationAreas.emplace_back(area);
            parents.push_back(&Make("Fish" + std::to_string(layer), &sea));
            m->fishParents.emplace_back(*parents.back());
            FishManager::FishLayer fl;
            fl.specialFish = Fish("Special" + std::to_string(layer));
            fl.commonFish = layer == 1 ? std::vector{Fish("A"), Fish("B"), Fish("C")} : std::vector{Fish("D")};
            m->fishLayers.push_back(fl);
        }
        m->OnBoardFish = Fish("OnBoard", "OnBoardFish");
        m->commonfishSpawnRate = {2, 2, 3};
        m->specialfishSpawnRate = {5, 5, 5};
        m->commonfishSpawnMax = {10, 10, 10};
        m->commonfishCurrently = {0, 0, 0};
        m->specialfishCurrently = {0, 0, 0};
        tune(*m);
    }
    void Build(int stage) {
        Build(stage, [](FishManager&) {});
    }
    int Count(int layer, const std::string& prefix = "") const {
        int n = 0;
        for (const tide::Transform* c : parents[static_cast<std::size_t>(layer)]->transform.children())
            if (c->sceneObject().name.starts_with(prefix) && c->sceneObject().IsAlive()) ++n;
        return n;
    }
    // Past the first frame (which stocks layer 0 from stage 1 on), stocking `layer` afresh.
    void Stock(int layer) {
        Frames(1);
        m->Createfish(layer);
    }
    int Special(int layer) const { return Count(layer, "Special"); }
    int Common(int layer) const { return Count(layer) - Special(layer); }
};

TEST_F(FishManagerTest, AtStageZeroOnlyTheOnboardingFishIsMadeUnderTheFirstParentAndCounted) {
    Build(0);
    Frames(1);
    ASSERT_EQ(m->fishes.size(), 1u);
    tide::SceneObject& fish = *m->fishes[0];
    EXPECT_EQ(fish.tag, "OnBoardFish");
    EXPECT_EQ(fish.transform.parent(), &parents[0]->transform) << "layer 1 is current, but it goes under layer 0";
    EXPECT_EQ(fish.GetComponent<FishSwimming>(), nullptr);
    EXPECT_EQ(m->commonfishCurrently, (std::vector<int>{0, 1, 0}));
    // Inside layer 1's area, at the manager's z, facing +x.
    const glm::vec3 p = fish.transform.position();
    EXPECT_TRUE(p.x >= -5 && p.x <= 5 && p.y >= -12 && p.y <= -8) << p.x << "," << p.y;
    EXPECT_EQ(p.z, 0);
    EXPECT_EQ(m->randomPosition, glm::vec2(p.x, p.y));
    EXPECT_NEAR(fish.transform.forward().x, 1, 1e-5f);
    driver.RunSeconds(20);
    EXPECT_EQ(m->fishes.size(), 1u) << "no routines run until Createfish";

    m->Createfish(1);
    EXPECT_EQ(Common(1), 1) << "the routine's first fish at once";
}

TEST_F(FishManagerTest, APassMakesOneFishPerEntryAtTheRateThenWaitsOneMorePeriod) {
    Build(1, [](FishManager& f) { f.zPosition = -3.7f; });
    Stock(1);  // rate 2, three entries, maximum 10
    const std::pair<float, int> timeline[] = {{0.1f, 1}, {1.9f, 1}, {2.1f, 2}, {4.1f, 3}, {7.9f, 3}, {8.1f, 4}};
    float now = 0;
    for (const auto& [at, expected] : timeline) {
        driver.RunSeconds(at - now);
        now = at;
        EXPECT_EQ(Common(1), expected) << "at " << at << " s";
    }
    EXPECT_EQ(m->commonfishCurrently[1], 4);
    for (const tide::Transform* c : parents[1]->transform.children()) {
        const auto* swim = c->sceneObject().GetComponent<FishSwimming>();
        ASSERT_NE(swim, nullptr) << "stocked fish swim";
        EXPECT_EQ(swim->min, glm::vec2(-5, -12));
        EXPECT_EQ(swim->max, glm::vec2(5, -8));
        // Its targets keep it in the plane it was made in, where the submarine can reach it.
        EXPECT_EQ(swim->zPosition, -3.7f);
        EXPECT_EQ(c->position().z, -3.7f);
    }
}

TEST_F(FishManagerTest, AFullLayerIdlesUntilACatchAndCountersMayFallBelowZero) {
    Build(1, [](FishManager& f) { f.commonfishSpawnMax[1] = 2; });
    Stock(1);
    driver.RunSeconds(20);
    EXPECT_EQ(Common(1), 2);
    // A catch in layer 1 counted by nobody in particular: the current layer's counter drops.
    for (int i = 0; i < 3; ++i) m->SetCommonfishCount();
    EXPECT_EQ(m->commonfishCurrently[1], -1);
    driver.RunSeconds(12);
    EXPECT_EQ(Common(1), 5) << "three more, one beyond the maximum";
    EXPECT_EQ(m->commonfishCurrently[1], 2);
}

class FishManagerStageTest : public FishManagerTest, public ::testing::WithParamInterface<int> {};

TEST_P(FishManagerStageTest, SpecialFishComeOnlyFromStageThreeAndAtMostTheMaximumPerLayer) {
    const int stage = GetParam();
    Build(stage, [](FishManager& f) {
        f.specialfishSpawnRate[1] = 1;
        f.specialfishSpawnMax = 2;
        f.commonfishSpawnMax[1] = 0;
    });
    Stock(1);
    driver.RunSeconds(10.5f);
    const int expected = stage >= 3 ? 2 : 0;
    EXPECT_EQ(Special(1), expected);
    EXPECT_EQ(m->specialfishCurrently[1], expected);
    if (stage < 3) return;
    m->SetSpecialfishCount();
    driver.RunSeconds(1.0f);
    EXPECT_EQ(Special(1), 3) << "a catch makes room for one more";
    ASSERT_NE(parents[1]->transform.children().back()->sceneObject().GetComponent<FishSwimming>(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Stages, FishManagerStageTest, ::testing::Values(1, 2, 3, 4));

TEST_F(FishManagerTest, ALayerWrittenWhileTheRoutinesWaitTakesTheNextFish) {
    Build(1);
    Stock(1);
    ASSERT_EQ(Common(1), 1);
    m->currentLayer = 2;  // the drill touched fish area 2
    // The wait of layer 1 (2 s) ends the walk, which is past layer 2's single entry; then layer 2's
    // period (3 s), and the next pass begins there.
    driver.RunSeconds(4.9f);
    EXPECT_EQ(Common(2), 0);
    driver.RunSeconds(0.2f);
    EXPECT_EQ(Common(1), 1);
    ASSERT_EQ(Common(2), 1) << "made in layer 2's area, under its parent";
    const glm::vec3 p = parents[2]->transform.children().at(0)->position();
    EXPECT_TRUE(p.y >= -22 && p.y <= -18) << p.y;
    EXPECT_EQ(m->commonfishCurrently, (std::vector<int>{1, 1, 1})) << "layer 0's from the first frame";
    // A catch now lowers layer 2's counter, whichever layer counted the fish.
    m->SetCommonfishCount();
    EXPECT_EQ(m->commonfishCurrently, (std::vector<int>{1, 1, 0}));
}

TEST_F(FishManagerTest, CreatefishTwiceLeavesOneRoutineOfEachKind) {
    Build(3);
    Stock(1);
    m->Createfish(1);
    // Each start makes its first fish at once; after that one routine's pace: 2 s, 4 s, then 8 s.
    driver.RunSeconds(5.1f);
    EXPECT_EQ(Common(1), 4);
    EXPECT_EQ(Special(1), 1) << "specialfishSpawnMax is 1, but two routines would race past the test";
    driver.RunSeconds(4.0f);
    EXPECT_EQ(Special(1), 1);
    EXPECT_EQ(Common(1), 5);
}

TEST_F(FishManagerTest, ABatchSpawnMakesUncountedStillFishAndStartsTheSpecialTimer) {
    Build(0, [&](FishManager& f) {  // stage 0: only the onboarding fish, under layer 0, and no routines
        f.fishLayers[1].commonFish = {Fish("A"), Fish("B"), tide::TemplateRef{}, Fish("C"), Fish("D")};
        f.fishLayers[1].commonDuplicates = 2;
        f.addSpecialFishAfter = 4;
    });
    m->createFish = true;
    Frames(1);
    EXPECT_FALSE(m->createFish);
    EXPECT_EQ(Common(1), 8) << "two of each of the four templates; the empty entry is skipped";
    EXPECT_EQ(m->commonfishCurrently[1], 1) << "the onboarding fish only";
    for (const tide::Transform* c : parents[1]->transform.children())
        EXPECT_EQ(c->sceneObject().GetComponent<FishSwimming>(), nullptr);
    EXPECT_EQ(Special(1), 0);
    driver.RunSeconds(1.0f);
    EXPECT_EQ(Special(1), 1) << "the timer's first special fish after one second";
    driver.RunSeconds(8.0f);
    EXPECT_EQ(Special(1), 3) << "then one every addSpecialFishAfter, uncounted and unlimited";
    EXPECT_EQ(m->specialfishCurrently[1], 0);
}

TEST_F(FishManagerTest, ALayerOutsideTheListsIsReportedOnceAndStockingResumesOnAValidOne) {
    Build(1);
    Stock(7);
    const std::size_t made = m->fishes.size();
    driver.RunSeconds(5);
    EXPECT_EQ(log.Count(tide::LogLevel::Error, "layer 7 has none"), 6) << "each list once, however often asked";
    EXPECT_TRUE(log.Contains("commonfishSpawnMax has 3 entries; layer 7 has none"));
    EXPECT_EQ(m->fishes.size(), made);
    m->SetCommonfishCount();  // a catch there lowers nothing
    m->currentLayer = 0;
    driver.RunSeconds(1.1f);
    EXPECT_EQ(m->fishes.size(), made + 1) << "the waiting routine carries on in layer 0";
}

}  // namespace
}  // namespace raft
