// The guide's markers over the stations on the game's own scene, drawn: each stage's arrow is whole on
// the screen and clear of the counters and the gear, on every screen the game meets, wherever the
// character stands on the raft.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/render/WorldLabel.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/Window.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/RectTransform.h"
#include "progression/OnboardingManager.h"
#include "support/GameScene.h"

namespace raft::test {
namespace {

bool Apart(const glm::vec4& a, const tide::UiRect& b) {
    return a.x >= b.max.x || b.min.x >= a.z || a.y >= b.max.y || b.min.y >= a.w;
}

std::string Describe(const glm::vec4& b) {
    return "(" + std::to_string(b.x) + ", " + std::to_string(b.y) + ")-(" + std::to_string(b.z) + ", " +
           std::to_string(b.w) + ")";
}

class GuideMarkerTest : public ::testing::Test, protected GameScene {
protected:
    static void SetUpTestSuite() {
        std::string error;
        window_ = tide::Window::Open({"guide marker test", 64, 64, true, false}, error).release();
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(window_, nullptr);
        const tide::SceneLoadResult r = Load();
        ASSERT_TRUE(r.ok()) << r.Report();
        renderer = std::make_unique<tide::GlRenderer>(engine);
        ASSERT_TRUE(renderer->ok());
        driver.RunFrames(2);
    }
    void TearDown() override { renderer.reset(); }

    static inline tide::Window* window_ = nullptr;
    std::unique_ptr<tide::GlRenderer> renderer;
};

TEST_F(GuideMarkerTest, EachStationsArrowIsWholeOnScreenAndClearOfTheHud) {
    const char* const stations[] = {"SELL", "UPGRADES", "AQUARIUM"};
    // Where the character stands: its start, the back and front of the raft, and the side parts once
    // they are there (the left comes with the upgrades, the right with the aquarium), clear of the stations.
    const glm::vec3 spots[] = {{0, 0.32f, 0.2f}, {0, 0.32f, -1.5f}, {0.3f, 0.32f, 1.6f}, {-3, 0.32f, -1.2f}, {3, 0.32f, -1.2f}};
    const glm::ivec2 screens[] = {{540, 960}, {720, 1280}, {1080, 1920}, {780, 1688}};
    for (int stage = 0; stage < 3; ++stage) {
        OnboardingManager::Instance->UnlockNextPartOfRaft();
        driver.RunSeconds(2.5);
        for (int spot = 0; spot < 3 + stage; ++spot) {
            const glm::vec3 at = spots[spot];
            engine.scene().Find("/Player")->transform.SetPosition(at);
            for (const glm::ivec2 size : screens) {
                SCOPED_TRACE(std::string(stations[stage]) + " at " + std::to_string(size.x) + "x" +
                             std::to_string(size.y) + ", the character at " + std::to_string(at.x) + ", " +
                             std::to_string(at.z));
                engine.SetScreenSize(size);
                driver.RunSeconds(0.5);
                (void)renderer->Capture();
                int arrows = 0;
                for (const tide::LabelLayout::Placed& p : renderer->placedLabels()) {
                    if (p.pointer.z <= p.pointer.x) continue;
                    ++arrows;
                    EXPECT_EQ(p.label->text, stations[stage]);
                    for (const glm::vec4& b : {p.box, p.pointer}) {
                        EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.z <= size.x && b.w <= size.y) << Describe(b);
                        for (const char* hud : {"/Hud/Money", "/Hud/Fish", "/Hud/Gear"})
                            EXPECT_TRUE(Apart(b, engine.scene().Find(hud)->GetComponent<tide::RectTransform>()->ScreenRect()))
                                << Describe(b) << " under " << hud;
                    }
                }
                EXPECT_EQ(arrows, 1) << "the due station's arrow shows, in view or at the edge";
            }
        }
    }
}

}  // namespace
}  // namespace raft::test
