// The guide's hint on the game's own HUD, on the screens the game meets: it must never hide the
// character on the raft, the submarine under water, or the counters and the settings button.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "control/JoystickControler.h"
#include "core/TriggerUnderwater.h"
#include "progression/FirstTimeGuide.h"
#include "submarine/SubmarineController.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/RectTransform.h"
#include "support/GameScene.h"

namespace raft::test {
namespace {

struct Screen {
    const char* what;
    glm::ivec2 size;
};

constexpr Screen kScreens[] = {{"window", {540, 960}},      {"9:16 phone", {1080, 1920}}, {"tall phone", {780, 1688}},
                               {"taller phone", {1080, 2400}}, {"tablet", {1536, 2048}},   {"wide window", {1600, 900}}};

bool Apart(const tide::UiRect& a, const tide::UiRect& b) {
    return a.min.x >= b.max.x || b.min.x >= a.max.x || a.min.y >= b.max.y || b.min.y >= a.max.y;
}

std::string Describe(const tide::UiRect& r) {
    return "(" + std::to_string(r.min.x) + ", " + std::to_string(r.min.y) + ")-(" + std::to_string(r.max.x) + ", " +
           std::to_string(r.max.y) + ")";
}

class FirstTimeGuideHudTest : public ::testing::Test, protected GameScene {
protected:
    void SetUp() override {
        const tide::SceneLoadResult r = Load();
        ASSERT_TRUE(r.ok()) << r.Report();
        driver.RunFrames(2);
    }

    tide::UiRect Rect(const std::string& path) {
        return engine.scene().Find(path)->GetComponent<tide::RectTransform>()->ScreenRect();
    }

    // What the shown view makes of every mesh under `path`, in screen pixels (y down).
    tide::UiRect OnScreen(const std::string& path) {
        tide::CameraView view;
        EXPECT_TRUE(tide::Camera::ShownView(view));
        tide::UiRect r{glm::vec2(1e9f), glm::vec2(-1e9f)};
        for (const tide::Renderer* m : engine.scene().Find(path)->GetComponentsInChildren<tide::Renderer>()) {
            const tide::Bounds b = m->bounds();
            for (int corner = 0; corner < 8; ++corner) {
                const glm::vec3 p{corner & 1 ? b.max().x : b.min().x, corner & 2 ? b.max().y : b.min().y,
                                  corner & 4 ? b.max().z : b.min().z};
                const glm::vec3 s = tide::WorldToScreenPoint(view, p);
                r.min = glm::min(r.min, glm::vec2(s));
                r.max = glm::max(r.max, glm::vec2(s));
            }
        }
        return r;
    }

    // The hint clear of what it must not hide, on every screen, in the view shown now.
    void ExpectClear(const std::string& what, const std::string& path) {
        for (const Screen& s : kScreens) {
            engine.SetScreenSize(s.size);
            driver.RunFrames(1);
            const tide::UiRect hint = Rect("/Hud/Guide/Hint");
            EXPECT_GE(hint.min.y, 0) << s.what;
            EXPECT_LE(hint.max.y, static_cast<float>(s.size.y)) << s.what;
            const tide::UiRect shown = OnScreen(path);
            EXPECT_TRUE(Apart(hint, shown)) << s.what << ": the hint " << Describe(hint) << " covers " << what << " "
                                            << Describe(shown);
            for (const char* hud : {"/Hud/Money", "/Hud/Fish", "/Hud/Gear"})
                EXPECT_TRUE(Apart(hint, Rect(hud))) << s.what << ": the hint covers " << hud;
        }
    }
};

TEST_F(FirstTimeGuideHudTest, TheHintNeverCoversTheCharacterTheSubmarineOrTheCounters) {
    ASSERT_TRUE(engine.scene().Find("/Hud/Guide/Hint")->activeSelf()) << "a new game shows the walk step";
    ExpectClear("the character", "/Player");

    TriggerUnderwater::Underwater();
    driver.RunSeconds(4);
    ASSERT_TRUE(engine.scene().Find("/Hud/Guide/Hint")->activeSelf()) << "under water the fish step shows";
    ExpectClear("the submarine", "/Submarine/Body");
}

// The fish hint waits for the submarine to take the steering: while the character is still jumping
// into the sea there is nothing to steer, and a drag held from the walk is no steer.
TEST_F(FirstTimeGuideHudTest, TheFishHintShowsOnceTheSubmarineSteers) {
    tide::SceneObject& hint = *engine.scene().Find("/Hud/Guide/Hint");
    const tide::Behaviour& sub = *engine.scene().Find("/Submarine")->GetComponent<SubmarineController>();
    TriggerUnderwater::Underwater();
    for (int frame = 0; frame < 240 && !sub.isActiveAndEnabled(); ++frame) {
        EXPECT_FALSE(hint.activeSelf()) << "frame " << frame << ": the character is still jumping in";
        JoystickControler::GetJoystick({0, -1}, false);
        driver.RunFrames(1);
    }
    ASSERT_TRUE(sub.isActiveAndEnabled());
    driver.RunFrames(1);
    EXPECT_TRUE(hint.activeSelf()) << "steering the submarine";
    EXPECT_EQ(engine.scene().Find("/Managers/Guide")->GetComponent<FirstTimeGuide>()->step, FirstTimeGuide::Fish);
}

}  // namespace
}  // namespace raft::test
