/*
 * Checks which camera gives the view, what counts as seen from it, and which pose the render
 * system shows while the view passes from one camera to another. Most tests place cameras and
 * boxes through the fixture and ask isVisible without running a frame, so an answer has to follow
 * a change to a camera, an object or the screen at once. The glide and cut tests do run frames,
 * because the shown pose advances with them. The later tests work without a scene of boxes: they
 * compare two ways of computing the same bounds or frustum answer, and follow a camera's Render
 * into a texture.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <random>

#include <cmath>

#include <glm/trigonometric.hpp>

#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Rotation.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

// Boxes get no mesh, and the tests count on such a renderer being a unit cube, so the half size in
// the sums below is 0.5.
class VisibilityTest : public test::EngineTest {
protected:
    // The camera starts active at the origin looking along +z, and takes the view from the ones
    // made before it.
    Camera& AddCamera(const char* name) { return Make(name).AddComponent<Camera>(); }
    MeshRenderer& Box(const char* name, glm::vec3 at) {
        SceneObject& o = Make(name);
        o.transform.SetPosition(at);
        return o.AddComponent<MeshRenderer>();
    }
};

TEST_F(VisibilityTest, MostRecentlyActivatedLiveCameraGivesTheView) {
    SceneObject* a;
    SceneObject* b;
    SceneObject* c;
    {
        // C is turned off inside the batch, so the load as a whole leaves A and B active, and B,
        // the later one, wins.
        Scene::Batch load(scene());
        a = &AddCamera("A").sceneObject();
        b = &AddCamera("B").sceneObject();
        c = &AddCamera("C").sceneObject();
        c->SetActive(false);
    }
    // Asks Camera::Main afresh on each call, with "none" standing for no live camera, so every
    // step below sees the current answer.
    auto view = [] { return Camera::Main() ? Camera::Main()->sceneObject().name : std::string("none"); };
    EXPECT_EQ(view(), "B") << "of the cameras loaded active, the last one";
    c->SetActive(true);
    EXPECT_EQ(view(), "C");
    c->SetActive(false);
    EXPECT_EQ(view(), "B") << "back to the most recent of the others";
    // Switching off the component counts like switching off its object, and switching it on again
    // makes B the most recent once more.
    b->GetComponent<Camera>()->SetEnabled(false);
    EXPECT_EQ(view(), "A");
    b->GetComponent<Camera>()->SetEnabled(true);
    EXPECT_EQ(view(), "B");
    a->SetActive(true);
    EXPECT_EQ(view(), "B") << "activating an active object changes nothing";
    // Destroy only marks the object, yet the view has to move on before the frame that frees it.
    // After that frame b dangles and is not touched again.
    Destroy(*b);
    EXPECT_EQ(view(), "A") << "a camera marked for destruction no longer gives the view";
    Frames(1);
    a->SetActive(false);
    EXPECT_EQ(view(), "none");
}

TEST_F(VisibilityTest, FrustumTestAgainstTheViewCamera) {
    // Placed where a default camera would see it, so the only reason for the false is that there
    // is no camera.
    Box("Early", {0, 0, 10});
    EXPECT_FALSE(scene().Find("/Early")->GetComponent<MeshRenderer>()->isVisible()) << "no camera, nothing seen";

    AddCamera("Cam");  // at the origin looking along +z; 60 degrees tall, 540 x 960
    // Each box reaches 0.5 to either side. At 10 m the top edge is 5.77: 5.5 - 0.5 = 5.0 is
    // inside, 7 - 0.5 = 6.5 is outside, even at the box's far face, where the edge has risen to
    // 6.06. Sideways, 3.6 - 0.5 = 3.1 is under 3.25, while 4 - 0.5 = 3.5 is past even the far
    // face's 3.41. The box at 1002 begins at 1001.5, beyond the far plane at 1000.
    struct Case {
        const char* name;
        glm::vec3 at;
        bool seen;
    } cases[] = {
        {"ahead", {0, 0, 10}, true},
        {"behind", {0, 0, -10}, false},
        {"above the top edge", {0, 7, 10}, false},  // tan 30 x 10 = 5.77, plus half the box
        {"just inside the top edge", {0, 5.5f, 10}, true},
        {"past the side edge", {4, 0, 10}, false},  // half width 5.77 x 0.5625 = 3.25
        {"straddling the side edge", {3.6f, 0, 10}, true},
        {"past the far plane", {0, 0, 1002}, false},
        {"before the near plane", {0, 0, -0.3f}, false},
    };
    // Every box is named after its case, which is how the one ahead is found again below.
    for (const auto& c : cases) EXPECT_EQ(Box(c.name, c.at).isVisible(), c.seen) << c.name;

    MeshRenderer& ahead = *scene().Find("/ahead")->GetComponent<MeshRenderer>();
    ahead.SetEnabled(false);
    EXPECT_FALSE(ahead.isVisible());
    // Enabled again first, so that the next false comes from the inactive object alone.
    ahead.SetEnabled(true);
    ahead.sceneObject().SetActive(false);
    EXPECT_FALSE(ahead.isVisible());
}

TEST_F(VisibilityTest, SwitchingTheViewChangesWhatIsSeenAtOnce) {
    Camera& raft = AddCamera("Raft");
    Camera& sea = AddCamera("Sea");
    // Sea sits 50 m down, level with the fish, which is far below what Raft sees from the origin.
    sea.transform().SetPosition({0, -50, 0});
    sea.sceneObject().SetActive(false);
    MeshRenderer& fish = Box("Fish", {0, -50, 10});
    EXPECT_FALSE(fish.isVisible());
    sea.sceneObject().SetActive(true);
    EXPECT_TRUE(fish.isVisible());
    // Sea already has the view, so losing the other camera must not disturb it.
    raft.sceneObject().SetActive(false);
    EXPECT_TRUE(fish.isVisible());
    sea.transform().SetForward({0, 0, -1});
    EXPECT_FALSE(fish.isVisible()) << "the camera turned away within the frame";
}

TEST_F(VisibilityTest, TheViewGlidesToANewCameraAndSeesWhatTheGlideShows) {
    Camera& raft = AddCamera("Raft");
    Camera& sea = AddCamera("Sea");
    sea.transform().SetPosition({40, 0, 0});
    sea.sceneObject().SetActive(false);
    MeshRenderer& between = Box("Between", {20, 0, 10});  // seen by neither camera alone
    MeshRenderer& ahead = Box("Ahead", {40, 0, 10});
    // Shows one frame from Raft, so that the glide has a pose to start from.
    Frames(1);
    RenderSystem& view = engine.System<RenderSystem>();
    sea.sceneObject().SetActive(true);
    raft.sceneObject().SetActive(false);
    // Between is not seen yet: no frame of the glide has run, and it lies 20 m to the side of both
    // cameras, where the view is only 3.25 m wide to each side at its depth.
    EXPECT_FALSE(between.isVisible());
    Frames(1);
    ASSERT_TRUE(view.gliding()) << "headless frames glide as the window does";
    EXPECT_EQ(view.viewPose().position, glm::vec3(0)) << "a glide starts where the view was";
    // At 60 frames a second the glide takes 24 frames, 0.4 s. After 12 of them x is half of 40,
    // which puts Between straight ahead and leaves Ahead 20 m off to the side.
    Frames(12);  // 0.2 s in: half way
    EXPECT_NEAR(view.viewPose().position.x, 20, 0.01);
    EXPECT_TRUE(between.isVisible()) << "culled from the glide's pose";
    EXPECT_FALSE(ahead.isVisible());
    Frames(12);
    EXPECT_FALSE(view.gliding());
    EXPECT_EQ(view.viewPose().position, glm::vec3(40, 0, 0));
    EXPECT_FALSE(between.isVisible());
    EXPECT_TRUE(ahead.isVisible());
}

TEST_F(VisibilityTest, ACutShowsItsPoseAtOnceAndGlidesFromThereToTheViewOrShowsTheViewAtOnce) {
    Camera& raft = AddCamera("Raft");
    Camera& sea = AddCamera("Sea");
    sea.transform().SetPosition({40, 0, 0});
    // Sea, made last, has the view, and the first frame shows it without a glide, as there is no
    // earlier pose to come from.
    Frames(1);
    RenderSystem& view = engine.System<RenderSystem>();
    ASSERT_EQ(view.viewPose().position, glm::vec3(40, 0, 0));
    // The view switches back and, in the same frame, cuts to a pose of its own.
    sea.sceneObject().SetActive(false);
    // The cut's pose has its own position, an unturned rotation and a 30 degree lens. It replaces
    // (40, 0, 0) as the start of the glide that turning Sea off sets going towards Raft.
    view.CutFrom({{0, 10, 0}, glm::quat(1, 0, 0, 0), 30});
    Frames(1);
    EXPECT_EQ(view.viewPose().position, glm::vec3(0, 10, 0)) << "the cut's pose, not the last one shown";
    EXPECT_EQ(view.viewPose().fieldOfView, 30);
    EXPECT_TRUE(view.gliding());
    // Raft is at the origin, so half of the 24 frames bring y from 10 down to 5.
    Frames(12);
    EXPECT_NEAR(view.viewPose().position.y, 5, 0.01) << "half way to the view camera";
    Frames(12);
    EXPECT_FALSE(view.gliding());
    EXPECT_EQ(view.viewPose().position, raft.transform().position());
    // A cut without a switch glides back to the same camera.
    view.CutFrom(RenderSystem::PoseOf(sea));
    // Sea is inactive here and only lends its pose, so Raft remains the view camera and the glide
    // leads back to it. One frame shows the cut, the next 24 complete the glide.
    Frames(1);
    EXPECT_EQ(view.viewPose().position, glm::vec3(40, 0, 0));
    Frames(24);
    EXPECT_EQ(view.viewPose().position, glm::vec3(0)) << "one cut, then the view is its camera's again";
    // A switch with a plain cut shows the new camera at once and follows it as it moves.
    sea.sceneObject().SetActive(true);
    // Cancels the glide that activating Sea would otherwise start in the next frame.
    view.Cut();
    Frames(1);
    EXPECT_FALSE(view.gliding());
    EXPECT_EQ(view.viewPose().position, glm::vec3(40, 0, 0));
    // Moving the view camera is not a switch, so the new position shows in the very next frame
    // with no glide.
    sea.transform().SetPosition({40, -5, 0});
    Frames(1);
    EXPECT_EQ(view.viewPose().position, glm::vec3(40, -5, 0));
}

TEST_F(VisibilityTest, OrthographicCameraAndRotatedCamera) {
    Camera& cam = AddCamera("Cam");
    cam.orthographic = true;
    // The size is half the view's height: a box is seen up to 2 + 0.5 = 2.5, so 2.4 is in and 2.6
    // is out, however far away it is.
    cam.orthographicSize = 2;
    EXPECT_TRUE(Box("In", {0, 2.4f, 50}).isVisible());
    EXPECT_FALSE(Box("Out", {0, 2.6f, 50}).isVisible());
    cam.orthographic = false;
    // The camera now looks along +x, so the box on that axis is seen and the one on its old axis
    // is not.
    cam.transform().LookAt({10, 0, 0});
    EXPECT_TRUE(Box("Right", {10, 0, 0}).isVisible());
    EXPECT_FALSE(Box("Ahead", {0, 0, 10}).isVisible());
}

TEST_F(VisibilityTest, SkinnedMeshIsSeenWhereverABoneIs) {
    AddCamera("Cam");
    SceneObject& fish = Make("Fish");
    fish.transform.SetPosition({0, 0, -20});  // behind the camera
    SceneObject& tip = Make("Tip", &fish);
    auto& skin = fish.AddComponent<SkinnedMeshRenderer>();
    // The bounds are built from where these objects are, so moving a bone is enough to change the
    // answer without touching the renderer.
    skin.bones = {Ref<SceneObject>(&fish), Ref<SceneObject>(&tip)};
    EXPECT_FALSE(skin.isVisible());
    // The position is in world space: the tip lands at z = 20 although its parent is at -20.
    tip.transform.SetPosition({0, 0, 20});
    EXPECT_TRUE(skin.isVisible());
    // Exactly 20, as a bone counts as a point with no margin around it.
    EXPECT_EQ(skin.bounds().max().z, 20);
}

TEST_F(VisibilityTest, ScreenAndLensChangesCountAtOnce) {
    Camera& cam = AddCamera("Cam");
    MeshRenderer& side = Box("Side", {4, 0, 10});  // past the side edge in portrait
    EXPECT_FALSE(side.isVisible());
    // The half width at 10 m grows from 3.25 to 5.77 x 960 / 540 = 10.3, well past the box's inner
    // side at 3.5.
    engine.SetScreenSize({960, 540});
    EXPECT_TRUE(side.isVisible()) << "a landscape screen is wider";
    engine.SetScreenSize({540, 960});
    EXPECT_FALSE(side.isVisible());
    // Twice the angle is far more than twice the width: tan 60 x 10 x 0.5625 = 9.7.
    cam.fieldOfView = 120;
    EXPECT_TRUE(side.isVisible());
    cam.fieldOfView = 60;
    cam.farClipPlane = 5;
    EXPECT_FALSE(Box("Ahead", {0, 0, 10}).isVisible());
    // Put back so that the near plane alone hides the box, which ends at z = 10.5, short of 20.
    cam.farClipPlane = 1000;
    cam.nearClipPlane = 20;
    EXPECT_FALSE(scene().Find("/Ahead")->GetComponent<MeshRenderer>()->isVisible());
}

// Fitted to 9:16, a taller screen keeps the width and sees more above and below; a wider one is as
// without the fit. What is culled and where the UI puts world points agree.
TEST_F(VisibilityTest, FittedToAnAspectATallerScreenKeepsTheWidth) {
    Camera& cam = AddCamera("Cam");
    cam.fieldOfView = 46;
    engine.SetScreenSize({540, 960});
    const float tan916 = std::tan(glm::radians(23.0f)) * 0.5625f;  // half the 9:16 view's width at 1 m
    // Unit boxes 30 m off: one inside the 9:16 side edge but outside a tall screen's, one just above.
    MeshRenderer& side = Box("Side", {tan916 * 30 - 0.2f, 0, 30});
    // Its lower side is 0.3 m above the top edge at 30 m, and still clear of that edge at the
    // box's far face.
    MeshRenderer& top = Box("Top", {0, std::tan(glm::radians(23.0f)) * 30 + 0.8f, 30});
    EXPECT_TRUE(side.isVisible());
    EXPECT_FALSE(top.isVisible());
    engine.SetScreenSize({780, 1688});
    // The half width at 30 m falls from 7.16 to 5.88, while the box begins at 6.46.
    EXPECT_FALSE(side.isVisible()) << "unfitted, a tall screen is narrower";
    cam.fitAspect = 0.5625f;
    EXPECT_TRUE(side.isVisible()) << "fitted, it keeps the width";
    EXPECT_TRUE(top.isVisible()) << "and sees higher";
    // Keeping the width on a narrower screen takes a taller lens: 0.2388 x 1688 / 780 = 0.517 is
    // the new half height at 1 m, a field of view of about 54.7 degrees in place of 46.
    EXPECT_NEAR(std::tan(glm::radians(cam.shownFieldOfView() * 0.5f)) * 780 / 1688, tan916, 1e-5f);
    const glm::vec3 edge{tan916 * 10, 0, 10};
    // A point on the right edge of the fitted view has to land on the last pixel column, 780.
    EXPECT_NEAR(WorldToScreenPoint(cam.View(), edge).x, 780, 0.05f) << "the UI sees the same lens";
    // Compared exactly, as the fit has to leave the angle alone from 9:16 upwards. 540 / 960 is
    // 0.5625 itself, the limit case.
    for (glm::ivec2 screen : {glm::ivec2{540, 960}, glm::ivec2{1600, 900}}) {
        engine.SetScreenSize(screen);
        EXPECT_EQ(cam.shownFieldOfView(), 46) << screen.x << " is not narrower than 9:16";
    }
}

TEST_F(VisibilityTest, AFitShiftPutsATallScreensExtraHeightAboveTheViewAndTheUiSeesTheSameLens) {
    Camera& cam = AddCamera("Cam");
    cam.fieldOfView = 46;
    cam.fitAspect = 0.5625f;
    // 1 puts all of the extra height above, -1 all of it below, and 0 splits it evenly.
    cam.fitShift = 1;
    const float t = std::tan(glm::radians(23.0f));  // half the 9:16 view's height at 1 m
    MeshRenderer& low = Box("Low", {0, -t * 30 - 0.8f, 30});  // just below the 9:16 view's bottom
    MeshRenderer& high = Box("High", {0, t * 30 + 0.8f, 30});
    engine.SetScreenSize({540, 960});
    EXPECT_EQ(cam.shownShift(), 0) << "a 9:16 screen has no extra height";
    EXPECT_FALSE(high.isVisible());
    engine.SetScreenSize({780, 1688});
    EXPECT_FALSE(low.isVisible()) << "all of the extra height above";
    EXPECT_TRUE(high.isVisible());
    // The whole height at 1 m is twice the shown half height, 2 x 0.517 = 1.033. With 0.424 kept
    // below the axis, 0.609 is left above, so the top edge at 10 m is at y = 6.09.
    const glm::vec3 bottom{0, -t * 10, 10}, top{0, (2 * std::tan(glm::radians(cam.shownFieldOfView() * 0.5f)) - t) * 10, 10};
    EXPECT_NEAR(WorldToScreenPoint(cam.View(), bottom).y, 1688, 0.05f) << "the 9:16 bottom edge stays the bottom";
    EXPECT_NEAR(WorldToScreenPoint(cam.View(), top).y, 0, 0.05f);
    // Goes from pixel and depth to the world and back, which only returns the same numbers if both
    // directions apply the same shift.
    const glm::vec3 back = ScreenToWorldPoint(cam.View(), {200, 300}, 10);
    EXPECT_NEAR(glm::distance(WorldToScreenPoint(cam.View(), back), glm::vec3(200, 300, 10)), 0, 1e-3f);
    cam.fitShift = -1;
    EXPECT_TRUE(low.isVisible()) << "all below";
    EXPECT_FALSE(high.isVisible());
    // Unshifted, the view reaches 15.5 m up and down at 30 m, and both boxes begin at about 13.0.
    cam.fitShift = 0;
    EXPECT_TRUE(low.isVisible()) << "half each way";
    EXPECT_TRUE(high.isVisible());
}

TEST_F(VisibilityTest, DestroyingTheViewHandsItOnThoughNobodyAskedBeforeTheFree) {
    Camera& front = AddCamera("Front");
    Camera& back = AddCamera("Back");
    back.transform().SetForward({0, 0, -1});
    MeshRenderer& ahead = Box("Ahead", {0, 0, 10});
    EXPECT_FALSE(ahead.isVisible()) << "the last camera made gives the view";
    // Keep queries out of the gap between these two calls: the freeing alone must pass the view to
    // Front.
    Destroy(back.sceneObject());
    Frames(1);  // frees the camera, unasked in between
    EXPECT_EQ(Camera::Main(), &front);
    EXPECT_TRUE(ahead.isVisible());
    // A camera made after the free takes over as usual, and facing away it hides the box again.
    Camera& again = AddCamera("Again");
    again.transform().SetForward({0, 0, -1});
    EXPECT_FALSE(ahead.isVisible());
}

// The box around a pose without its matrix matches the box through the matrix, negative scales and
// off-centre boxes included.
TEST(BoundsTest, TransformedByAPoseMatchesTheMatrix) {
    struct Case {
        glm::vec3 position, euler, scale;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
        {{1, -2, 3}, {0, 90, 0}, {1, 1, 1}},
        {{5, 0, -1}, {30, 45, 60}, {2, 0.5f, 3}},
        {{-3, 4, 0}, {-80, 10, 170}, {-1, 2, -0.25f}},
    };
    // The z size is negative on purpose. Sizes are compared with their signs below, so both routes
    // must treat it alike.
    const Bounds box{{0.5f, -1, 2}, {1, 3, -0.5f}};
    for (const Case& c : cases) {
        const glm::quat q = QuatFromEuler(c.euler);
        // Reads from right to left: scale, then rotate, then move. Transformed with a pose has to
        // follow the same order.
        const glm::mat4 m =
            glm::translate(glm::mat4(1), c.position) * glm::mat4_cast(q) * glm::scale(glm::mat4(1), c.scale);
        const Bounds a = box.Transformed(c.position, q, c.scale), b = box.Transformed(m);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(a.center[i], b.center[i], 1e-5f) << c.euler.x << " " << c.euler.y << " axis " << i;
            EXPECT_NEAR(a.size[i], b.size[i], 1e-5f) << c.euler.x << " " << c.euler.y << " axis " << i;
        }
    }
}

TEST(FrustumTest, CullerGivesTheFrustumsAnswers) {
    const glm::quat turned = QuatFromEuler({20, -35, 10});
    // The quaternion {1, 0, 0, 0} has w first and means no turn. Each kind of frustum is tried
    // both unturned and turned.
    const Frustum frustums[] = {
        Frustum::Perspective({0, 0, 0}, {1, 0, 0, 0}, 60, 0.5625f, 0.3f, 100),
        Frustum::Perspective({3, -1, 2}, turned, 40, 1.5f, 1, 50),
        Frustum::Orthographic({0, 0, -10}, {1, 0, 0, 0}, 5, 0.5625f, 0.3f, 100),
        Frustum::Orthographic({1, 2, 3}, turned, 2, 2, 0.1f, 20),
    };
    // A fixed seed, so a box that fails comes up again on the next run.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> at(-30, 60), size(0, 6);
    for (const Frustum& f : frustums) {
        const FrustumCuller culler(f);
        int seen = 0, missed = 0;
        for (int i = 0; i < 2000; ++i) {
            // Braces evaluate from left to right, which keeps the order of the random draws fixed.
            // Negative z sizes are included, as the culler must agree on them too.
            const Bounds box{{at(random), at(random), at(random)}, {size(random), size(random), -size(random)}};
            const bool in = f.Intersects(box);
            ASSERT_EQ(culler.Intersects(box), in) << "box " << i;
            (in ? seen : missed)++;
        }
        // Two tests that always said the same thing would agree as well, so each frustum must both
        // see and miss some boxes.
        EXPECT_GT(seen, 0);
        EXPECT_GT(missed, 0);
    }
    // A box just touching a plane from outside counts as in; a hair further out, as out.
    const Frustum ortho = Frustum::Orthographic({0, 0, 0}, {1, 0, 0, 0}, 5, 1, 1, 10);
    // The top plane is at y = 5. The first box's lower side is at 6 - 1 = 5, the second's at 5.01.
    EXPECT_TRUE(FrustumCuller(ortho).Intersects({{0, 6, 5}, {1, 2, 1}}));
    EXPECT_FALSE(FrustumCuller(ortho).Intersects({{0, 6.01f, 5}, {1, 2, 1}}));
}

}  // namespace
}  // namespace tide

namespace tide {
namespace {

// Rendering into a target goes to whoever the render system names; without one it draws nothing.
TEST(RenderTargetTest, ACameraRendersThroughTheRenderSystemsRendererOrReportsWhyNot) {
    Engine engine;
    // Has to be in place before the first Render, as the errors are counted from what it captures.
    LogCapture log;
    Camera& camera = engine.scene().CreateObject("IconCamera").AddComponent<Camera>();
    EXPECT_FALSE(camera.Render());
    EXPECT_EQ(log.Count(LogLevel::Error, "Render needs a targetTexture"), 1);

    RenderTexture target(16, 16);
    // With a target set the first complaint is gone, and the lack of a renderer is reported
    // instead.
    camera.targetTexture = &target;
    EXPECT_FALSE(camera.Render());
    EXPECT_EQ(log.Count(LogLevel::Error, "nothing renders in this run"), 1);

    // Stands in for a real renderer: it notes which camera it was handed and fills every channel
    // with 7, a value the test can find again in the target.
    struct Fill : CameraRenderer {
        const Camera* seen = nullptr;
        bool RenderInto(const Camera& c, RenderTexture& t) override {
            seen = &c;
            t.SetPixels({t.width(), t.height(), std::vector<std::uint8_t>(t.width() * t.height() * 4, 7)});
            return true;
        }
    } fill;
    engine.System<RenderSystem>().SetCameraRenderer(&fill);
    EXPECT_TRUE(camera.Render());
    EXPECT_EQ(fill.seen, &camera);
    // The last pixel, so the fill must have reached the end of the texture.
    EXPECT_EQ(target.ReadPixels().At(15, 15).g, 7);
    // Fill would accept this target, so the refusal has to come before the renderer is asked.
    RenderTexture deep(16, 16, 32);
    camera.targetTexture = &deep;
    EXPECT_FALSE(camera.Render());
    EXPECT_EQ(log.Count(LogLevel::Error, "a 32-bit depth buffer"), 1);
}

}  // namespace
}  // namespace tide
