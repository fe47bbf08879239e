#include <gtest/gtest.h>

#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

class VisibilityTest : public test::EngineTest {
protected:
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
        Scene::Batch load(scene());
        a = &AddCamera("A").gameObject();
        b = &AddCamera("B").gameObject();
        c = &AddCamera("C").gameObject();
        c->SetActive(false);
    }
    auto view = [] { return Camera::Main() ? Camera::Main()->gameObject().name : std::string("none"); };
    EXPECT_EQ(view(), "B") << "of the cameras loaded active, the last one";
    c->SetActive(true);
    EXPECT_EQ(view(), "C");
    c->SetActive(false);
    EXPECT_EQ(view(), "B") << "back to the most recent of the others";
    b->GetComponent<Camera>()->SetEnabled(false);
    EXPECT_EQ(view(), "A");
    b->GetComponent<Camera>()->SetEnabled(true);
    EXPECT_EQ(view(), "B");
    a->SetActive(true);
    EXPECT_EQ(view(), "B") << "activating an active object changes nothing";
    Destroy(*b);
    EXPECT_EQ(view(), "A") << "a camera marked for destruction no longer gives the view";
    Frames(1);
    a->SetActive(false);
    EXPECT_EQ(view(), "none");
}

TEST_F(VisibilityTest, FrustumTestAgainstTheViewCamera) {
    Box("Early", {0, 0, 10});
    EXPECT_FALSE(scene().Find("/Early")->GetComponent<MeshRenderer>()->isVisible()) << "no camera, nothing seen";

    AddCamera("Cam");  // at the origin looking along +z; 60 degrees tall, 540 x 960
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
    for (const auto& c : cases) EXPECT_EQ(Box(c.name, c.at).isVisible(), c.seen) << c.name;

    MeshRenderer& ahead = *scene().Find("/ahead")->GetComponent<MeshRenderer>();
    ahead.SetEnabled(false);
    EXPECT_FALSE(ahead.isVisible());
    ahead.SetEnabled(true);
    ahead.gameObject().SetActive(false);
    EXPECT_FALSE(ahead.isVisible());
}

TEST_F(VisibilityTest, SwitchingTheViewChangesWhatIsSeenAtOnce) {
    Camera& raft = AddCamera("Raft");
    Camera& sea = AddCamera("Sea");
    sea.transform().SetPosition({0, -50, 0});
    sea.gameObject().SetActive(false);
    MeshRenderer& fish = Box("Fish", {0, -50, 10});
    EXPECT_FALSE(fish.isVisible());
    sea.gameObject().SetActive(true);
    EXPECT_TRUE(fish.isVisible());
    raft.gameObject().SetActive(false);
    EXPECT_TRUE(fish.isVisible());
    sea.transform().SetForward({0, 0, -1});
    EXPECT_FALSE(fish.isVisible()) << "the camera turned away within the frame";
}

TEST_F(VisibilityTest, OrthographicCameraAndRotatedCamera) {
    Camera& cam = AddCamera("Cam");
    cam.orthographic = true;
    cam.orthographicSize = 2;
    EXPECT_TRUE(Box("In", {0, 2.4f, 50}).isVisible());
    EXPECT_FALSE(Box("Out", {0, 2.6f, 50}).isVisible());
    cam.orthographic = false;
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
    skin.bones = {Ref<SceneObject>(&fish), Ref<SceneObject>(&tip)};
    EXPECT_FALSE(skin.isVisible());
    tip.transform.SetPosition({0, 0, 20});
    EXPECT_TRUE(skin.isVisible());
    EXPECT_EQ(skin.bounds().max().z, 20);
}

}  // namespace
}  // namespace tide
