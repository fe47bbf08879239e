// Where world labels go on the screen: whole, clear of the counters, a station's arrow pointing at it
// from the edge when it is out of sight, and no jumps from frame to frame.
#include <gtest/gtest.h>

#include "platform/render/LabelLayout.h"
#include "platform/render/WorldLabel.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

constexpr glm::vec2 kScreen{540, 960};
constexpr float kLine = 30;  // pixels a line

class LabelLayoutTest : public test::EngineTest {
protected:
    void SetUp() override {
        engine.SetScreenSize(kScreen);
        SceneObject& hud = Make("Hud");
        hud.AddComponent<Canvas>().referenceResolution = kScreen;
        hud.AddComponent<RectTransform>();
        // A row of counters across the top: screen y 30..100.
        counters = &Make("Counters", &hud);
        auto& rt = counters->AddComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = {0.5f, 1};
        rt.pivot = {0.5f, 1};
        rt.anchoredPosition = {0, -30};
        rt.sizeDelta = {kScreen.x, 70};
        SceneObject& station = Make("Station");
        label = &station.AddComponent<WorldLabel>();
        label->text = "SELL";
        label->clearOf = {Ref<SceneObject>(counters)};
        marker = &Make("Marker");
        label->pointer = Ref<SceneObject>(marker);
    }

    // A pill 90 wide, a line tall, centred at `at`.
    static glm::vec4 Pill(glm::vec2 at) { return {at.x - 45, at.y - 18, at.x + 45, at.y + 18}; }
    static bool Inside(const glm::vec4& b, float inset = 0) {
        return b.x >= inset && b.y >= inset && b.z <= kScreen.x - inset && b.w <= kScreen.y - inset;
    }
    static bool ClearOfCounters(const glm::vec4& b) { return b.y >= 100 || b.w <= 30; }

    SceneObject* counters = nullptr;
    SceneObject* marker = nullptr;
    WorldLabel* label = nullptr;
    LabelLayout layout;
};

TEST_F(LabelLayoutTest, ALabelAndItsArrowStayWholeOnScreenClearOfTheCountersPointingAtTheStation) {
    struct Case {
        const char* where;
        glm::vec2 pill, station;
        int turns;  // the way the arrow points: 0 down, 1 left, 2 up, 3 right
    };
    const Case cases[] = {
        {"in the open", {270, 500}, {270, 560}, 0},
        {"its arrow over the top edge", {270, 60}, {270, 120}, 0},
        {"under the counters, the station below them", {300, 80}, {300, 140}, 0},
        {"past the right edge", {530, 400}, {530, 460}, 0},
        {"the station off the left edge", {-40, 400}, {-60, 460}, 1},
        {"the station off the right edge", {600, 300}, {640, 360}, 3},
        {"the station under the counters", {200, 20}, {200, 60}, 2},
        {"the station past the bottom", {270, 1000}, {270, 1060}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        layout.Begin(kScreen, 0);
        const LabelLayout::Placed p = layout.Place(*label, Pill(c.pill), kLine, c.station);
        EXPECT_TRUE(Inside(p.box, 1)) << p.box.x << "," << p.box.y << " " << p.box.z << "," << p.box.w;
        EXPECT_TRUE(Inside(p.pointer, 1)) << p.pointer.x << "," << p.pointer.y << " " << p.pointer.z << "," << p.pointer.w;
        EXPECT_TRUE(ClearOfCounters(p.box));
        EXPECT_TRUE(ClearOfCounters(p.pointer));
        EXPECT_NEAR(p.box.z - p.box.x, 90, 0.01) << "whole, not squeezed";
        EXPECT_NEAR(p.pointer.z - p.pointer.x, kLine * LabelLayout::kPointerSize, 0.01);
        EXPECT_EQ(p.turns, c.turns);
        // The arrow lies on the pill's side it points to; over it when it points down at a station in view.
        if (c.turns == 1) EXPECT_LE(p.pointer.z, p.box.x);
        if (c.turns == 3) EXPECT_GE(p.pointer.x, p.box.z);
        if (c.turns == 0 && c.station.y < kScreen.y) EXPECT_LE(p.pointer.w, p.box.y);
        if (c.turns == 0 && c.station.y > kScreen.y) EXPECT_GE(p.pointer.y, p.box.w);
        if (c.turns == 2) EXPECT_LE(p.pointer.w, p.box.y);
    }
    // Without its marker shown there is no arrow, and a label in the open stays where its anchor is.
    marker->SetActive(false);
    layout.Begin(kScreen, 0);
    const LabelLayout::Placed p = layout.Place(*label, Pill({270, 500}), kLine, {270, 560});
    EXPECT_EQ(p.pointer.z - p.pointer.x, 0);
    EXPECT_EQ(p.box, Pill({270, 500}));
    EXPECT_EQ(p.opacity, 1);
}

// Without a pointer, a label at the screen's edge slides along it whole, and fades as its anchor
// goes past the edge: gone half its width out, so it is not read over what else stands at the edge.
TEST_F(LabelLayoutTest, ALabelLeavingTheScreenFadesAtItsEdge) {
    marker->SetActive(false);
    const struct {
        float x, opacity;
    } cases[] = {{270, 1}, {500, 1}, {540, 1}, {562.5f, 0.5f}, {585, 0}, {-22.5f, 0.5f}, {-60, 0}};  // 90 wide
    float was = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        layout.Begin(kScreen, 0);
        const LabelLayout::Placed p = layout.Place(*label, Pill({c.x, 500}), kLine, {c.x, 560});
        EXPECT_TRUE(Inside(p.box));
        EXPECT_NEAR(p.opacity, c.opacity, 0.01f);
        if (c.x > 0) EXPECT_LE(p.opacity, was) << "fading the further out it goes";
        if (c.x > 0) was = p.opacity;
    }
}

