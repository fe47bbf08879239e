#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <string>
#include <vector>

#include "control/JoystickControler.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/reflect/SceneFile.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineFixture.h"

namespace raft::test {
namespace {

// A full-screen touch area carrying the joystick, the ring (600 across, hidden) at its centre and the
// knob inside the ring, and a HUD button in front of it in the top right corner. The headless screen is the canvas's 1080 x 1920, one pixel per unit, so the
// ring's resting centre is the screen point (540, 960) and screen y runs opposite to canvas y.
std::string JoystickScene(bool enabled) {
    return R"({"objects": [{"name": "Hud", "components": [{"type": "Canvas"}, {"type": "RectTransform"}],
      "children": [{"name": "Joystick", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "Image", "color": [1, 1, 1, 0]},
          {"type": "JoystickControler", "canvas": "@/Hud:Canvas", "joystickBAckground": "@/Hud/Joystick/Ring:Image",
           "joystick": "@/Hud/Joystick/Ring/Knob:Image", "isEnabled": )" +
           std::string(enabled ? "true" : "false") + R"(}],
        "children": [{"name": "Ring", "active": false,
            "components": [{"type": "RectTransform", "sizeDelta": [600, 600]}, {"type": "Image"}],
            "children": [{"name": "Knob", "components": [{"type": "RectTransform", "sizeDelta": [200, 200]},
                                                         {"type": "Image"}]}]}]},
        {"name": "Pause", "components": [
          {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "sizeDelta": [200, 200]},
          {"type": "Image"}, {"type": "Button"}]}]}]})";
}

constexpr glm::vec2 kRest{540, 960};

struct Heard {
    glm::vec2 direction;
    bool firstTouch;
};

class JoystickTest : public tide::test::EngineTest {
protected:
    JoystickTest() { engine.input().SetSource(&input); }
    ~JoystickTest() override { JoystickControler::GetJoystick.Remove(listening); }

    void Load(bool enabled = true) {
        const tide::SceneLoadResult r = tide::SceneFile::LoadText(JoystickScene(enabled), scene(), "joystick.json");
        ASSERT_TRUE(r.ok()) << r.Report();
        stick = scene().Find("/Hud/Joystick")->GetComponent<JoystickControler>();
        ring = scene().Find("/Hud/Joystick/Ring");
        knob = ring->transform.Find("Knob")->sceneObject().GetComponent<tide::RectTransform>();
        listening = JoystickControler::GetJoystick.Add([this](glm::vec2 d, bool first) {
            heard.push_back({d, first});
        });
        Frames(1);
    }
    std::vector<Heard> Take() { return std::exchange(heard, {}); }
    // A screen point `offset` canvas units (y up) from the ring's resting centre.
    static glm::vec2 At(glm::vec2 offset) { return {kRest.x + offset.x, kRest.y - offset.y}; }

    tide::ScriptedInput input;
    JoystickControler* stick = nullptr;
    tide::SceneObject* ring = nullptr;
    tide::RectTransform* knob = nullptr;
    std::vector<Heard> heard;
    tide::Connection listening;
};

