/*
 * Drives a camera carried by a submarine through dives and returns, and checks how its pose and
 * field of view pass between a rest pose used under water and a surface pose. The fixture builds
 * both objects, and each At call sets a height and runs one frame so that the component can react.
 * The view is a child of the submarine, so poses are compared in local space, while being above or
 * below the water is judged by world height against y = 0. The last two tests also read the render
 * system, to see what is shown when cameras switch.
 */
#include <gtest/gtest.h>

#include <glm/trigonometric.hpp>

#include <cmath>

#include "fx/SurfacingCamera.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Rotation.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace raft {
namespace {

class SurfacingCameraTest : public tide::test::EngineTest {
protected:
    tide::SceneObject& sub = Make("Submarine");
    tide::SceneObject& view = Make("View", &sub);
    tide::Camera* lens = nullptr;
    SurfacingCamera* lift = nullptr;
    const glm::vec3 rest{0, 0.9f, -14.5f};

    void SetUp() override {
        sub.transform.SetPosition({0.6f, -0.2f, -3.7f});  // moored, where every dive starts
        // The view is off while it is put together, so the component first becomes active with its
        // fields filled in and with the rest pose and 58 degree lens already in place.
        view.SetActive(false);
        view.transform.SetLocalPosition(rest);
        lens = &view.AddComponent<tide::Camera>();
        lens->fieldOfView = 58;
        lift = &view.AddComponent<SurfacingCamera>();
        lift->submarine = tide::Ref<tide::SceneObject>(&sub);
        lift->liftFrom = 1.6f;
        lift->liftTo = 0.3f;
        lift->surfaceOffset = {3.5f, 3.4f, -6};
        lift->surfaceAim = {-0.3f, 0.4f, 0.8f};
        lift->surfaceFieldOfView = 50;
        view.SetActive(true);
    }
    void At(float y) {
        sub.transform.SetPosition({0.6f, y, -3.7f});
        Frames(1);
    }
};

TEST_F(SurfacingCameraTest, RisesOutOfTheWaterWithTheSubmarineOnlyAfterItHasBeenDown) {
    At(-0.2f);
    EXPECT_EQ(view.transform.localPosition(), rest) << "the dive starts at the surface under the water's view";
    EXPECT_EQ(lens->fieldOfView, 58);
    At(-6);
    At(-1.6f);
    EXPECT_EQ(view.transform.localPosition(), rest) << "deep down nothing moves";
    // Depth 0.95 is midway between liftFrom and liftTo, (1.6 - 0.95) / (1.6 - 0.3) = 0.5. The wide
    // bounds leave the shape of the blend open.
    At(-0.95f);
    const float half = lift->lift();
    EXPECT_GT(half, 0.2f);
    EXPECT_LT(half, 0.8f);
    EXPECT_GT(lens->fieldOfView, 50);
    EXPECT_LT(lens->fieldOfView, 58);

    At(-0.115f);  // pressed against the surface
    EXPECT_EQ(lift->lift(), 1);
    EXPECT_EQ(view.transform.localPosition(), lift->surfaceOffset);
    EXPECT_EQ(lens->fieldOfView, 50);
    const glm::vec3 look = view.transform.localRotation() * glm::vec3(0, 0, 1);
    // surfaceOffset and surfaceAim are both relative to the submarine, so their difference is the
    // expected look direction in the view's parent space. A dot product of 1 between unit vectors
    // means the same direction.
    EXPECT_NEAR(glm::dot(look, glm::normalize(lift->surfaceAim - lift->surfaceOffset)), 1, 1e-5f);

    At(-5);
    EXPECT_EQ(view.transform.localPosition(), rest) << "back down, back under";
    // After the dive to 5, depth 0.2 lies above liftTo and lifts the view fully, so switching it
    // off has to bring the rest pose back, and without waiting for a frame.
    At(-0.2f);
    view.SetActive(false);
    EXPECT_EQ(view.transform.localPosition(), rest) << "put away at rest";
    view.SetActive(true);
    // The same depth lifted the view a moment ago; switching it off and on has made it forget that
    // the submarine had been down.
    At(-0.2f);
    EXPECT_EQ(lift->lift(), 0) << "the next dive starts under again";
}

TEST_F(SurfacingCameraTest, StaysUnderTheWaterUntilTheSubmarineBreaksItThenRisesWithIt) {
    lift->liftFrom = 2.2f;
    lift->liftTo = 0.15f;
    lift->breakDepth = 0.5f;
    At(-6);
    // Starts far below any height reached here, so the first step passes the check against the
    // previous one.
    float last = -1e9f;
    // Rising by 5 cm a frame, as a submarine at full speed does in about half a frame.
    for (int i = 0; i <= 41; ++i) {
        // The 42 steps run from 2.2, which is liftFrom, to 2.2 - 0.05 * 41 = 0.15, which is
        // liftTo, so the last one completes the lift.
        const float depth = 2.2f - 0.05f * i;
        At(-depth);
        const float y = view.transform.position().y;
        if (depth > lift->breakDepth) EXPECT_LT(y, 0) << "the submarine still under: the view too, at depth " << depth;
        EXPECT_GT(y, last - 0.25f) << "no lurch down, at depth " << depth;
        last = y;
        // The submarine stays near the middle of the picture all the way up.
        const glm::vec3 toSub = glm::normalize(sub.transform.position() - view.transform.position());
        // Both vectors have length 1, so a dot product above cos 20°, about 0.94, keeps the
        // submarine within 20 degrees of the view's axis.
        EXPECT_GT(glm::dot(toSub, view.transform.forward()), std::cos(glm::radians(20.0f))) << "at depth " << depth;
    }
    EXPECT_EQ(lift->lift(), 1);
    EXPECT_EQ(view.transform.localPosition(), lift->surfaceOffset) << "above the water at the end";
}

TEST_F(SurfacingCameraTest, FollowingTheDiveItComesOnAtTheSurfacePoseAtOnceAndGoesUnderWithTheSubmarine) {
    tide::SceneObject& entry = Make("Entry");
    // This is the mooring plus surfaceOffset: (0.6, -0.2, -3.7) + (3.5, 3.4, -6). Changing either
    // one breaks the match that lets the views switch without a jump.
    entry.transform.SetPosition({4.1f, 3.2f, -9.7f});
    entry.AddComponent<tide::Camera>();
    view.SetActive(false);
    lift->liftFrom = 2.2f;
    lift->liftTo = 0.2f;
    lift->breakDepth = 0.5f;
    // Set while the view is off, so the mode is already in force when the view comes on. Without
    // it a view at the mooring would start at rest, as the first test shows.
    lift->followDive = true;
    Frames(2);
    tide::RenderSystem& shown = engine.System<tide::RenderSystem>();
    ASSERT_EQ(shown.viewPose().position, entry.transform.position());
    // The switch at the mooring: no glide from the entry's view, which the surface pose matches.
    entry.SetActive(false);
    view.SetActive(true);
    Frames(1);
    EXPECT_FALSE(shown.gliding());
    EXPECT_EQ(view.transform.localPosition(), lift->surfaceOffset);
    EXPECT_NEAR(glm::distance(shown.viewPose().position, sub.transform.position() + lift->surfaceOffset), 0, 1e-4f);
    // The dive: 6 m in 2 s. The view goes under once the submarine does and keeps it in sight.
    for (int i = 1; i <= 120; ++i) {
        // Ends at y = -6.2, far deeper than liftFrom, so the blend has run all the way back to the
        // rest pose.
        At(-0.2f - 0.05f * i);
        const float depth = -sub.transform.position().y;
        if (depth > lift->breakDepth) EXPECT_LT(view.transform.position().y, 0) << "at depth " << depth;
        const glm::vec3 toSub = glm::normalize(sub.transform.position() - view.transform.position());
        EXPECT_GT(glm::dot(toSub, view.transform.forward()), std::cos(glm::radians(20.0f))) << "at depth " << depth;
    }
    EXPECT_EQ(view.transform.localPosition(), rest);
}

TEST_F(SurfacingCameraTest, PutAwayItCutsTheViewToTheMooringsFramingAndTheViewGlidesOnFromThere) {
    tide::SceneObject& home = Make("Home");
    home.transform.SetPosition({4.1f, 3.2f, -9.7f});
    // Home stays inactive to the end, so its framing can reach the screen only through homeView.
    home.SetActive(false);
    tide::Camera& homeLens = home.AddComponent<tide::Camera>();
    homeLens.fieldOfView = 50;
    tide::SceneObject& raftView = Make("RaftView");
    raftView.transform.SetPosition({0, 9, -10});
    raftView.SetActive(false);
    raftView.AddComponent<tide::Camera>();
    lift->homeView = tide::Ref<tide::Camera>(&homeLens);
    At(-6);
    At(-2.4f);  // where the return meets the dock, still under water
    tide::RenderSystem& shown = engine.System<tide::RenderSystem>();
    // At depth 2.4 the lift has not begun, since liftFrom is 1.6, so the view is at -2.4 + 0.9 =
    // -1.5. A glide from here would cross the surface.
    ASSERT_LT(shown.viewPose().position.y, 0);
    // The return: the raft's view comes on, this one goes, the submarine is put back at its mooring.
    raftView.SetActive(true);
    // The switch and the submarine's move all happen before the next frame, so that frame must
    // show home's framing although the view's parent has already moved.
    view.SetActive(false);
    sub.transform.SetPosition({0.6f, -0.2f, -3.7f});
    Frames(1);
    EXPECT_EQ(shown.viewPose().position, home.transform.position()) << "no glide from under water to the raft";
    EXPECT_EQ(shown.viewPose().fieldOfView, 50);
    // The glide runs from home's height of 3.2 up to 9, so a height of 3 or less would mean that
    // it began elsewhere. It has these 30 frames to arrive.
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        EXPECT_GT(shown.viewPose().position.y, 3) << "the glide to the raft stays above the water, frame " << i;
    }
    EXPECT_EQ(shown.viewPose().position, raftView.transform.position());
}

}  // namespace
}  // namespace raft
