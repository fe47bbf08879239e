#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/scene/Rotation.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(RotationTest, EulerOrderIsZThenXThenY) {
    // Yaw 90 turns forward (+z) to +x; a pitch of 90 tips forward down to -y; roll 90 turns x to y.
    ExpectNear(QuatFromEuler({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
    ExpectNear(QuatFromEuler({90, 0, 0}) * glm::vec3(0, 0, 1), {0, -1, 0});
    ExpectNear(QuatFromEuler({0, 0, 90}) * glm::vec3(1, 0, 0), {0, 1, 0});
    // Roll applies first, yaw last: x -> y (roll) stays y under yaw.
    ExpectNear(QuatFromEuler({0, 90, 90}) * glm::vec3(1, 0, 0), {0, 1, 0});
    // Pitch before yaw: forward tips down, yaw keeps it down.
    ExpectNear(QuatFromEuler({90, 90, 0}) * glm::vec3(0, 0, 1), {0, -1, 0});
    ExpectNear(QuatFromEuler({30, 0, 0}) * glm::vec3(0, 1, 0), {0, 0.8660254f, 0.5f});
}

TEST(RotationTest, EulerRoundTrips) {
    const glm::vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {350, 45, 5}, {80, 10, 200}};
    for (const auto& e : cases) {
        const glm::vec3 back = EulerFromQuat(QuatFromEuler(e));
        EXPECT_LT(AngleBetween(QuatFromEuler(back), QuatFromEuler(e)), 1e-2f) << e.x << "," << e.y << "," << e.z;
    }
}

TEST(RotationTest, LookRotationPointsForwardAndKeepsUp) {
    const glm::quat q = LookRotation({1, 0, 0});
    ExpectNear(q * glm::vec3(0, 0, 1), {1, 0, 0});
    ExpectNear(q * glm::vec3(0, 1, 0), {0, 1, 0});
    ExpectNear(LookRotation({0, 0, 0}) * glm::vec3(0, 0, 1), {0, 0, 1});
    ExpectNear(LookRotation({0, 1, 0}) * glm::vec3(0, 0, 1), {0, 1, 0});  // along up: still faces it
}

using TransformTest = test::EngineTest;

// The child order through every edit a hierarchy makes, across the first child kept inline and the
// move to the heap: the same as a vector's.
TEST(ChildListTest, KeepsTheOrderAVectorKeeps) {
    std::vector<Transform*> model;
    ChildList list;
    auto t = [](std::uintptr_t i) { return reinterpret_cast<Transform*>(i * 64); };
    auto same = [&](const char* step) {
        ASSERT_EQ(list.size(), model.size()) << step;
        EXPECT_TRUE(std::equal(list.begin(), list.end(), model.begin())) << step;
        EXPECT_TRUE(std::equal(list.rbegin(), list.rend(), model.rbegin())) << step;
    };
    list.push_back(t(1));
    model.push_back(t(1));
    same("one inline");
    list.insert(list.begin(), t(2));
    model.insert(model.begin(), t(2));
    same("inserted before the inline one: grown");
    for (std::uintptr_t i = 3; i <= 9; ++i) {
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(i % list.size()), t(i));
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(i % model.size()), t(i));
    }
    same("inserted in the middle, growing twice more");
    list.erase(list.begin() + 4);
    model.erase(model.begin() + 4);
    list.erase(list.end() - 1);
    model.erase(model.end() - 1);
    same("erased in the middle and at the end");
    EXPECT_EQ(list.front(), model.front());
    EXPECT_EQ(list.back(), model.back());
    EXPECT_THROW(list.at(list.size()), std::out_of_range);
    list.resize(2);
    model.resize(2);
    same("cut to two");
    list.clear();
    EXPECT_TRUE(list.empty());
}

