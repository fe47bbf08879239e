/*
 * Checks a body that hops in an arc from a hatch to its place, growing to full size, when its
 * hidden parent is shown again in play. The body is the player's child, so hiding the player also
 * ends the hop and restores the body's position and scale.
 */
#include <gtest/gtest.h>

#include "fx/HopIn.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace raft {
namespace {

class HopInTest : public tide::test::EngineTest {
protected:
    tide::SceneObject& player = Make("Player");
    tide::SceneObject& body = Make("Body", &player);
    tide::SceneObject& hatch = Make("Hatch");

    void SetUp() override {
        player.transform.SetPosition({0, 0.3f, 0.2f});
        hatch.transform.SetPosition({0.6f, 0.1f, -3.7f});
        // Hidden before the hop is added, so its first showing is the one the test makes.
        player.SetActive(false);
        auto& hop = body.AddComponent<HopIn>();
        hop.from = tide::Ref<tide::SceneObject>(&hatch);
        hop.height = 1.4f;
        hop.time = 0.45f;
        hop.fromScale = 0.5f;
    }
};

TEST_F(HopInTest, BackInPlayTheBodyHopsFromTheHatchToItsPlaceAndAtTheStartItIsSimplyThere) {
    Frames(1);
    player.SetActive(true);  // the first frame: the game starting
    EXPECT_EQ(body.transform.localPosition(), glm::vec3(0));
    EXPECT_EQ(body.transform.localScale(), glm::vec3(1));

    player.SetActive(false);  // diving
    Frames(2);
    player.SetActive(true);  // back from a dive
    EXPECT_NEAR(glm::distance(body.transform.position(), hatch.transform.position()), 0, 1e-5f);
    EXPECT_EQ(body.transform.localScale(), glm::vec3(0.5f));
    EXPECT_EQ(player.transform.position(), glm::vec3(0, 0.3f, 0.2f)) << "only the body moves";
    // 13 frames at 60 a second are 0.22 s of the 0.45 s hop.
    Frames(13);  // about half way
    const glm::vec3 mid = body.transform.position();
    // The hop's ends lie at heights 0.1 and 0.3, so a straight path would never rise above 0.3.
    EXPECT_GT(mid.y, 0.3f + 0.5f) << "over an arc, not along the line";
    EXPECT_LT(mid.z, 0.2f);
    player.SetActive(false);
    EXPECT_EQ(body.transform.localPosition(), glm::vec3(0)) << "hidden mid-hop, it is back in place";
    EXPECT_EQ(body.transform.localScale(), glm::vec3(1));

    player.SetActive(true);
    Frames(40);
    EXPECT_EQ(body.transform.localPosition(), glm::vec3(0));
    EXPECT_EQ(body.transform.localScale(), glm::vec3(1));
}

}  // namespace
}  // namespace raft
