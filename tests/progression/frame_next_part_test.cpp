/*
 * Switches a view object off and on while the listed parts become active one by one, and checks
 * where the view stands after each showing. The pose is expected to follow the first part that is
 * still inactive.
 */
#include <gtest/gtest.h>

#include "progression/FrameNextPart.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace raft {
namespace {

using FrameNextPartTest = tide::test::EngineTest;

TEST_F(FrameNextPartTest, EachShowingLooksAtThePartComingUpNext) {
    tide::SceneObject& second = Make("Part2");
    tide::SceneObject& third = Make("Part3");
    tide::SceneObject& thirdView = Make("AquariumView");
    thirdView.transform.SetPosition({1.5f, 8.5f, -6});
    second.SetActive(false);
    third.SetActive(false);
    tide::SceneObject& view = Make("UpgradeView");
    view.transform.SetPosition({-1, 8.5f, -6});
    view.SetActive(false);
    auto& frame = view.AddComponent<FrameNextPart>();
    frame.parts = {tide::Ref<tide::SceneObject>(&second), tide::Ref<tide::SceneObject>(&third)};
    // Paired with parts by index: the empty first entry leaves the view at its own pose for Part2,
    // and the second lends AquariumView's position for Part3.
    frame.views = {tide::Ref<tide::SceneObject>(), tide::Ref<tide::SceneObject>(&thirdView)};

    view.SetActive(true);  // the second unlock: its own pose
    EXPECT_EQ(view.transform.position(), glm::vec3(-1, 8.5f, -6));
    second.SetActive(true);
    view.SetActive(false);
    view.SetActive(true);  // the third
    EXPECT_EQ(view.transform.position(), glm::vec3(1.5f, 8.5f, -6));
    third.SetActive(true);
    view.SetActive(false);
    view.SetActive(true);  // nothing left to come: it stays
    EXPECT_EQ(view.transform.position(), glm::vec3(1.5f, 8.5f, -6));
}

}  // namespace
}  // namespace raft