void ExpectNear(glm::vec2 actual, glm::vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

TEST_F(JoystickTest, FirstTouchIsHeardTwiceThenTheKnobHalvesItsGapEachFrame) {
    Load();
    EXPECT_TRUE(Take().empty()) << "silent while idle";
    // 800 units above the rest: half way is 400, clamped to the radius of 300.
    input.PointerDown(At({0, 800}));
    Frames(1);
    std::vector<Heard> h = Take();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_TRUE(h[0].firstTouch);
    ExpectNear(h[0].direction, {0, 1}, "first: from the rest towards the finger, full length");
    EXPECT_FALSE(h[1].firstTouch);
    ExpectNear(h[1].direction, {0, 0.5f}, "second: from 300 up, half way to the ring now under the finger");
    EXPECT_TRUE(ring->activeSelf());
    ExpectNear(stick->parentPosition, {0, 800}, "the ring went under the finger");
    ExpectNear(ring->GetComponent<tide::RectTransform>()->anchoredPosition, {0, 800}, "ring");

    // Held still: 150, 75, 37.5 ... towards the finger at the ring's centre.
    for (float expected : {0.25f, 0.125f, 0.0625f}) {
        Frames(1);
        h = Take();
        ASSERT_EQ(h.size(), 1u);
        EXPECT_FALSE(h[0].firstTouch);
        ExpectNear(h[0].direction, {0, expected}, "held");
        ExpectNear(stick->direction, {0, expected * 300}, "direction");
        ExpectNear(knob->anchoredPosition, stick->direction, "the knob shows the direction");
    }
}

TEST_F(JoystickTest, DraggedFarTheKnobStopsAtTheRadius) {
    Load();
    input.PointerDown(kRest);
    Frames(1);
    input.PointerMove(At({1000, 0}));
    Frames(1);  // the frame's follow step and the drag event both stop at the ring's edge
    EXPECT_NEAR(glm::length(stick->direction), 300, 1e-3f);
    EXPECT_NEAR(glm::length(stick->normalizedDirection), 1, 1e-6f);
    const std::vector<Heard> h = Take();
    ASSERT_FALSE(h.empty());
    EXPECT_NEAR(glm::length(h.back().direction), 1, 1e-6f);
    EXPECT_GT(h.back().direction.x, 0.99f);
}

TEST_F(JoystickTest, ReleaseAnnouncesOneZeroThenSilence) {
    Load();
    input.PointerDown(At({100, 100}));
    Frames(3);
    Take();
    input.PointerUp(At({100, 100}));
    Frames(1);
    const std::vector<Heard> h = Take();
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].direction, glm::vec2(0, 0));
    EXPECT_FALSE(h[0].firstTouch);
    EXPECT_FALSE(ring->activeSelf());
    EXPECT_FALSE(stick->drag);
    EXPECT_EQ(knob->anchoredPosition, glm::vec2(0, 0));
    EXPECT_EQ(ring->GetComponent<tide::RectTransform>()->anchoredPosition, glm::vec2(0, 0));
    Frames(5);
    EXPECT_TRUE(Take().empty());

    // The next touch is measured from the reset rest position again.
    input.PointerDown(At({0, -200}));
    Frames(1);
    const std::vector<Heard> next = Take();
    ASSERT_EQ(next.size(), 2u);
    ExpectNear(next[0].direction, {0, -100.0f / 300}, "from the rest");
}

TEST_F(JoystickTest, AHeldFingerCutOffByTheGameMovesNothingUntilLiftedAndPressedAgain) {
    Load();
    input.PointerDown(At({100, 0}));
    Frames(3);
    Take();
    // The return to the raft, say: the touch being followed ends with one zero, as at a release.
    JoystickControler::WaitForNewTouch();
    std::vector<Heard> h = Take();
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].direction, glm::vec2(0, 0));
    EXPECT_FALSE(ring->activeSelf());
    input.PointerMove(At({300, 0}));
    Frames(10);
    EXPECT_TRUE(Take().empty()) << "the held finger drives nothing";
    EXPECT_FALSE(ring->activeSelf());
    input.PointerUp(At({300, 0}));
    Frames(2);
    EXPECT_TRUE(Take().empty()) << "its lift is not another zero";
    input.PointerDown(At({0, 200}));
    Frames(1);
    h = Take();
    ASSERT_EQ(h.size(), 2u) << "a new press is the joystick's again";
    EXPECT_TRUE(h[0].firstTouch);
    EXPECT_TRUE(ring->activeSelf());

    // Nothing held: the cut-off changes nothing for the next press.
    input.PointerUp(At({0, 200}));
    Frames(1);
    Take();
    JoystickControler::WaitForNewTouch();
    EXPECT_TRUE(Take().empty());
    input.Tap(At({0, 200}));
    Frames(1);
    EXPECT_EQ(Take().size(), 2u);
}

