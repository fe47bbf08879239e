/*
 * Checks typed component lookups on one object, its children, its parents and the whole scene. A
 * few small classes give the queries a base, a derived and an unrelated type to tell apart. Both
 * tests ask their main questions twice over unchanged objects, so a reused answer has to equal the
 * one first worked out.
 */
#include <gtest/gtest.h>

#include <utility>

#include "platform/scene/Scene.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

class Hull : public Component {};
class Sail : public Hull {};  // a Hull too
class Rope : public Component {};
// Not a component: found by cross-casting from the component that has it.
class Floats {
public:
    virtual ~Floats() = default;
};
class Buoy : public Component, public Floats {};
template <int N>
class Numbered : public Component {};

using LookupTest = test::EngineTest;

TEST_F(LookupTest, LookupsByTypeFindBaseClassesInComponentOrder) {
    SceneObject& boat = Make("Boat");
    auto& sail = boat.AddComponent<Sail>();
    auto& hull = boat.AddComponent<Hull>();
    auto& buoy = boat.AddComponent<Buoy>();
    SceneObject& dinghy = Make("Dinghy", &boat);
    auto& small = dinghy.AddComponent<Hull>();
    Make("Raft").AddComponent<Rope>();
    // Twice: the first answer of each class is the real cast's, the second the remembered one.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(boat.GetComponent<Hull>(), &sail) << "a Sail is a Hull";
        EXPECT_EQ(boat.GetComponent<Sail>(), &sail);
        EXPECT_EQ(dinghy.GetComponent<Sail>(), nullptr) << "a Hull is not a Sail";
        EXPECT_EQ(boat.GetComponent<Rope>(), nullptr);
        // Floats has no tie to Component, so its part of a Buoy may lie at another address; the
        // cast gives the pointer the lookup has to return.
        EXPECT_EQ(boat.GetComponent<Floats>(), static_cast<Floats*>(&buoy));
        EXPECT_EQ(boat.GetComponents<Hull>(), (std::vector<Hull*>{&sail, &hull}));
        EXPECT_EQ(boat.GetComponentsInChildren<Hull>(), (std::vector<Hull*>{&sail, &hull, &small}));
        // The nearest object comes first: the dinghy's own Hull, then the boat's two in the order
        // they were added.
        EXPECT_EQ(dinghy.GetComponentsInParent<Hull>(), (std::vector<Hull*>{&small, &sail, &hull}));
        EXPECT_EQ(scene().FindAll<Hull>().size(), 3u);
        EXPECT_EQ(boat.GetComponents<Component>().size(), 3u);
    }
    dinghy.SetActive(false);
    EXPECT_EQ(boat.GetComponentsInChildren<Hull>().size(), 2u) << "inactive children are left out unless asked";
    EXPECT_EQ(boat.GetComponentsInChildren<Hull>(true).size(), 3u);
    // Starts with an entry in it: appending would give hull, sail, hull.
    std::vector<Hull*> found{&hull};
    boat.GetComponentsInChildren(found);
    EXPECT_EQ(found, (std::vector<Hull*>{&sail, &hull})) << "the list is replaced";
    // No frame runs after this, so the next lookup meets a sail that is marked but may still be in
    // the list.
    Destroy(sail);
    EXPECT_EQ(boat.GetComponent<Hull>(), &hull) << "lookups skip what is marked";
}

// More classes than the remembered answers hold: the rest are still answered right.
template <int... N>
void AddNumbered(SceneObject& o, std::integer_sequence<int, N...>) {
    (o.AddComponent<Numbered<N>>(), ...);
}

TEST_F(LookupTest, ManyClassesAskedAboutStillGetTheRightAnswer) {
    SceneObject& crowd = Make("Crowd");
    AddNumbered(crowd, std::make_integer_sequence<int, 40>{});
    auto& hull = crowd.AddComponent<Hull>();
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(crowd.GetComponent<Hull>(), &hull);
        EXPECT_EQ(crowd.GetComponent<Sail>(), nullptr);
        // Numbered<0> to Numbered<39> were added first and in order, so the class number is also
        // the index in components().
        EXPECT_EQ(crowd.GetComponent<Numbered<39>>(), crowd.components()[39].get());
    }
}

}  // namespace
}  // namespace tide
