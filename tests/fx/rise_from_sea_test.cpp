/*
 * Checks a raft part that starts below its place and rises to it with a splash when shown in play,
 * but is simply there when shown at the start. Hiding it puts it back at its place, so a later
 * rise does not begin from a half-risen height.
 */
#include <gtest/gtest.h>

#include "fx/RiseFromSea.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace raft {
namespace {

class RiseFromSeaTest : public tide::test::EngineTest {
protected:
    tide::SceneObject& part = Make("Part");
    tide::SceneObject& splash = Make("Splash", &part);
    const glm::vec3 rest{3, 0, 1};

    void SetUp() override {
        part.transform.SetLocalPosition(rest);
        part.SetActive(false);
        splash.SetActive(false);
        auto& rise = part.AddComponent<RiseFromSea>();
        rise.depth = 3;
        rise.time = 0.5f;
        rise.splash = tide::Ref<tide::SceneObject>(&splash);
    }
    float Height() const { return part.transform.localPosition().y; }
};

TEST_F(RiseFromSeaTest, APartShownInPlayRisesToItsPlaceAndOneShownAtTheStartIsSimplyThere) {
    Frames(1);  // the first frame: a saved raft coming back
    part.SetActive(true);
    EXPECT_EQ(part.transform.localPosition(), rest);
    EXPECT_FALSE(splash.activeSelf());
    Frames(3);
    EXPECT_EQ(part.transform.localPosition(), rest);

    part.SetActive(false);
    part.SetActive(true);  // an unlock in play
    EXPECT_EQ(part.transform.localPosition(), rest - glm::vec3(0, 3, 0));
    EXPECT_TRUE(splash.activeSelf());
    // 10 frames are 0.17 s of the 0.5 s rise; the upper bound leaves room for a slight overshoot.
    Frames(10);
    EXPECT_GT(Height(), -3);
    EXPECT_LT(Height(), 0.5f) << "on its way up";
    part.SetActive(false);
    EXPECT_EQ(part.transform.localPosition(), rest) << "hidden mid-rise, it is at its place";

    part.SetActive(true);
    // 40 frames, or 0.67 s, outlast the rise.
    Frames(40);
    EXPECT_EQ(part.transform.localPosition(), rest) << "and it ends exactly there";
}

}  // namespace
}  // namespace raft
