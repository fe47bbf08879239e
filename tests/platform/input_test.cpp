/*
 * Checks how queued input events become per-frame state. The tests put events into a
 * ScriptedInput, BeginFrame takes them in, and the static accessors of Input then report down,
 * held and up for that frame. Down and up mark changes within the frame, while held is the state
 * at its end, so a quick tap reads as down and up but not held. The accessors go through a current
 * Input, which has to be set before use and cleared before its owner goes.
 */
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>

#include <limits>

namespace tide {
namespace {

struct Seen {
    bool down, held, up;
    friend bool operator==(const Seen&, const Seen&) = default;
    // Lets gtest print the three flags by name when a comparison fails.
    friend std::ostream& operator<<(std::ostream& os, const Seen& s) {
        return os << "{down " << s.down << ", held " << s.held << ", up " << s.up << "}";
    }
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        input.SetSource(&script);
        Input::SetCurrent(&input);
    }
    // Runs before the fixture's members are destroyed, so the static accessors are not left
    // pointing at a dead Input.
    void TearDown() override { Input::SetCurrent(nullptr); }

    // Reads through the static accessors, as game code does.
    static Seen Pointer() { return {Input::GetPointerDown(), Input::GetPointer(), Input::GetPointerUp()}; }
    static Seen Key(const char* k) { return {Input::GetKeyDown(k), Input::GetKey(k), Input::GetKeyUp(k)}; }
    static Seen Button(const char* b) { return {Input::GetButtonDown(b), Input::GetButton(b), Input::GetButtonUp(b)}; }