// Two names kept apart at the screen's edge: the near one never moves aside off the screen (put
// back on, it would lie on the far one again), so it goes down.
TEST_F(LabelLayoutTest, ANameKeptApartAtTheEdgeMovesDownRatherThanOffTheScreen) {
    marker->SetActive(false);
    WorldLabel& near = Make("Near").AddComponent<WorldLabel>();
    near.text = "UPGRADES";
    label->apart = near.apart = true;
    layout.Begin(kScreen, 0);
    const glm::vec4 far = layout.Place(*label, Pill({150, 500}), kLine, {150, 560}).box;
    const glm::vec4 moved = layout.Place(near, Pill({50, 505}), kLine, {50, 565}).box;
    EXPECT_TRUE(Inside(moved));
    EXPECT_GE(moved.y, far.w) << "below the far one";
}

// Moved out from under the counters, then the counters go: it glides back over a few frames rather
// than jumping, never leaving the screen; drawn twice at one moment, or after a while, it is put
// straight in its place.
TEST_F(LabelLayoutTest, AMovedLabelGlidesToItsNewPlace) {
    marker->SetActive(false);
    const glm::vec4 under = Pill({270, 60});
    auto top = [&](double t) {
        layout.Begin(kScreen, t);
        return layout.Place(*label, under, kLine, {270, 120}).box.y;
    };
    const float below = top(0);
    EXPECT_GE(below, 100);
    counters->SetActive(false);
    EXPECT_EQ(top(0), under.y) << "a second drawing at the same moment";
    counters->SetActive(true);
    EXPECT_EQ(top(0.5), below) << "after a while";
    counters->SetActive(false);
    double t = 0.5;
    float was = below;
    for (int frame = 1; frame <= 60; ++frame) {
        const float y = top(t += 1.0 / 60);
        EXPECT_LE(was - y, (below - under.y) * 0.25f) << "frame " << frame << ": no jump";
        EXPECT_LE(y, was);
        was = y;
    }
    EXPECT_NEAR(was, under.y, 0.5) << "there in the end";
}

}  // namespace
}  // namespace tide
