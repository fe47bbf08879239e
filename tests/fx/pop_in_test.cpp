#include <gtest/gtest.h>

#include "fx/PopIn.h"
#include "support/EngineFixture.h"

namespace raft {
namespace {

class PopInTest : public tide::test::EngineTest {
protected:
    tide::SceneObject& panel = Make("Panel");
    PopIn* pop = nullptr;

    void SetUp() override {
        panel.transform.SetLocalScale(glm::vec3(2));
        panel.SetActive(false);
        pop = &panel.AddComponent<PopIn>();
    }
    float Scale() const { return panel.transform.localScale().x; }
};

// Each showing swells from the panel's own size, however it was last put away: hidden mid-pop, it
// neither stays shrunk nor starts the next pop from the shrunk size.
TEST_F(PopInTest, EachShowingSwellsToThePanelsOwnSize) {
    for (int showing = 0; showing < 2; ++showing) {
        panel.SetActive(true);
        EXPECT_FLOAT_EQ(Scale(), 2 * 0.85f) << showing;
        Frames(4);
        EXPECT_GT(Scale(), 2 * 0.85f) << showing;
        panel.SetActive(false);
        EXPECT_FLOAT_EQ(Scale(), 2) << "put away mid-pop, " << showing;
    }
    panel.SetActive(true);
    Frames(20);
    EXPECT_FLOAT_EQ(Scale(), 2);
}

}  // namespace
}  // namespace raft