TEST_F(JoystickTest, DuringACameraSequenceNoPressDrivesAndAfterItTheHeldFingerWaitsToBeLifted) {
    Load();
    JoystickControler::SequenceStarted();
    JoystickControler::SequenceStarted();  // two at once: the joystick waits for both
    input.PointerDown(At({100, 0}));
    Frames(5);
    input.PointerUp(At({100, 0}));
    Frames(1);
    input.PointerDown(At({0, 100}));
    Frames(5);
    JoystickControler::SequenceEnded();
    Frames(5);
    EXPECT_TRUE(Take().empty()) << "silent while a sequence plays";
    JoystickControler::SequenceEnded();
    Frames(5);
    EXPECT_TRUE(Take().empty()) << "the finger held across the end is still cut off";
    EXPECT_FALSE(ring->activeSelf());
    input.PointerUp(At({0, 100}));
    Frames(1);
    input.PointerDown(At({0, 100}));
    Frames(1);
    EXPECT_EQ(Take().size(), 2u);
}

TEST_F(JoystickTest, KeptOnScreenAPressNearACornerPutsTheWholeRingOnScreen) {
    Load();
    stick->keepOnScreen = true;
    input.PointerDown({20, 1900});  // bottom left, 20 pixels in
    Frames(1);
    const tide::UiRect r = ring->GetComponent<tide::RectTransform>()->ScreenRect();
    EXPECT_NEAR(r.min.x, 0, 0.5f);
    EXPECT_NEAR(r.max.y, 1920, 0.5f);
    EXPECT_NEAR(r.max.x - r.min.x, 600, 0.5f);
    Frames(20);
    ExpectNear(Take().back().direction, {0, 0}, "a press that does not move walks nowhere, once the knob settles");
    input.PointerMove({20 + 150, 1900});
    Frames(20);
    ExpectNear(Take().back().direction, {0.5f, 0}, "a drag walks its own way, from where the finger pressed");
}

TEST_F(JoystickTest, InTheThumbsZoneTheRingShowsUnderThePressAndAboveItAtTheZonesTop) {
    Load();
    stick->thumbZone = 0.4f;  // the lowest 768 pixels; the ring's centre at least 300 below their top
    struct Case {
        float pressY, ringY;
    };
    for (const Case c : {Case{1700, 1700}, Case{1452, 1452}, Case{1300, 1452}, Case{100, 1452}}) {
        input.PointerDown({700, c.pressY});
        Frames(1);
        const tide::UiRect r = ring->GetComponent<tide::RectTransform>()->ScreenRect();
        EXPECT_NEAR((r.min.y + r.max.y) / 2, c.ringY, 0.5f) << "a press at " << c.pressY;
        EXPECT_NEAR((r.min.x + r.max.x) / 2, 700, 0.5f) << "straight below the finger";
        Frames(20);
        ExpectNear(Take().back().direction, {0, 0}, "the press alone walks nowhere");
        // A drag up and to the left steers that way, wherever the ring went.
        input.PointerMove({700 - 240, c.pressY - 180});
        Frames(20);
        ExpectNear(Take().back().direction, {-0.8f, 0.6f}, "the drag's way");
        input.PointerUp({700 - 240, c.pressY - 180});
        Frames(1);
        Take();
    }
}

TEST_F(JoystickTest, ATapInsideOneFrameEndsOnTheZero) {
    Load();
    input.Tap(At({0, 200}));
    Frames(1);
    const std::vector<Heard> h = Take();
    ASSERT_EQ(h.size(), 2u);
    EXPECT_TRUE(h[0].firstTouch);
    ExpectNear(h[0].direction, {0, 100.0f / 300}, "the press");
    EXPECT_EQ(h[1].direction, glm::vec2(0, 0)) << "then its release: nobody walks on after a tap";
    EXPECT_FALSE(h[1].firstTouch);
    EXPECT_FALSE(ring->activeSelf());
    EXPECT_EQ(knob->anchoredPosition, glm::vec2(0, 0));
}

