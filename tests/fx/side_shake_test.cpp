#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fx/SideShake.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineFixture.h"

namespace raft {
namespace {

class SideShakeTest : public tide::test::EngineTest {
protected:
    tide::SceneObject& button = Make("Button");
    tide::RectTransform& rect = button.AddComponent<tide::RectTransform>();
    tide::SceneObject& card = Make("Card");
    tide::RectTransform& owner = card.AddComponent<tide::RectTransform>();
    SideShake shake;
    const glm::vec2 rest{40, -70};

    void SetUp() override { rect.anchoredPosition = rest; }
    // The widest swing over `frames` frames, and whether every one stayed on the rest's line.
    float Widest(int frames) {
        float widest = 0;
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            widest = std::max(widest, std::abs(rect.anchoredPosition.x - rest.x));
            EXPECT_EQ(rect.anchoredPosition.y, rest.y);
        }
        return widest;
    }
};

// It swings both ways, dies away and lands on the rest; a second Play while it swings neither
// restarts it from where the element swung to nor moves the rest.
TEST_F(SideShakeTest, SwingsAboutTheRestAndLandsOnIt) {
    shake.Play(owner, rect, 18, 3, 0.35f);
    bool left = false, right = false;
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        left |= rect.anchoredPosition.x < rest.x - 1;
        right |= rect.anchoredPosition.x > rest.x + 1;
        if (i == 3) shake.Play(owner, rect, 18, 3, 0.35f);
    }
    EXPECT_TRUE(left && right);
    EXPECT_LE(Widest(30), 18);
    EXPECT_FALSE(shake.playing());
    EXPECT_EQ(rect.anchoredPosition, rest);
    // Once over, the next one swings as wide again, about the same rest.
    shake.Play(owner, rect, 18, 3, 0.35f);
    EXPECT_GT(Widest(10), 5);
}

TEST_F(SideShakeTest, StoppedItIsAtRestAndItsOwnerOrElementGoneItStopsQuietly) {
    shake.Play(owner, rect, 18, 3, 0.35f);
    Frames(3);
    shake.Stop();
    EXPECT_EQ(rect.anchoredPosition, rest);
    EXPECT_EQ(Widest(10), 0);

    shake.Play(owner, rect, 18, 3, 0.35f);
    Frames(1);
    const glm::vec2 left = rect.anchoredPosition;
    Destroy(card);
    Frames(10);
    EXPECT_EQ(rect.anchoredPosition, left) << "no owner, no steps";

    SideShake other;
    other.Play(rect, rect, 18, 3, 0.35f);
    Destroy(button);
    Frames(10);
    EXPECT_FALSE(other.playing());
    EXPECT_EQ(log.Count(tide::LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace raft