// However a child came under its parent or left it, a move of the parent moves exactly its children
// of the moment.
TEST_F(TransformTest, AParentsMoveReachesTheChildrenItHasNow) {
    SceneObject& parent = Make("Parent");
    SceneObject& child = Make("Child", &parent);
    SceneObject& other = Make("Other");
    parent.transform.SetPosition({1, 0, 0});
    ExpectNear(child.transform.position(), {1, 0, 0});

    child.transform.SetParent(&other.transform, false);  // the parent's last child leaves
    parent.transform.SetPosition({2, 0, 0});
    other.transform.SetPosition({0, 5, 0});
    ExpectNear(child.transform.position(), {0, 5, 0});
    child.transform.SetParent(&parent.transform, false);  // and comes back
    parent.transform.SetPosition({3, 0, 0});
    ExpectNear(child.transform.position(), {3, 0, 0});

    // A pooled copy taken again under a parent.
    auto tmpl = Template::Create(scene(), "Copied");
    tmpl->root().scene().CreateObject("Below", &tmpl->root());
    SceneObject& first = InstantiatePooled(*tmpl, &other.transform);
    Destroy(first);
    Frames(1);
    SceneObject& holder = Make("Holder");
    holder.transform.position();  // clean, and without children until the copy comes
    SceneObject& again = InstantiatePooled(*tmpl, &holder.transform);
    ExpectNear(again.transform.GetChild(0).position(), {0, 0, 0});
    holder.transform.SetPosition({4, 0, 0});
    ExpectNear(again.transform.GetChild(0).position(), {4, 0, 0});
    other.transform.SetPosition({0, 6, 0});
    ExpectNear(child.transform.position(), {3, 0, 0});
}

TEST_F(TransformTest, WorldPoseComposesThroughParents) {
    SceneObject& a = Make("A");
    SceneObject& b = Make("B", &a);
    a.transform.SetPosition({1, 2, 3});
    a.transform.SetRotation(QuatFromEuler({0, 90, 0}));
    a.transform.SetLocalScale({2, 2, 2});
    b.transform.SetLocalPosition({0, 0, 1});
    ExpectNear(b.transform.position(), {3, 2, 3});
    ExpectNear(b.transform.forward(), {1, 0, 0});
    ExpectNear(a.transform.InverseTransformPoint(b.transform.position()), {0, 0, 1});
    ExpectNear(a.transform.TransformDirection({0, 0, 1}), {1, 0, 0});
    ExpectNear(b.transform.lossyScale(), {2, 2, 2});

    b.transform.SetPosition({0, 0, 0});
    ExpectNear(b.transform.position(), {0, 0, 0});
    a.transform.SetPosition({0, 0, 0});  // the child follows its parent
    ExpectNear(b.transform.position(), {-1, -2, -3});

    b.transform.LookAt(glm::vec3(0, 0, 10));
    ExpectNear(b.transform.forward(), glm::normalize(glm::vec3(1, 2, 13)));
}

TEST_F(TransformTest, MatrixAndAxesAgreeWithTheWorldPose) {
    SceneObject& a = Make("A");
    SceneObject& b = Make("B", &a);
    a.transform.SetPosition({1, -2, 3});
    a.transform.SetRotation(QuatFromEuler({20, 70, -35}));
    a.transform.SetLocalScale({2, -0.5f, 3});
    b.transform.SetLocalPosition({0.5f, 1, -2});
    b.transform.SetLocalRotation(QuatFromEuler({-10, 5, 80}));
    b.transform.SetLocalScale({1.5f, 1, 0.25f});
    for (const Transform* t : {&a.transform, &b.transform}) {
        const glm::mat4& m = t->localToWorldMatrix();
        for (const glm::vec3& p : {glm::vec3(0), glm::vec3(1, 2, 3), glm::vec3(-4, 0.5f, 2)})
            ExpectNear(glm::vec3(m * glm::vec4(p, 1)), t->TransformPoint(p));
        EXPECT_EQ(m[0][3], 0);
        EXPECT_EQ(m[3][3], 1);
        const glm::quat q = t->rotation();
        ExpectNear(t->forward(), q * glm::vec3(0, 0, 1), 1e-6f);
        ExpectNear(t->right(), q * glm::vec3(1, 0, 0), 1e-6f);
        ExpectNear(t->up(), q * glm::vec3(0, 1, 0), 1e-6f);
    }
    a.transform.SetPosition({5, 5, 5});  // after its matrix was asked for: a move of a root as it is
    ExpectNear(glm::vec3(a.transform.localToWorldMatrix()[3]), {5, 5, 5});
    ExpectNear(glm::vec3(b.transform.localToWorldMatrix()[3]), b.transform.position());
}

