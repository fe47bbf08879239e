/*
 * Tests money piles that grow as stacked models and are paid out in one go. A build adds worth to
 * createdMoneyCount and models to transforms, the latter only up to maxModels. AddMoneyToUI pays
 * the whole worth at once, stops the walker, and flies the standing models to the player from the
 * top down; when the flight ends the walker moves again. CreateMoney builds on demand, while
 * AquariumMoney builds on a timer from its list of fish. Because worth and models are counted
 * separately, the tests check both.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/TriggerCall.h"
#include "economy/AquariumMoney.h"
#include "economy/CreateMoney.h"
#include "economy/economy_fixture.h"
#include "platform/physics/BoxCollider.h"
#include "support/EngineFixture.h"

namespace raft::test {
namespace {

class MoneyPileTest : public tide::test::EngineTest {
protected:
    // Comes first because Make hands the rig's player and walker to the pile.
    EconomyRig rig{scene()};
    tide::SceneObject& spot = scene().CreateObject("Spot");
    tide::SceneObject& sparkle = scene().CreateObject("Sparkle");

    template <class Pile>
    Pile& Make(bool active = true) {
        tide::SceneObject& o = scene().CreateObject("Pile");
        // An inactive pile can be given its timing and fish before its schedule begins, which
        // happens on activation.
        o.SetActive(active);
        auto model = tide::Template::Create(scene(), "Cash");
        // The heights expected below rise by 0.2 a model, half of this z scale. A different scale
        // here would shift them all.
        model->root().transform.SetLocalScale({1, 1, 0.4f});
        Pile& p = o.AddComponent<Pile>();
        p.moneyPrefab = tide::TemplateRef(model);
        p.placeOnObject = &spot;
        // A height in the world, not above the spot: the spot stands at 0.3, yet the first model
        // is expected at 1.2. Only the sideways position comes from the spot.
        p.startingYPosition = 1;
        p.sparcleVfx = &sparkle;
        p.player = rig.player;
        p.characterControllerMover = tide::Ref<CharacterControllerMover>(rig.walker);
        return p;
    }
    void SetUp() override {
        spot.transform.SetPosition({2, 0.3f, 1});
        sparkle.SetActive(false);
        Frames(1);
    }
};

TEST_F(MoneyPileTest, BuildsStackWithoutGapsAndAPayOutPaysAtOnceThenFliesTheModelsIn) {
    auto& pile = Make<CreateMoney>();
    pile.amount = 3;
    // The flag makes the next frame build three models, and the direct call after it adds three
    // more on top.
    pile.testCreate = true;
    Frames(1);
    pile.CreateMoneyModels();
    ASSERT_EQ(pile.transforms.size(), 6u);
    // Numbering restarts with each build, so names repeat and cannot identify a model within the
    // pile.
    const char* names[] = {"coin_0", "coin_1", "coin_2", "coin_0", "coin_1", "coin_2"};
    for (std::size_t i = 0; i < 6; ++i) {
        const tide::SceneObject& m = *pile.transforms[i];
        EXPECT_EQ(m.name, names[i]);
        EXPECT_EQ(m.transform.parent(), &spot.transform);
        EXPECT_NEAR(m.transform.position().y, 1 + 0.2f * static_cast<float>(i + 1), 1e-5f) << "no gap, " << i;
        EXPECT_NEAR(m.transform.position().x, 2, 1e-5f);
    }
    EXPECT_EQ(pile.createdMoneyCount, 6);
    EXPECT_FALSE(pile.restored);

    std::vector<int> paid;
    // Listens just for this payout and is removed straight after, because it captures a local and
    // the later payout should not be recorded.
    const tide::Connection heard = MainManager::Paid.Add([&paid](int m) { paid.push_back(m); });
    pile.AddMoneyToUI();
    MainManager::Paid.Remove(heard);
    EXPECT_EQ(rig.main->money, 6) << "the whole worth at once";
    EXPECT_EQ(paid, std::vector<int>{6}) << "announced once, with the worth";
    EXPECT_EQ(rig.main->moneyText->text, "6");
    EXPECT_FALSE(rig.walker->movementActive);
    EXPECT_TRUE(sparkle.activeSelf());
    EXPECT_EQ(pile.transforms.back()->transform.parent(), &rig.player->transform) << "the top one flies first";
    driver.RunSeconds(1);
    pile.AddMoneyToUI();
    EXPECT_EQ(rig.main->money, 12) << "paying again during the flight pays again";
    // Six models at half a second each take 3 s. This check falls at 2.9 s and the next at 3.2 s,
    // so the second payout has not lengthened the flight.
    driver.RunSeconds(1.9f);
    EXPECT_FALSE(rig.walker->movementActive) << "stopped for about 3 s";
    driver.RunSeconds(0.3f);
    EXPECT_TRUE(rig.walker->movementActive);
    EXPECT_FALSE(sparkle.activeSelf());
    EXPECT_TRUE(pile.transforms.empty());
    EXPECT_EQ(pile.createdMoneyCount, 0);
    EXPECT_EQ(spot.transform.childCount() + rig.player->transform.childCount(), 2u) << "only Body and StackPoint";

    pile.CreateMoneyModels();
    EXPECT_NEAR(pile.transforms[0]->transform.position().y, 1.2f, 1e-5f) << "a new pile starts at the base";
    // Flies the three new models in, which takes 1.5 s, without adding to the money. The total
    // must stay at 12.
    pile.testDelete = true;  // in without paying
    Frames(1);
    driver.RunSeconds(2);
    EXPECT_EQ(rig.main->money, 12);
}

TEST_F(MoneyPileTest, TheAquariumPileBuildsItsAmountForEachListedFishOnItsOwnSchedule) {
    auto& pile = Make<AquariumMoney>(false);
    pile.collectMoneyIn = 5;
    pile.sceneObject().SetActive(true);  // created now: the first build in 10 s
    driver.RunSeconds(10.5f);
    EXPECT_TRUE(pile.transforms.empty()) << "no fish listed, nothing built";
    EXPECT_TRUE(pile.restored);

    // The fish are listed after the build at 10 s has passed with nothing to do, so the one at 15
    // s is the first to add models.
    pile.fishesInAquarium = {tide::Ref(&scene().CreateObject("A")), tide::Ref(&scene().CreateObject("B"))};
    driver.RunSeconds(5);
    EXPECT_EQ(pile.transforms.size(), 2u) << "one model a fish while moneyAmounts is empty";
    EXPECT_EQ(pile.transforms[0]->name, "Cash") << "the template's own name";
    // The amounts are summed and built once per listed fish: two fish times 2 + 3 gives 10, on top
    // of the 2 already standing.
    pile.moneyAmounts = {2, 3};
    driver.RunSeconds(5);
    EXPECT_EQ(pile.transforms.size(), 12u);
    EXPECT_EQ(pile.createdMoneyCount, 12);
    EXPECT_NEAR(pile.transforms[11]->transform.position().y, 1 + 0.2f * 12, 1e-4f) << "on top of the pile";
    pile.AddMoneyToUI();
    EXPECT_EQ(rig.main->money, 12);
    // This pile flies a model every 0.2 s, so twelve take 2.4 s, against 0.5 s a model for
    // CreateMoney. The flight is over before the next build is due.
    driver.RunSeconds(12 * 0.2f + 0.1f);
    EXPECT_TRUE(pile.transforms.empty()) << "its models fly in too";
    EXPECT_TRUE(rig.walker->movementActive);
}

// A pile left alone keeps its worth but stands at most maxModels high, and picking it up stops the
// player only for the models standing.
TEST_F(MoneyPileTest, PastItsCapAPileGainsWorthButNoModelsAndItsFlightStaysShort) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        const char* what;
        int amount, builds, maxModels, worthBefore;
        std::size_t standing;
        int worth;
    };
    // Columns are amount, builds, cap, worth before, models expected and worth expected. Forty
    // builds of 3 are worth 120 but stand 10 high. With kMax - 2 already there, adding 5 must stop
    // at kMax instead of overflowing.
    const Case cases[] = {
        {"below the cap, as ever", 3, 2, 10, 0, 6, 6},
        {"exactly at the cap", 5, 2, 10, 0, 10, 10},
        {"many builds past the cap", 3, 40, 10, 0, 10, 120},
        {"one build past the cap", 25, 1, 10, 0, 10, 25},
        {"a huge build stands the cap at once", kMax, 1, 4, 0, 4, kMax},
        {"the worth saturates", 5, 1, 4, kMax - 2, 4, kMax},
        {"no model stands", 2, 3, 0, 0, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto& pile = Make<CreateMoney>();
        pile.amount = c.amount;
        pile.maxModels = c.maxModels;
        // Sets a starting worth while no model stands. The heights below must still begin at the
        // base, so they cannot be derived from the worth.
        pile.createdMoneyCount = c.worthBefore;
        for (int b = 0; b < c.builds; ++b) pile.CreateMoneyModels();
        ASSERT_EQ(pile.transforms.size(), c.standing);
        EXPECT_EQ(spot.transform.childCount(), c.standing);
        EXPECT_EQ(pile.createdMoneyCount, c.worth);
        for (std::size_t i = 0; i < c.standing; ++i)
            EXPECT_NEAR(pile.transforms[i]->transform.position().y, 1 + 0.2f * static_cast<float>(i + 1), 1e-5f)
                << "stacked without a gap, " << i;

        rig.main->money = 0;
        pile.AddMoneyToUI();
        EXPECT_EQ(rig.main->money, c.worth) << "the whole worth at once";
        // Half a second for each model standing, whatever the worth: 120 on 10 models stops the
        // walker for 5 s, checked at 4.9 s and 5.1 s. With no models there is no stop to check.
        const float stop = 0.5f * static_cast<float>(c.standing);
        if (stop > 0) {
            driver.RunSeconds(stop - 0.1f);
            EXPECT_FALSE(rig.walker->movementActive);
        }
        driver.RunSeconds(0.2f);
        EXPECT_TRUE(rig.walker->movementActive) << "stopped only for the models standing";
        EXPECT_TRUE(pile.transforms.empty());
        EXPECT_EQ(pile.createdMoneyCount, 0);
        EXPECT_EQ(spot.transform.childCount(), 0u);
        // The spot is shared by the cases, so this pile is removed before the next one is made.
        tide::Destroy(pile.sceneObject());
        Frames(1);
    }
}

TEST_F(MoneyPileTest, BuildsDuringTheFlightOfAFullPileStandAnewAndTheFlightTakesOnlyWhatStoodBefore) {
    auto& pile = Make<CreateMoney>();
    pile.amount = 4;
    pile.maxModels = 4;
    pile.CreateMoneyModels();
    pile.AddMoneyToUI();
    EXPECT_EQ(rig.main->money, 4);
    driver.RunSeconds(0.6f);
    // At 0.6 s one of the four models has landed. A build of 6 now stands four new ones, because
    // models already flying do not count against the cap.
    pile.amount = 6;
    pile.CreateMoneyModels();  // on top of what is flying in, up to the cap again
    EXPECT_EQ(pile.transforms.size(), 7u) << "three still to fly, four new";
    EXPECT_EQ(pile.createdMoneyCount, 10);
    // Brings the time to 2.1 s, just past the 2 s that four models need. The new ones must still
    // be standing.
    driver.RunSeconds(1.5f);
    EXPECT_TRUE(rig.walker->movementActive) << "the flight ended after the four that stood";
    ASSERT_EQ(pile.transforms.size(), 4u);
    EXPECT_EQ(pile.createdMoneyCount, 10) << "the worth built meanwhile is kept";
    pile.AddMoneyToUI();
    EXPECT_EQ(rig.main->money, 14);
    driver.RunSeconds(2.1f);
    EXPECT_TRUE(pile.transforms.empty());
    EXPECT_EQ(pile.createdMoneyCount, 0);
}

TEST_F(MoneyPileTest, TheAquariumPileLeftAloneStandsItsCapAndKeepsCounting) {
    auto& pile = Make<AquariumMoney>(false);
    pile.collectMoneyIn = 0.5f;
    pile.maxModels = 12;
    pile.fishesInAquarium = {tide::Ref(&scene().CreateObject("A"))};
    pile.moneyAmounts = {2};
    pile.sceneObject().SetActive(true);
    // The first build comes at 10 s and 99 more follow at half-second steps, the last at 59.5 s.
    // Stopping 0.1 s later leaves out the next.
    driver.RunSeconds(10 + 0.5f * 99 + 0.1f);  // a hundred builds of two
    EXPECT_EQ(pile.transforms.size(), 12u);
    EXPECT_EQ(spot.transform.childCount(), 12u);
    EXPECT_EQ(pile.createdMoneyCount, 200);
    EXPECT_NEAR(pile.lastPositionY, 1 + 0.2f * 12, 1e-4f) << "the top stays where the cap put it";

    // With a build every half second, several would otherwise fall within the 2.4 s flight and
    // leave models behind.
    pile.fishesInAquarium.clear();  // no builds during the flight
    pile.AddMoneyToUI();
    EXPECT_EQ(rig.main->money, 200);
    driver.RunSeconds(12 * 0.2f + 0.1f);
    EXPECT_TRUE(rig.walker->movementActive) << "about 2.4 s, not 40";
    EXPECT_TRUE(pile.transforms.empty());
}

TEST_F(MoneyPileTest, AVolumeCallsItsOperationWhenTheNamedColliderEnters) {
    auto& pile = Make<CreateMoney>();
    pile.amount = 2;
    tide::SceneObject& volume = scene().CreateObject("PileVolume");
    auto& call = volume.AddComponent<TriggerCall>();
    call.otherName = "Player";
    call.target = tide::Ref<tide::Component>(&pile);
    call.operation = "CreateMoneyModels";
    // The stranger has a collider too, so the name alone decides whether the call is made.
    auto& stranger = scene().CreateObject("Fish").AddComponent<tide::BoxCollider>();
    auto& walkerBody = scene().CreateObject("Player").AddComponent<tide::BoxCollider>();
    call.OnTriggerEnter(stranger);
    EXPECT_TRUE(pile.transforms.empty());
    call.OnTriggerEnter(walkerBody);
    EXPECT_EQ(pile.transforms.size(), 2u);

    // Operations are looked up by name at run time, so a wrong one shows up as a logged error that
    // lists the valid names, not as a build error.
    call.operation = "Pay";
    call.Call();
    EXPECT_EQ(log.Count(tide::LogLevel::Error, "has no operation 'Pay'; operations it has without arguments:"), 1);
}

}  // namespace
}  // namespace raft::test
