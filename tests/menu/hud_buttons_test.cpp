// The HUD's buttons on the game's own scene: a tap on a panel's button is that button's on every
// screen the game meets, whatever HUD button sits under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "economy/MainManager.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "support/GameScene.h"

namespace raft::test {
namespace {

class HudButtonsTest : public ::testing::TestWithParam<glm::ivec2>, protected GameScene {
protected:
    void SetUp() override {
        engine.input().SetSource(&input);
        engine.SetScreenSize(GetParam());
        const tide::SceneLoadResult r = Load();
        ASSERT_TRUE(r.ok()) << r.Report();
        driver.RunFrames(2);
    }

    tide::SceneObject& Find(const char* path) { return *engine.scene().Find(path); }

    glm::vec2 Centre(const char* path) {
        const tide::UiRect r = Find(path).GetComponent<tide::RectTransform>()->ScreenRect();
        return (r.min + r.max) * 0.5f;
    }

    tide::ScriptedInput input;
};

// On a 9:16 screen the upgrade panel's close button lies under the settings gear: a tap on it
// opened the settings and left the panel up. The guide's hint lay over the bottom card.
TEST_P(HudButtonsTest, TheUpgradePanelsCloseButtonClosesItAndOpensNothingElse) {
    MainManager::Instance->ShowUpgradeUI();
    driver.RunFrames(2);
    EXPECT_FALSE(Find("/Hud/Gear").activeSelf()) << "the gear makes way for the panel";
    EXPECT_FALSE(Find("/Hud/Guide/Hint").activeInHierarchy()) << "so does the guide's hint over its cards";
    EXPECT_FALSE(Find("/Hud/Guide/Hand").activeInHierarchy());
    EXPECT_TRUE(Find("/Hud/UpgradeDim").activeSelf()) << "the world dims behind it";
    // The pause screen hides the guide too; resumed, the panel still hides it.
    engine.FocusLost();
    driver.RunFrames(2);
    engine.FocusGained();
    input.Tap(Centre("/Hud/Paused"));
    driver.RunFrames(2);
    ASSERT_FALSE(Find("/Hud/Paused").activeSelf());
    EXPECT_FALSE(Find("/Hud/Guide/Hint").activeInHierarchy()) << "back from the pause, under the panel";
    input.Tap(Centre("/Hud/UpgradePanel/Close"));
    driver.RunFrames(2);
    EXPECT_FALSE(Find("/Hud/UpgradePanel").activeSelf());
    EXPECT_FALSE(Find("/Hud/Settings").activeSelf());
    EXPECT_TRUE(Find("/Hud/Gear").activeSelf()) << "the gear is back once the panel is closed";
    EXPECT_TRUE(Find("/Hud/Guide/Hint").activeInHierarchy()) << "and the walk step's hint with it";
    EXPECT_FALSE(Find("/Hud/UpgradeDim").activeSelf());
    // The gear works again.
    input.Tap(Centre("/Hud/Gear"));
    driver.RunFrames(2);
    EXPECT_TRUE(Find("/Hud/Settings").activeSelf());
}

// A buy button pressed with too little money shakes, so the tap is seen to be heard; one that buys
// stays put.
TEST_P(HudButtonsTest, ABuyButtonShakesWhenItCannotBuyAndStaysPutWhenItBuys) {
    MainManager& main = *MainManager::Instance;
    main.ShowUpgradeUI();
    driver.RunFrames(20);
    auto& buy = *Find("/Hud/UpgradePanel/SpeedCard/Buy").GetComponent<tide::RectTransform>();
    const glm::vec2 rest = buy.anchoredPosition;
    const glm::vec2 centre = Centre("/Hud/UpgradePanel/SpeedCard/Buy");
    float moved = 0;
    input.Tap(centre);
    for (int i = 0; i < 10; ++i) {
        driver.RunFrames(1);
        moved = std::max(moved, std::abs(buy.anchoredPosition.x - rest.x));
    }
    EXPECT_EQ(main.speedUpLevel, 0);
    EXPECT_GT(moved, 5) << "the refused press shakes the button";
    driver.RunFrames(30);
    EXPECT_EQ(buy.anchoredPosition, rest) << "and it settles where it was";

    main.money = 100;
    input.Tap(centre);
    moved = 0;
    for (int i = 0; i < 10; ++i) {
        driver.RunFrames(1);
        moved = std::max(moved, std::abs(buy.anchoredPosition.x - rest.x));
    }
    EXPECT_EQ(main.speedUpLevel, 1);
    EXPECT_EQ(moved, 0) << "a purchase is no refusal, though the next level is now out of reach";
}

// A settings toggle is a switch: its knob at the right end when on, the left when off, and the word
// on the other side of it, inside the toggle.
TEST_P(HudButtonsTest, ASettingsTogglesKnobSlidesToTheEndItsStateIsAt) {
    input.Tap(Centre("/Hud/Gear"));
    driver.RunFrames(40);  // the card has popped open
    ASSERT_TRUE(Find("/Hud/Settings").activeSelf());
    const char* toggle = "/Hud/Settings/Card/Music/Toggle";
    auto check = [&](bool on) {
        const std::string path = toggle;
        const tide::UiRect box = Find(toggle).GetComponent<tide::RectTransform>()->ScreenRect();
        const glm::vec2 knob = Centre((path + "/Knob").c_str()), word = Centre((path + "/State").c_str());
        const float middle = (box.min.x + box.max.x) * 0.5f;
        EXPECT_EQ(knob.x > middle, on) << "the knob at the " << (on ? "right" : "left");
        EXPECT_EQ(word.x < middle, on) << "the word on its other side";
        const tide::UiRect k = Find((path + "/Knob").c_str()).GetComponent<tide::RectTransform>()->ScreenRect();
        EXPECT_GE(k.min.x, box.min.x);
        EXPECT_LE(k.max.x, box.max.x) << "inside the toggle";
    };
    check(true);
    input.Tap(Centre(toggle));
    driver.RunFrames(20);  // the press has let go of the toggle's scale
    EXPECT_EQ(Find("/Hud/Settings/Card/Music/Toggle/State").GetComponent<tide::Label>()->text, "OFF");
    check(false);
    input.Tap(Centre(toggle));
    driver.RunFrames(20);
    check(true);
}

INSTANTIATE_TEST_SUITE_P(Screens, HudButtonsTest,
                         ::testing::Values(glm::ivec2{540, 960}, glm::ivec2{1080, 1920}, glm::ivec2{780, 1688},
                                           glm::ivec2{1536, 2048}, glm::ivec2{1600, 900}),
                         [](const ::testing::TestParamInfo<glm::ivec2>& info) {
                             return "At" + std::to_string(info.param.x) + "x" + std::to_string(info.param.y);
                         });

}  // namespace
}  // namespace raft::test
