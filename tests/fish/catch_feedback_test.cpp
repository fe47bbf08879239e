/*
 * Announces catches by hand and checks the icons that CatchFeedback puts on the HUD canvas: their
 * sprite, tint, starting point and removal. The scene is loaded from the JSON text, and Catch
 * raises the static FishCatcher::OnCaught event with a bare fish, so no catcher, physics or
 * inventory takes part. Flying then reads the result from the children of the canvas.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fish/CatchFeedback.h"
#include "fish/FishCatcher.h"
#include "inventory/ItemObject.h"
#include "platform/render/Camera.h"
#include "platform/reflect/SceneFile.h"
#include "platform/ui/CameraView.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineFixture.h"

namespace raft {
namespace {

// The paths and the template name tie the parts together: CatchFeedback finds its canvas and
// counter by path, and Flying looks up "/Hud". The template's sprite and colour are what the first
// test expects for a kind without a sprite.
constexpr const char* kScene = R"({
  "objects": [
    {"name": "Hud", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
      {"name": "Fish", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
                                       "sizeDelta": [200, 100]}]}]},
    {"name": "View", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Feel", "components": [{"type": "CatchFeedback", "icon": "@template:CatchIcon", "canvas": "@/Hud",
                                     "counter": "@/Hud/Fish", "flightTime": 0.45}]}
  ],
  "templates": {"CatchIcon": {"components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0],
                                              "sizeDelta": [96, 96]},
                                             {"type": "Image", "sprite": "fish", "color": "#ff8a3d"}]}}
})";

// A kind of fish; with an icon name it has a sprite of that name, as the scene's kinds do.
tide::AssetRef<InventoryItemAsset> Kind(const std::string& icon) {
    auto kind = std::make_shared<InventoryItemAsset>();
    // An empty name leaves the sprite reference unset, which is the case that falls back to the
    // template's picture.
    if (!icon.empty()) {
        auto sprite = std::make_shared<tide::Sprite>();
        sprite->SetName(icon);
        kind->sprite = tide::AssetRef<tide::Sprite>(sprite);
    }
    return tide::AssetRef<InventoryItemAsset>(kind);
}

class CatchFeedbackTest : public tide::test::EngineTest {
protected:
    void SetUp() override {
        const tide::SceneLoadResult r = tide::SceneFile::LoadText(kScene, scene(), "catch.json");
        ASSERT_TRUE(r.ok()) << r.Report();
        Frames(1);
    }
    // A fish of `kind` in front of the camera, announced as caught.
    void Catch(const tide::AssetRef<InventoryItemAsset>& kind, glm::vec3 at = glm::vec3(0)) {
        tide::SceneObject& fish = Make("Fish");
        fish.transform.SetPosition(at);
        fish.AddComponent<ItemObject>().itemAsset = kind;
        FishCatcher::OnCaught(fish);
    }
    // The icons in flight: every image on the HUD's canvas but the counter.
    std::vector<const tide::Image*> Flying() {
        std::vector<const tide::Image*> out;
        tide::Transform& hud = scene().Find("/Hud")->transform;
        // The counter is a child of the canvas too, but drops out because it has no Image.
        for (int i = 0; i < hud.childCount(); ++i)
            if (const auto* image = hud.GetChild(i).sceneObject().GetComponent<tide::Image>()) out.push_back(image);
        return out;
    }
};

TEST_F(CatchFeedbackTest, EachCatchFliesItsKindsOwnIconAndAKindWithoutOneFliesTheStandIn) {
    Catch(Kind("icon_tuna"));
    Catch(Kind("icon_cod"));
    Catch(Kind(""));
    Frames(1);
    const std::vector<const tide::Image*> flying = Flying();
    ASSERT_EQ(flying.size(), 3u);
    // The orange is the template's #ff8a3d as fractions of 255. A kind's own sprite is expected
    // untinted, so the template's colour must not carry over to it.
    const tide::Color white{}, orange{1, 138 / 255.0f, 61 / 255.0f, 1};
    const struct {
        std::string sprite;
        tide::Color color;
    } expected[] = {{"icon_tuna", white}, {"icon_cod", white}, {"fish", orange}};
    // Icons are matched to catches by position, so they must be in the canvas in the order of the
    // catches.
    for (size_t i = 0; i < flying.size(); ++i) {
        EXPECT_EQ(flying[i]->sprite, expected[i].sprite) << i;
        EXPECT_NEAR(flying[i]->color.g, expected[i].color.g, 0.01f) << i;
        EXPECT_NEAR(flying[i]->color.b, expected[i].color.b, 0.01f) << i;
    }
    Frames(40);  // past the flight: they land and go
    EXPECT_TRUE(Flying().empty());
}

// On a tall screen the view widens to keep its width: the icon leaves from where the fish is seen.
TEST_F(CatchFeedbackTest, TheIconLeavesFromWhereTheFittedViewShowsTheFish) {
    // 780 / 1688 is about 0.46, narrower than the 0.5625 set below, so the fitting takes effect.
    engine.SetScreenSize({780, 1688});
    tide::Camera& view = *scene().Find("/View")->GetComponent<tide::Camera>();
    view.fitAspect = 0.5625f;
    // Off centre on both axes, since a point in the middle of the view would land in the same
    // place with or without the fitting.
    const glm::vec3 fish{3, 4, 0};
    Catch(Kind(""), fish);
    // No frame runs after the catch, so the icon is still at its starting point.
    const std::vector<const tide::Image*> flying = Flying();
    ASSERT_EQ(flying.size(), 1u);
    const glm::vec2 at = flying[0]->GetComponent<tide::RectTransform>()->ScreenRect().center();
    const glm::vec3 seen = tide::WorldToScreenPoint(view.View(), fish);
    EXPECT_NEAR(at.x, seen.x, 0.5f);
    EXPECT_NEAR(at.y, seen.y, 0.5f);
}

}  // namespace
}  // namespace raft
