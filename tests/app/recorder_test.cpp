/*
 * Checks that recorded input can be played back exactly. Scripted input passes through an
 * InputRecorder into one engine while a probe notes what the game could read in a frame. The
 * recorder's script then drives a second engine with its own probe, and the two lists are
 * compared.
 */
#include "app/Recorder.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/runtime/Engine.h"

namespace raft::app {
namespace {

// The defaulted comparison is exact, for the float position as well, so a coordinate rounded in
// the script would show up as a difference.
struct Seen {
    bool down, held, up, jump, jumpDown, shift;
    glm::vec2 at;
    friend bool operator==(const Seen&, const Seen&) = default;
};

// What the game could read of the input, frame by frame.
class InputProbe final : public tide::EngineSystem {
public:
    // Registers itself, so a probe must be declared after its engine and destroyed before it.
    explicit InputProbe(tide::Engine& e) : engine_(e) { engine_.AddSystem(*this); }
    ~InputProbe() override { engine_.RemoveSystem(*this); }
    void EndFrame() override {
        const tide::Input& in = engine_.input();
        seen.push_back({in.PointerWentDown(), in.PointerHeld(), in.PointerWentUp(), in.ButtonHeld("Jump"),
                        in.ButtonWentDown("Jump"), in.KeyHeld("LeftShift"), in.position()});
    }
    std::vector<Seen> seen;

private:
    tide::Engine& engine_;
};

TEST(InputRecorderTest, TheScriptReplaysTheSameInputFrameByFrame) {
    std::string script;
    std::vector<Seen> played;
    {
        tide::Engine engine;
        tide::ScriptedInput source;
        InputRecorder recorder(source);
        engine.input().SetSource(&recorder);
        engine.input().BindButton("Jump", "Space");
        InputProbe probe(engine);
        tide::HeadlessDriver driver(engine);
        driver.RunFrames(2);
        source.PointerMove({3, 4});  // hovering before the press
        source.PointerDown({10.5f, 20.25f});
        driver.RunFrames(1);
        source.PointerMove({30, 40});
        source.PointerMove({31, 41});
        source.KeyDown("LeftShift");
        driver.RunFrames(2);
        source.PointerUp({50, 60});
        source.KeyDown("Space");
        driver.RunFrames(1);
        source.Tap({70, 80});  // down and up inside one frame
        source.KeyUp("Space");
        source.KeyUp("LeftShift");
        driver.RunFrames(1);
        source.PointerMove({5, 5});
        driver.RunFrames(3);
        // Copied out here because the probe and the recorder end with this block.
        played = probe.seen;
        script = recorder.Script("# a test play");
    }
    // 2 + 1 + 2 + 1 + 1 + 3 frames.
    ASSERT_EQ(played.size(), 10u);

    const ParsedScript parsed = ParseScript(script, "recorded");
    ASSERT_TRUE(parsed.ok()) << parsed.error << "\n" << script;
    tide::Engine engine;
    tide::ScriptedInput input;
    engine.input().SetSource(&input);
    // The same binding as in the recording; the script carries the input, not the button setup.
    engine.input().BindButton("Jump", "Space");
    InputProbe probe(engine);
    tide::HeadlessDriver driver(engine);
    std::ostringstream out, err;
    ScriptRunner runner(engine, driver, input, out, err);
    ASSERT_EQ(runner.Run(parsed), 0) << err.str();
    // Must stop the test on a mismatch, since the loop below indexes both lists by the length of
    // one.
    ASSERT_EQ(probe.seen.size(), played.size()) << script;
    for (std::size_t i = 0; i < played.size(); ++i)
        EXPECT_TRUE(probe.seen[i] == played[i]) << "frame " << i + 1 << " differs; the script:\n" << script;
}

}  // namespace
}  // namespace raft::app
