/*
 * Checks that the effect shrinks an object by a fixed fraction each frame and destroys it on the
 * thirtieth, while a probe component records the size left.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fx/ScaleAndDestroy.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "support/EngineFixture.h"

namespace raft {
namespace {

// Notes the object's size as it is destroyed.
class SizeAtDestroy : public tide::Behaviour {
public:
    float* out = nullptr;
    void OnDestroy() override { *out = transform().localScale().x; }
};

using ScaleAndDestroyTest = tide::test::EngineTest;

TEST_F(ScaleAndDestroyTest, DefaultsLeaveAboutSevenPercentWhenDestroyedHalfASecondLater) {
    tide::SceneObject& cell = Make("cell");
    float size = -1;
    cell.AddComponent<SizeAtDestroy>().out = &size;
    Frames(1);
    cell.AddComponent<ScaleAndDestroy>().Destroy();
    Frames(29);
    EXPECT_NEAR(cell.transform.localScale().x, std::pow(1 - 5.0f / 60, 29), 1e-4) << "shrinks 5 per second of size";
    EXPECT_EQ(size, -1);
    Frames(1);
    // Thirty steps are taken, (1 - 5/60)^30 being about 0.0735, so the last frame still shrinks
    // the object before OnDestroy runs.
    EXPECT_NEAR(size, 0.0735f, 1e-3);
}

}  // namespace
}  // namespace raft