TEST_F(JoystickTest, APressOnAHudButtonIsTheButtonsEvenWhenDraggedAcrossTheScreen) {
    Load();
    input.PointerDown({1000, 80});
    Frames(1);
    input.PointerMove(At({0, 200}));
    Frames(3);
    EXPECT_FALSE(ring->activeSelf());
    input.PointerUp(At({0, 200}));
    Frames(2);
    EXPECT_TRUE(Take().empty()) << "silent for the button's whole press, its release included";
    // A tap on it inside one frame is the button's too.
    input.PointerDown({1000, 80});
    input.PointerUp({1000, 80});
    Frames(2);
    EXPECT_TRUE(Take().empty());
    // The next press on the open screen is the joystick's again.
    input.PointerDown(At({0, 100}));
    Frames(1);
    EXPECT_EQ(Take().size(), 2u);
    EXPECT_TRUE(ring->activeSelf());
}

// The upgrade panel switches the joystick off and on again a moment after it closes: a button pressed
// in between and still held when it comes on is the button's, while a press on the open screen is
// taken up where the finger is.
TEST_F(JoystickTest, APressHeldFromWhileItWasOffIsJudgedWhereItBegan) {
    Load();
    stick->SetEnabled(false);
    input.PointerDown({1000, 80});
    Frames(2);
    stick->SetEnabled(true);
    input.PointerMove(At({0, 200}));
    Frames(3);
    EXPECT_FALSE(ring->activeSelf());
    input.PointerUp(At({0, 200}));
    Frames(2);
    EXPECT_TRUE(Take().empty()) << "the button's press, its release included";

    stick->SetEnabled(false);
    input.PointerDown(At({0, 100}));
    Frames(2);
    stick->SetEnabled(true);
    Frames(1);
    EXPECT_TRUE(ring->activeSelf());
    EXPECT_FALSE(Take().empty());
}

TEST_F(JoystickTest, ResetJoystickReturnsToRestWithoutAnnouncing) {
    Load();
    input.PointerDown(At({200, 0}));
    Frames(2);
    Take();
    stick->ResetJoystick();
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(ring->activeSelf());
    EXPECT_EQ(stick->normalizedDirection, glm::vec2(0, 0));
    // Still held: the next frame places the ring under the finger again.
    Frames(1);
    EXPECT_TRUE(ring->activeSelf());
    EXPECT_EQ(Take().size(), 1u);
}

TEST_F(JoystickTest, DisabledItIsSilentAndHiddenButDragsStillMoveTheKnob) {
    Load(false);
    input.PointerDown(kRest);
    Frames(1);
    input.PointerMove(At({200, 0}));  // past the drag threshold: a drag on the joystick's touch area
    Frames(1);
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(ring->activeSelf());
    ExpectNear(knob->anchoredPosition, {100, 0}, "half way to the drag point");
    ExpectNear(stick->normalizedDirection, {100.0f / 300, 0}, "normalized");
    input.PointerUp(At({200, 0}));  // the release of a press on the joystick resets it
    Frames(1);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(knob->anchoredPosition, glm::vec2(0, 0));
}

TEST_F(JoystickTest, UnusableRadiusIsReportedOnceAndNothingMoves) {
    Load();
    stick->radius = 0;
    input.PointerDown(At({100, 0}));
    Frames(3);
    EXPECT_EQ(log.Count(tide::LogLevel::Error, "radius must be a number above 0"), 1);
    EXPECT_EQ(knob->anchoredPosition, glm::vec2(0, 0));
    EXPECT_TRUE(Take().empty());
}

}  // namespace
}  // namespace raft::test
