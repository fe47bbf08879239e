// The inventory bars on the game's own HUD, with every kind caught, on the screens the game meets: a
// 9:16 phone, a tall phone with a notch and a home indicator, a wide desktop window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "inventory/FishUIElement.h"
#include "inventory/InventorySystem.h"
#include "platform/reflect/SceneLibrary.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/RectTransform.h"
#include "support/GameScene.h"

namespace raft::test {
namespace {

struct Screen {
    const char* what;
    glm::ivec2 size;
};

class InventoryBarsHudTest : public ::testing::Test, protected GameScene {
protected:
    void SetUp() override {
        const tide::SceneLoadResult r = Load();
        ASSERT_TRUE(r.ok()) << r.Report();
        driver.RunFrames(2);
        // Every kind in the hold; the special ones marked as their first catch marks them.
        for (const auto& [name, asset] : tide::LibraryOf(engine.scene()).assets())
            if (auto kind = std::dynamic_pointer_cast<InventoryItemAsset>(asset)) {
                if (name == "goldfish" || name == "angelfish" || name == "ghostfish") kind->isSpecial = true;
                InventorySystem::Instance->Add(tide::AssetRef<InventoryItemAsset>(kind));
            }
        driver.RunFrames(1);
    }

    tide::UiRect Rect(const std::string& path) {
        return engine.scene().Find(path)->GetComponent<tide::RectTransform>()->ScreenRect();
    }
    std::vector<tide::UiRect> Cells(const char* bar) {
        std::vector<tide::UiRect> out;
        for (const tide::Transform* t : engine.scene().Find(std::string("/InventoryBars/") + bar)->transform.children())
            out.push_back(t->sceneObject().GetComponent<tide::RectTransform>()->ScreenRect());
        return out;
    }
};

TEST_F(InventoryBarsHudTest, EveryCellShowsOnScreenUnderTheCountersClearOfNotchThumbAndEachOther) {
    ASSERT_EQ(Cells("Ordinary").size(), 7u);
    ASSERT_EQ(Cells("Special").size(), 3u);
    const Screen screens[] = {{"9:16 phone", {1080, 1920}}, {"tall phone", {1080, 2400}}, {"window", {540, 960}},
                              {"wide window", {1600, 900}}};
    for (const Screen& s : screens) {
        engine.SetScreenSize(s.size);
        const glm::vec2 screen(s.size);
        const float counters = std::max(Rect("/Hud/Money").max.y, Rect("/Hud/Fish").max.y);
        std::vector<tide::UiRect> all = Cells("Ordinary");
        for (const tide::UiRect& r : Cells("Special")) all.push_back(r);
        for (std::size_t i = 0; i < all.size(); ++i) {
            const tide::UiRect& r = all[i];
            EXPECT_GE(r.min.x, 0) << s.what << " cell " << i;
            EXPECT_LE(r.max.x, screen.x) << s.what << " cell " << i;
            EXPECT_GT(r.min.y, counters) << s.what << " cell " << i << " is under the counters";
            // A notch or a status bar takes up to about the top 5% of a tall phone.
            EXPECT_GT(r.min.y, 0.05f * screen.y) << s.what << " cell " << i;
            if (screen.y > screen.x) EXPECT_LT(r.max.y, 0.3f * screen.y) << s.what << " cell " << i << " is in the thumb's way";
            for (std::size_t j = 0; j < i; ++j) {
                const tide::UiRect& o = all[j];
                const bool apart = r.min.x >= o.max.x || o.min.x >= r.max.x || r.min.y >= o.max.y || o.min.y >= r.max.y;
                EXPECT_TRUE(apart) << s.what << ": cells " << j << " and " << i << " overlap";
            }
        }
    }
    engine.SetScreenSize({540, 960});
    EXPECT_GE(Cells("Ordinary")[0].size().y, 64) << "an icon shows at least 64 pixels tall on the desktop window";
}

}  // namespace
}  // namespace raft::test