TEST_F(TransformTest, WorldScaleIsTheScaleAReparentingKeeps) {
    SceneObject& a = Make("A");
    SceneObject& b = Make("B", &a);
    a.transform.SetRotation(QuatFromEuler({20, 70, -35}));
    a.transform.SetLocalScale({3, 0.7f, 1.3f});
    b.transform.SetLocalScale({2, -0.5f, 0});
    SceneObject& kept = Make("Kept");
    kept.transform.SetLocalScale({0.9f, 1.1f, 4});
    kept.transform.SetParent(&b.transform, true);
    for (SceneObject* parent : {&b, &a}) {
        SceneObject& c = Make("C", parent);
        c.transform.SetWorldScale({0.9f, 1.1f, 4});
        if (parent == &b)  // to the bit, and 0 on the axis the parent flattens
            EXPECT_EQ(c.transform.localScale(), kept.transform.localScale());
        else
            ExpectNear(c.transform.lossyScale(), {0.9f, 1.1f, 4});
    }
    EXPECT_EQ(kept.transform.localScale().z, 0);
    Make("Root").transform.SetWorldScale({2, 3, 4});
    EXPECT_EQ(scene().Find("Root")->transform.localScale(), glm::vec3(2, 3, 4));
}

// A child placed exactly on its parent takes the parent's pose as it is; any local offset, turn or
// scale, or a move to another parent, puts it back on the general composition.
TEST_F(TransformTest, AChildOnItsParentFollowsItUntilPlacedElsewhere) {
    SceneObject& a = Make("A");
    SceneObject& other = Make("Other");
    SceneObject& b = Make("B", &a);
    other.transform.SetPosition({0, 10, 0});
    a.transform.SetPosition({1, 2, 3});
    a.transform.SetRotation(QuatFromEuler({0, 90, 0}));
    a.transform.SetLocalScale({2, 2, 2});
    EXPECT_EQ(b.transform.position(), a.transform.position());
    EXPECT_EQ(b.transform.rotation(), a.transform.rotation());
    EXPECT_EQ(b.transform.lossyScale(), a.transform.lossyScale());
    const uint32_t version = b.transform.poseVersion();
    a.transform.SetPosition({4, 5, 6});
    EXPECT_EQ(b.transform.position(), glm::vec3(4, 5, 6));
    EXPECT_NE(b.transform.poseVersion(), version) << "the child's pose changed with its parent's";

    b.transform.SetLocalPosition({0, 0, 1});
    ExpectNear(b.transform.position(), {6, 5, 6});
    b.transform.SetLocalPosition({0, 0, 0});
    b.transform.SetLocalScale({0.5f, 1, 1});
    ExpectNear(b.transform.lossyScale(), {1, 2, 2});
    b.transform.SetLocalScale({1, 1, 1});
    b.transform.SetLocalRotation(QuatFromEuler({0, 90, 0}));
    ExpectNear(b.transform.forward(), {0, 0, -1});
    b.transform.SetLocalRotation({1, 0, 0, 0});
    ExpectNear(b.transform.forward(), {1, 0, 0});

    b.transform.SetParent(&other.transform, false);  // local values kept: on the new parent
    EXPECT_EQ(b.transform.position(), glm::vec3(0, 10, 0));
    b.transform.SetParent(&a.transform, true);  // world kept: now offset from its parent
    ExpectNear(b.transform.position(), {0, 10, 0});
    a.transform.SetPosition({0, 0, 0});
    ExpectNear(b.transform.position(), {-4, 5, -6});
    b.transform.SetParent(nullptr);
    a.transform.SetPosition({7, 7, 7});
    ExpectNear(b.transform.position(), {-4, 5, -6});  // a root no longer follows
}

}  // namespace
}  // namespace tide
