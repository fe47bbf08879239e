/*
 * Raises game events through static calls on the economy and drilling classes and checks what the
 * GameFeel component of a small loaded scene makes of them: sounds, a punched money counter, a
 * floating sum and a camera shake. The sounds go to a log instead of a speaker. The sound players
 * share one clip, so the tests tell them apart by gain, loop or order. A test first lets some
 * frames pass to catch an effect under way, then more to see it put everything back.
 */
#include <gtest/gtest.h>

#include <string>

#include "drilling/DrillManager.h"
#include "economy/AquariumFishSwimming.h"
#include "economy/MainManager.h"
#include "economy/MoveToUI.h"
#include "fx/GameFeel.h"
#include "platform/reflect/SceneFile.h"
#include "platform/services/Synth.h"
#include "platform/ui/Label.h"
#include "support/EngineFixture.h"

namespace raft {
namespace {

// GameFeel finds its parts through references: "@/path:Type" is a component of an object in the
// scene, "@template:" names an entry under "templates". The gains 0.9, 0.7 and 0.6 differ on
// purpose, since each is what identifies its player in the log.
constexpr const char* kScene = R"({
  "objects": [
    {"name": "Hud", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
      {"name": "Money", "components": [{"type": "RectTransform", "sizeDelta": [400, 120]}]}]},
    {"name": "Camera", "position": [0, 1, -10]},
    {"name": "Feel", "components": [
      {"type": "GameFeel", "coinTick": "@/Feel/Coin:SoundPlayer", "drill": "@/Feel/Drill:SoundPlayer",
       "rockBurst": "@/Feel/Burst:SoundPlayer", "purchase": "@/Feel/Buy:SoundPlayer",
       "tankFish": "@/Feel/Tank:SoundPlayer", "floatingText": "@template:CoinText", "shakeCamera": "@/Camera",
       "moneyCounter": "@/Hud/Money:RectTransform"}],
     "children": [
      {"name": "Coin", "components": [{"type": "SoundPlayer", "sound": "tick", "pitchStep": 1}]},
      {"name": "Drill", "components": [{"type": "SoundPlayer", "sound": "tick", "loop": true}]},
      {"name": "Burst", "components": [{"type": "SoundPlayer", "sound": "tick", "gain": 0.9}]},
      {"name": "Buy", "components": [{"type": "SoundPlayer", "sound": "tick", "gain": 0.7}]},
      {"name": "Tank", "components": [{"type": "SoundPlayer", "sound": "tick", "gain": 0.6}]}]}
  ],
  "templates": {"CoinText": {"components": [{"type": "RectTransform", "sizeDelta": [200, 90]},
                                            {"type": "Label", "text": "+?"}]}}
})";

class GameFeelTest : public tide::test::EngineTest {
protected:
    // The bank and the log are declared before audio, which is handed pointers to both, so they
    // are destroyed after it.
    tide::SoundBank bank;
    tide::SoundLog sounds;
    tide::Audio audio;
    tide::RectTransform* money = nullptr;
    tide::SceneObject* camera = nullptr;

    void SetUp() override {
        bank.Add("tick", tide::Synthesize({}));
        audio.SetBank(&bank);
        audio.SetOutput(&sounds);
        tide::Audio::SetCurrent(&audio);
        const tide::SceneLoadResult r = tide::SceneFile::LoadText(kScene, scene(), "feel.json");
        ASSERT_TRUE(r.ok()) << r.Report();
        money = scene().Find("/Hud/Money")->GetComponent<tide::RectTransform>();
        camera = scene().Find("/Camera");
        // The loaded components get a frame to start before a test raises an event.
        Frames(1);
    }
};

TEST_F(GameFeelTest, ACoinLandingTicksPunchesTheCounterAndFloatsItsWorth) {
    MoveToUI::Landed(*money, 10);
    MoveToUI::Landed(*money, 10);  // a second coin mid-punch
    Frames(4);
    EXPECT_GT(money->sceneObject().transform.localScale().x, 1.05f);
    ASSERT_EQ(money->transform().childCount(), 1) << "two coins at once read as one figure";
    const auto* text = money->transform().GetChild(0).sceneObject().GetComponent<tide::Label>();
    EXPECT_EQ(text->text, "+20");
    EXPECT_GT(text->fontSize, 40) << "a sum grows";
    Frames(80);
    // The second landing must not take a swollen scale for the counter's own size, or the counter
    // would settle above 1.
    EXPECT_FLOAT_EQ(money->sceneObject().transform.localScale().x, 1.0f) << "back to its own size";
    EXPECT_EQ(money->transform().childCount(), 0) << "the floating numbers are gone";
    // The sums merge into one figure but the ticks do not: two coins, two sounds, the second one
    // higher.
    ASSERT_EQ(sounds.Count("tick"), 2);
    EXPECT_GT(sounds.started()[1].options.pitch, sounds.started()[0].options.pitch);
}

