// The catch carried on the raft, on the game's own scene, seen through the raft camera: a full pile is
// a tidy column rising over the character, and never covers its head or eyes, whichever way it faces.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <string>
#include <vector>

#include "fish/StackManager.h"
#include "inventory/InventorySystem.h"
#include "platform/reflect/SceneLibrary.h"
#include "platform/render/Camera.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/CameraView.h"
#include "support/GameScene.h"

namespace raft::test {
namespace {

struct Disc {
    glm::vec2 centre;
    float radius;
};

class CarriedPileLookTest : public ::testing::Test, protected GameScene {
protected:
    void SetUp() override {
        const tide::SceneLoadResult r = Load();
        ASSERT_TRUE(r.ok()) << r.Report();
        engine.SetScreenSize({540, 960});
        driver.RunFrames(2);
        // A full hold: three kinds, several fish of each.
        int kinds = 0;
        for (const auto& [name, asset] : tide::LibraryOf(engine.scene()).assets())
            if (auto kind = std::dynamic_pointer_cast<InventoryItemAsset>(asset); kind && kinds < 3) {
                for (int n = 0; n < 4; ++n) InventorySystem::Instance->Add(tide::AssetRef<InventoryItemAsset>(kind));
                ++kinds;
            }
        ASSERT_EQ(kinds, 3);
        StackManager::Instance->AddFishOnPlayerBubblesNew();
        ASSERT_EQ(StackManager::Instance->allBubblesOnPlayer.size(), 3u);
    }

    tide::SceneObject& At(const std::string& path) {
        tide::SceneObject* o = engine.scene().Find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // A ball of world radius `r` as the raft camera draws it, in pixels.
    Disc Seen(const glm::vec3& centre, float r) {
        const tide::CameraView view = At("/RaftCamera").GetComponent<tide::Camera>()->View();
        const glm::vec3 c = tide::WorldToScreenPoint(view, centre);
        const glm::vec3 up = tide::WorldToScreenPoint(view, centre + view.rotation * glm::vec3(0, r, 0));
        return {{c.x, c.y}, glm::distance(glm::vec2(c), glm::vec2(up))};
    }
};

TEST_F(CarriedPileLookTest, AFullPileRisesInAColumnOverTheHeadWhicheverWayTheCharacterFaces) {
    const struct {
        const char* facing;
        glm::vec3 forward;
    } facings[] = {{"away from the camera", {0, 0, 1}},
                   {"towards the camera", {0, 0, -1}},
                   {"to the right", {1, 0, 0}},
                   {"to the left", {-1, 0, 0}}};
    tide::Transform& body = At("/Player/Body").transform;
    for (const auto& f : facings) {
        body.SetForward(f.forward);
        const tide::Transform& head = At("/Player/Body/Model/Head").transform;
        // The head's mesh is a unit-wide sphere scaled by the part and the model.
        const Disc face = Seen(head.position(), 0.5f * head.lossyScale().y);
        std::vector<Disc> column;
        for (const auto& b : StackManager::Instance->allBubblesOnPlayer)
            column.push_back(Seen(b->transform.position(), 0.5f * b->transform.lossyScale().y));
        for (std::size_t i = 0; i < column.size(); ++i) {
            const Disc& d = column[i];
            EXPECT_GE(glm::distance(d.centre, face.centre), d.radius + 0.6f * face.radius)
                << f.facing << ": bubble " << i << " covers the head";
            for (const char* eye : {"/Player/Body/Model/EyeL", "/Player/Body/Model/EyeR"})
                EXPECT_GT(glm::distance(d.centre, Seen(At(eye).transform.position(), 0).centre), d.radius)
                    << f.facing << ": bubble " << i << " covers " << eye;
            EXPECT_LT(d.centre.y, face.centre.y) << f.facing << ": bubble " << i << " is not over the head";
            if (i == 0) continue;
            const Disc& below = column[i - 1];
            EXPECT_NEAR(d.centre.x, below.centre.x, 0.25f * d.radius) << f.facing << ": the column leans at " << i;
            EXPECT_LT(d.centre.y, below.centre.y) << f.facing << ": bubble " << i << " is not above the one under it";
            EXPECT_LE(glm::distance(d.centre, below.centre), 2.2f * d.radius)
                << f.facing << ": a gap in the column under bubble " << i;
        }
    }
}

}  // namespace
}  // namespace raft::test
