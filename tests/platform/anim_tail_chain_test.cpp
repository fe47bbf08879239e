/*
 * Builds a six-bone tail below a root object and checks its layout, the way it trails and sways,
 * and that its bones stay evenly spaced. The chain does not exist until the first frame or a call
 * to Generate, so the tests run a frame before they read a bone. Sway is off in the fixture, which
 * makes the resting shape an exact straight line down from the root.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <vector>

#include "platform/anim/TailChain.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

class TailChainTest : public test::EngineTest {
protected:
    SceneObject& root = Make("Tail");
    TailChain& tail = [this]() -> TailChain& {
        auto& t = root.AddComponent<TailChain>();
        t.boneCount = 6;
        t.boneSpacing = 0.5f;
        t.direction = {0, -1, 0};
        t.swayAmplitude = 0;
        return t;
    }();

    // World position, valid only once the chain is generated, since it indexes the bone list
    // directly.
    glm::vec3 Bone(std::size_t i) const { return tail.bones()[i]->transform.position(); }
    void ExpectSpacing() const {
        for (std::size_t i = 1; i < tail.bones().size(); ++i)
            EXPECT_NEAR(glm::distance(Bone(i), Bone(i - 1)), 0.5f, 1e-4) << "bone " << i;
    }
};

TEST_F(TailChainTest, GeneratesOnItsFirstFrameAChainTheRendererListsInHierarchyOrder) {
    EXPECT_FALSE(tail.isGenerated());
    Frames(1);
    ASSERT_TRUE(tail.isGenerated());
    auto* skin = root.GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin, tail.skin());
    // The renderer's object and its descendants, depth first: exactly the bones, in order.
    std::vector<SceneObject*> tree;
    skin->sceneObject().VisitTree([&](SceneObject& o) { tree.push_back(&o); }, false);
    ASSERT_EQ(tree.size(), 6u);
    ASSERT_EQ(skin->bones.size(), 6u);
    for (std::size_t i = 0; i < tree.size(); ++i) {
        EXPECT_EQ(skin->bones[i].get(), tree[i]);
        EXPECT_EQ(tail.bones()[i].get(), tree[i]);
        EXPECT_NEAR(glm::distance(Bone(i), glm::vec3(0, -0.5f * static_cast<float>(i), 0)), 0, 1e-5);
    }
    tail.Generate();
    // The whole chain hangs from one child of the root, so a second chain would show as a second
    // child.
    EXPECT_EQ(root.transform.childCount(), 1) << "generated once";
}

TEST_F(TailChainTest, WaitsWhenToldToGenerateLater) {
    // Set before any frame runs, because the first frame would otherwise generate the chain.
    tail.generateOnStart = false;
    Frames(3);
    EXPECT_FALSE(tail.isGenerated());
    EXPECT_EQ(root.GetComponentInChildren<SkinnedMeshRenderer>(), nullptr);
    tail.Generate();
    EXPECT_TRUE(tail.isGenerated());
}

TEST_F(TailChainTest, TrailsBehindAMovingRootAndSettlesBackWhenItStops) {
    Frames(1);
    // The root swims right at 3 units a second for a second.
    for (int f = 0; f < 60; ++f) {
        // Moving the root before each frame makes the chain chase a new position every time, 3
        // units in all.
        root.transform.Translate({3.0f / 60, 0, 0});
        Frames(1);
    }
    const float x = root.transform.position().x;
    EXPECT_NEAR(Bone(0).x, x, 1e-5) << "the first bone stays on the root";
    for (std::size_t i = 1; i < 6; ++i) EXPECT_LT(Bone(i).x, Bone(i - 1).x) << "bone " << i << " lags behind";
    EXPECT_LT(Bone(5).x, x - 0.3f);
    ExpectSpacing();

    // Four seconds without movement let the tail swing back until it hangs straight below the
    // root's new position.
    Frames(240);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(glm::distance(Bone(i), glm::vec3(x, -0.5f * static_cast<float>(i), 0)), 0, 1e-2) << "bone " << i;
}

TEST_F(TailChainTest, SwaysSidewaysWhileKeepingItsLength) {
    tail.swayAmplitude = 0.2f;
    Frames(1);
    float lo = 1e9f, hi = -1e9f;
    for (int f = 0; f < 120; ++f) {
        // Two seconds of frames record how far the last bone swings to either side. The root
        // stands still, so the width between the extremes comes from the sway alone.
        Frames(1);
        lo = std::min(lo, Bone(5).x);
        hi = std::max(hi, Bone(5).x);
    }
    EXPECT_GT(hi - lo, 0.1f);
    ExpectSpacing();
}

}  // namespace
}  // namespace tide