    // Declared before input, and so destroyed after it, because input is given this object's
    // address as its source.
    ScriptedInput script;
    Input input;
};

TEST_F(InputTest, PressAndReleaseInOneFrameShowBothThenNothing) {
    script.Tap({10, 20});
    script.KeyDown("Space");
    script.KeyUp("Space");
    input.BeginFrame();
    EXPECT_EQ(Pointer(), (Seen{true, false, true}));
    EXPECT_EQ(Key("Space"), (Seen{true, false, true}));
    // No new events were queued, so this frame must clear the down and up marks of the last one.
    input.BeginFrame();
    EXPECT_EQ(Pointer(), (Seen{false, false, false}));
    EXPECT_EQ(Key("Space"), (Seen{false, false, false}));
}

TEST_F(InputTest, HoldSpansFramesAndChangesShowForOneFrame) {
    script.PointerDown({1, 2});
    script.KeyDown("LeftShift");
    input.BeginFrame();
    EXPECT_EQ(Pointer(), (Seen{true, true, false}));
    EXPECT_EQ(Key("LeftShift"), (Seen{true, true, false}));
    EXPECT_EQ(Key("A"), (Seen{false, false, false}));

    script.KeyDown("LeftShift");  // auto-repeat is no new press
    input.BeginFrame();
    EXPECT_EQ(Pointer(), (Seen{false, true, false}));
    EXPECT_EQ(Key("LeftShift"), (Seen{false, true, false}));

    // Released and pressed again within one frame: both changes show, and it is still held.
    script.PointerUp({1, 2});
    // The pointer ends the frame pressed, so held is true beside both changes; LeftShift only goes
    // up, so it shows the release alone.
    script.PointerDown({5, 6});
    script.KeyUp("LeftShift");
    input.BeginFrame();
    EXPECT_EQ(Pointer(), (Seen{true, true, true}));
    EXPECT_EQ(Key("LeftShift"), (Seen{false, false, true}));
}

TEST_F(InputTest, EventsQueuedDuringAFrameWaitForTheNext) {
    input.BeginFrame();
    // Queued after BeginFrame, so it stays in the script until the next BeginFrame, which also
    // leaves nothing pending.
    script.PointerDown({3, 4});
    EXPECT_FALSE(Input::GetPointerDown());
    input.BeginFrame();
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_EQ(script.Pending(), 0u);
}

TEST_F(InputTest, PositionFollowsThePointerAndStaysAfterRelease) {
    script.PointerDown({100, 200});
    // Both events fall in one frame, and the later position, (110, 230), is the one reported.
    script.PointerMove({110, 230});
    input.BeginFrame();
    EXPECT_EQ(Input::pointerPosition(), glm::vec2(110, 230));
    script.PointerUp({120, 240});
    input.BeginFrame();
    EXPECT_EQ(Input::pointerPosition(), glm::vec2(120, 240));
    input.BeginFrame();
    EXPECT_EQ(Input::pointerPosition(), glm::vec2(120, 240));
    script.PointerMove({0, 0});  // hovering moves it too
    input.BeginFrame();
    EXPECT_EQ(Input::pointerPosition(), glm::vec2(0, 0));
}

TEST_F(InputTest, ButtonIsHeldWhileAnyOfItsSourcesIs) {
    input.BindButton("Run", "LeftShift");
    input.BindButton("Run", "RightShift");
    // LeftShift now feeds two buttons, so its release can end Sneak while RightShift keeps Run
    // held.
    input.BindButton("Sneak", "LeftShift");

    script.KeyDown("LeftShift");
    input.BeginFrame();
    EXPECT_EQ(Button("Run"), (Seen{true, true, false}));
    EXPECT_EQ(Button("Sneak"), (Seen{true, true, false}));

    script.KeyDown("RightShift");
    // The sources of Run go from one to two and back to one within this frame. Down and up follow
    // the button as a whole, so neither shows.
    script.KeyUp("LeftShift");
    input.BeginFrame();
    EXPECT_EQ(Button("Run"), (Seen{false, true, false}));  // handed over, never released
    EXPECT_EQ(Button("Sneak"), (Seen{false, false, true}));

    // Works beside the bound keys as one more source: Run stays held when RightShift goes up and
    // is released only by the matching ButtonUp.
    script.ButtonDown("Run");  // a direct press from a script
    script.KeyUp("RightShift");
    input.BeginFrame();
    EXPECT_EQ(Button("Run"), (Seen{false, true, false}));

    script.ButtonUp("Run");
    input.BeginFrame();
    EXPECT_EQ(Button("Run"), (Seen{false, false, true}));

    // Jump has no key bound to it; direct presses are enough.
    script.ButtonDown("Jump");
    script.ButtonUp("Jump");
    input.BeginFrame();
    EXPECT_EQ(Button("Jump"), (Seen{true, false, true}));
}

TEST_F(InputTest, BadEventsAreReportedAndDoNotStickThePointer) {
    LogCapture capture;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    script.PointerDown({7, 8});
    // The release counts even though its position is unusable, otherwise the pointer would stay
    // held. The position keeps the last good value, (7, 8).
    script.PointerUp({nan, 1});
    script.KeyDown("");
    input.BeginFrame();
    EXPECT_EQ(Pointer(), (Seen{true, false, true}));
    EXPECT_EQ(Input::pointerPosition(), glm::vec2(7, 8));
    EXPECT_EQ(capture.Count(LogLevel::Error, "pointer up at (nan, 1) is not a screen position"), 1);
    EXPECT_EQ(capture.Count(LogLevel::Error, "key down without a name"), 1);
}

TEST(InputCurrent, WithoutAnOwnerNothingIsPressed) {
    // This test has no fixture to set a current Input, so it starts from none and handles
    // ownership itself.
    Input::SetCurrent(nullptr);
    EXPECT_FALSE(Input::GetPointer());
    EXPECT_FALSE(Input::GetKeyDown("Space"));
    {
        // Declared before owned so that the source outlives the Input reading from it.
        ScriptedInput script;
        Input owned;
        owned.SetSource(&script);
        Input::SetCurrent(&owned);
        script.KeyDown("Space");
        owned.BeginFrame();
        EXPECT_TRUE(Input::GetKeyDown("Space"));
    }
    // The owner went away: reads fall back to the idle input instead of a dangling one.
    EXPECT_FALSE(Input::GetKeyDown("Space"));
    EXPECT_NE(&Input::Current(), nullptr);
}

}  // namespace
}  // namespace tide