// Coins landing while the last "+N" still shows add to it, however far it has floated: it comes back
// by the counter with the sum, opaque, so no two figures ever overlap. Once it is gone, a coin starts
// a fresh one at the template's size.
TEST_F(GameFeelTest, CoinsLandingWhileTheFigureShowsAddToItAndAFreshOneStartsAfter) {
    // childrenAfter is 1 in every row, so the count alone cannot tell a figure that grew from a
    // new one. The text does: 10 + 10 gives "+20" while the first figure shows, and a fresh one
    // reads "+10".
    struct Case {
        const char* when;
        int framesBetween;
        int childrenAfter;
        const char* text;
    };
    for (const Case& c : {Case{"while it waits by the counter", 10, 1, "+20"},
                          Case{"while it floats away", 40, 1, "+20"},
                          Case{"after it has gone", 80, 1, "+10"}}) {
        MoveToUI::Landed(*money, 10);
        Frames(c.framesBetween);
        MoveToUI::Landed(*money, 10);
        // One frame is enough for a figure that had floated off and faded to be back at y = 0 with
        // full alpha, and too short for it to leave again.
        Frames(1);
        ASSERT_EQ(money->transform().childCount(), c.childrenAfter) << c.when;
        tide::SceneObject& shown = money->transform().GetChild(0).sceneObject();
        const auto* label = shown.GetComponent<tide::Label>();
        EXPECT_EQ(label->text, c.text) << c.when;
        EXPECT_FLOAT_EQ(label->color.a, 1.0f) << c.when;
        EXPECT_FLOAT_EQ(shown.GetComponent<tide::RectTransform>()->anchoredPosition.y, 0.0f) << c.when;
        // Compares two truths, so the "+10" row also requires a size of 40 or less: a fresh figure
        // must not inherit the growth of the last one.
        EXPECT_EQ(label->fontSize > 40, std::string(c.text) == "+20") << c.when;
        // Lets the figure go, so that the next row starts with none showing.
        Frames(90);
        EXPECT_EQ(money->transform().childCount(), 0) << c.when;
    }
}

// A pile pays with no coin landing on the counter: the counter feels it all the same, and the sum
// joins the figure of coins still showing.
TEST_F(GameFeelTest, APilesPayOutShowsOnTheMoneyCounterAndJoinsTheFigureShowing) {
    MoveToUI::Landed(*money, 10);
    Frames(2);
    MainManager::Paid(110);
    Frames(4);
    EXPECT_GT(money->sceneObject().transform.localScale().x, 1.05f);
    ASSERT_EQ(money->transform().childCount(), 1);
    EXPECT_EQ(money->transform().GetChild(0).sceneObject().GetComponent<tide::Label>()->text, "+120");
    // One tick is the coin's, the other comes from the payment, which sounds although no coin
    // landed.
    EXPECT_EQ(sounds.Count("tick"), 2);
}

// A sum too long for the figure's rectangle shrinks to fit it, clear of the counters beside it.
TEST_F(GameFeelTest, ALongSumShrinksToItsRectangle) {
    // 999990 + 10 makes 1000000, which with its plus sign is eight characters.
    MoveToUI::Landed(*money, 999990);
    MoveToUI::Landed(*money, 10);
    Frames(1);
    const auto* label = money->transform().GetChild(0).sceneObject().GetComponent<tide::Label>();
    ASSERT_EQ(label->text, "+1000000");
    EXPECT_LT(label->fontSize, 40);
    // With a character taken as 0.7 of the font size wide, eight need 5.6 times the size. To fit
    // the template's width of 200 the size must be about 35.7 or less; the extra 0.001 allows for
    // float rounding.
    EXPECT_LE(label->fontSize * 0.7f * 8, 200.001f);
}

TEST_F(GameFeelTest, APurchaseRings) {
    MainManager::Purchased();
    ASSERT_EQ(sounds.started().size(), 1u);
    EXPECT_EQ(sounds.started()[0].options.gain, 0.7f);
}

// A released fish waits hidden in the tank until its bubble lands; it is heard when it shows.
TEST_F(GameFeelTest, AFishIsHeardWhenItLandsInTheTankNotWhenItIsMade) {
    tide::SceneObject& fish = Make("TankFish");
    // Hidden before the component is added, so the fish has not yet been shown when the two silent
    // frames run.
    fish.SetActive(false);
    fish.AddComponent<AquariumFishSwimming>();
    Frames(2);
    EXPECT_TRUE(sounds.started().empty());
    fish.SetActive(true);
    Frames(1);
    ASSERT_EQ(sounds.started().size(), 1u);
    EXPECT_EQ(sounds.started()[0].options.gain, 0.6f);
}

TEST_F(GameFeelTest, TheDrillGrindsWhileItWorksAndABurstShakesTheCameraBackToRest) {
    DrillManager::Grinding(true);
    EXPECT_TRUE(sounds.started().back().options.loop);
    DrillManager::Grinding(false);
    // Taken before the first burst, as later positions may hold a shake offset.
    const glm::vec3 rest = camera->transform.localPosition();
    DrillManager::CellBroken({0, 0, 0});
    EXPECT_EQ(sounds.started().back().options.gain, 0.9f);
    Frames(5);
    EXPECT_NE(camera->transform.localPosition(), rest);
    DrillManager::CellBroken({0, 0, 0});  // a second burst while shaking
    Frames(40);
    // The comparison is exact, so the shake has to put the rest position back and not merely fade
    // close to it. A second burst that took the shaken position as its rest would leave the camera
    // displaced.
    EXPECT_EQ(camera->transform.localPosition(), rest);
}

}  // namespace
}  // namespace raft
