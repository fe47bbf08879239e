// Replays that replay: the same scene, seed and input end alike, and a play recorded through the
// desktop player's input replays headless to the same outcome.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <sstream>

#include "app/GameButtons.h"
#include "app/Outcome.h"
#include "app/Recorder.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/reflect/SceneFile.h"
#include "platform/render/gl/SdlInput.h"
#include "platform/runtime/Random.h"
#include "platform/scene/Rotation.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/SettingsSystem.h"
#include "platform/storage/SimFileSystem.h"
#include "platform/storage/StoredSettings.h"
#include "support/SdlEvents.h"

namespace raft::app {
namespace {

// One start of the game as main() makes it, on a disk of its own.
struct Session {
    // The order matters: the settings are built on the disk, and the system on the engine and the
    // settings.
    tide::SimFileSystem disk;
    tide::StoredSettings settings{"/data", disk};
    tide::Engine engine;
    tide::SettingsSystem system{engine, settings};

    Session(glm::ivec2 size, unsigned long long seed) {
        // The default generator outlives a session, so it is seeded again here, or a second
        // session would carry on from where the first left it. Seeding comes before the load so
        // that numbers drawn while loading would repeat too.
        tide::Random::Default().Seed(seed);
        engine.SetScreenSize(size);
        BindGameButtons(engine.input());
        const tide::SceneLoadResult loaded = tide::SceneFile::Load(RAFT_GAME_SCENE, engine.scene());
        // A fatal ASSERT returns from the function it is in, which gtest does not allow in a
        // constructor; Replay, which returns a value, uses EXPECT for the same reason.
        EXPECT_TRUE(loaded.ok()) << loaded.Report();
    }
    // The stored settings are hashed along with the scene, so two runs that look alike but saved
    // different progress do not count as equal.
    std::uint64_t Hash() { return OutcomeHash(engine.scene(), &settings); }

    // Runs a script headless at `fps`; returns the outcome.
    std::uint64_t Replay(const std::string& script, int fps = 60) {
        tide::ScriptedInput input;
        engine.input().SetSource(&input);
        tide::HeadlessDriver driver(engine, static_cast<float>(fps));
        std::ostringstream out, err;
        ScriptRunner runner(engine, driver, input, out, err);
        const ParsedScript parsed = ParseScript(script, "replay");
        EXPECT_TRUE(parsed.ok()) << parsed.error;
        EXPECT_EQ(runner.Run(parsed), 0) << err.str();
        // The engine outlives this function but the input does not, so the pointer must be taken
        // back before returning.
        engine.input().SetSource(nullptr);
        return Hash();
    }
};

// One press that stays down through two moves and a release, then a separate hold. The coordinates
// lie inside the 1080 x 1920 screen that the sessions using this script set.
constexpr const char* kWalkAbout =
    "frames 5\n"
    "touch down 540 1400\n"
    "frames 3\n"
    "touch move 540 1150\n"
    "wait 2\n"
    "touch move 800 1150\n"
    "wait 1\n"
    "touch up\n"
    "wait 0.5\n"
    "hold 540 900 300 900 1.5\n"
    "wait 0.5\n";

// The sessions run one after another in their own blocks, because two alive at once would draw
// from the same default random generator.
TEST(ReplayTest, TheSameSceneSeedAndScriptEndAlike) {
    std::uint64_t first, second, idle;
    {
        Session s({1080, 1920}, 7);
        first = s.Replay(kWalkAbout);
    }
    {
        Session s({1080, 1920}, 7);
        second = s.Replay(kWalkAbout);
    }
    {
        Session s({1080, 1920}, 7);
        idle = s.Replay("wait 6.5\n");
    }
    EXPECT_EQ(first, second);
    EXPECT_NE(first, idle) << "the walk changed the outcome, so the hash sees the play";
}

TEST(ReplayTest, AChangeToAnyPartOfTheOutcomeChangesTheHash) {
    tide::SimFileSystem disk;
    tide::StoredSettings settings("/data", disk);
    tide::Engine engine;
    tide::SceneObject& a = engine.scene().CreateObject("A");
    tide::SceneObject& b = engine.scene().CreateObject("B", &a);
    settings.SetString("save_data", R"({"entities":{}})");
    const std::uint64_t base = OutcomeHash(engine.scene(), &settings);
    // Hashing unchanged state twice must agree, or the comparisons below would prove nothing.
    EXPECT_EQ(OutcomeHash(engine.scene(), &settings), base);

    struct Change {
        const char* what;
        std::function<void()> make, undo;
    };
    // Each change comes with its undo, so the cases stay independent and share one base value. The
    // position moves by just 1e-6, which a hash of rounded coordinates would miss.
    const std::vector<Change> changes = {
        {"a name", [&] { b.name = "C"; }, [&] { b.name = "B"; }},
        {"an active state", [&] { b.SetActive(false); }, [&] { b.SetActive(true); }},
        {"a world position", [&] { a.transform.SetPosition({0, 0, 1e-6f}); }, [&] { a.transform.SetPosition({}); }},
        {"a rotation", [&] { b.transform.SetRotation(tide::QuatFromEuler({0, 1, 0})); },
         [&] { b.transform.SetRotation({1, 0, 0, 0}); }},
        {"a saved document", [&] { settings.SetString("save_data", R"({"entities":{"x":{}}})"); },
         [&] { settings.SetString("save_data", R"({"entities":{}})"); }},
        {"another stored setting", [&] { settings.SetInt("volume", 1); }, [&] { settings.DeleteKey("volume"); }},
    };
    for (const Change& c : changes) {
        c.make();
        EXPECT_NE(OutcomeHash(engine.scene(), &settings), base) << c.what;
        c.undo();
        // Equality after the undo shows that the hash depends on the present state and not on how
        // it was reached.
        EXPECT_EQ(OutcomeHash(engine.scene(), &settings), base) << "after undoing " << c.what;
    }
}

using tide::test::Mouse;

// A window of 540 x 960 points, drawn at one or two pixels a point.
class RecordAndReplayTest : public ::testing::TestWithParam<int> {};

TEST_P(RecordAndReplayTest, APlayRecordedThroughTheDesktopInputReplaysHeadlessToTheSameOutcome) {
    const int pixelsPerPoint = GetParam();
    // With a parameter of 2 the screen has 1080 x 1920 pixels while the mouse events stay in 540 x
    // 960 points, which is why the scale is handed over with every event.
    const glm::ivec2 size{540 * pixelsPerPoint, 960 * pixelsPerPoint};
    constexpr unsigned long long kSeed = 11;
    std::string script;
    std::uint64_t played;
    {
        Session s(size, kSeed);
        tide::SdlInput sdl;
        // Sits between the desktop input and the engine, so it records what that input delivers,
        // after the window events have been handled.
        InputRecorder recorder(sdl);
        s.engine.input().SetSource(&recorder);
        const glm::vec2 scale(static_cast<float>(pixelsPerPoint));
        auto send = [&](const SDL_Event& e) { sdl.Handle(e, scale, glm::vec2(size)); };
        auto frames = [&](int n) {
            // The fixed step must match the 60 written into the header below; the replay takes its
            // frame rate from there.
            for (int i = 0; i < n; ++i) s.engine.Frame(1.0f / 60);  // as the player runs while recording
        };
        frames(5);
        send(Mouse(SDL_MOUSEBUTTONDOWN, 270, 700));
        frames(2);
        // Twelve moves, from 690 down to 580, with a frame after 680, 660 and so on to 580: six
        // frames that take two moves apiece.
        for (int y = 690; y >= 580; y -= 10) {  // a drag over several frames, several moves in some
            send(Mouse(SDL_MOUSEMOTION, 270, y));
            if (y % 20 == 0) frames(1);
        }
        frames(120);
        send(Mouse(SDL_MOUSEMOTION, 400, 575));
        frames(60);
        send(Mouse(SDL_MOUSEBUTTONUP, 400, 575));
        frames(30);
        send(Mouse(SDL_MOUSEBUTTONDOWN, 270, 450));
        // No frame runs between the press and this move, so both fall into the same one.
        send(Mouse(SDL_MOUSEMOTION, 150, 450));
        frames(90);
        send(Mouse(SDL_MOUSEBUTTONUP, 150, 450));
        frames(20);
        // Taken while the session is still alive and before the header is made; it is the value
        // the replay has to reach.
        played = s.Hash();
        // The recorder and the desktop input were declared after the session and are destroyed
        // before it, so the engine has to let go of them first.
        s.engine.input().SetSource(nullptr);
        script = recorder.Script(RecordingHeader({BuildId(), kSeed, size.x, size.y, 60, RAFT_GAME_SCENE}, "play.txt"));
    }

    // Replayed as the header says, headless.
    const auto run = ReadRecordingHeader(script);
    ASSERT_TRUE(run) << script;
    EXPECT_EQ(ReplayDifferences(*run, {BuildId(), kSeed, size.x, size.y, 60, RAFT_GAME_SCENE}),
              std::vector<std::string>{});
    // Built from what was read out of the script and not from the constants above, so a header
    // that lost the size or the seed would make the replay go astray.
    Session replay({run->width, run->height}, run->seed);
    EXPECT_EQ(replay.Replay(script, run->fps), played) << script;

    Session idle(size, kSeed);
    EXPECT_NE(idle.Replay("frames 347\n"), played) << "the recorded input changed the play";
}

// The lambda names the cases by their screen size; otherwise gtest would number them.
INSTANTIATE_TEST_SUITE_P(Sizes, RecordAndReplayTest, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "At540x960" : "At1080x1920"; });

TEST(RecordingHeaderTest, ReadsBackWhatItWritesAndNamesEachDifference) {
    const RecordedRun run{"abc123", 42, 540, 960, 60, "/games/my scene.json"};
    const std::string header = RecordingHeader(run, "play.txt");
    // A command follows the header, so the reader has to pick the header out of a whole script.
    const auto back = ReadRecordingHeader(header + "frames 3\n");
    ASSERT_TRUE(back) << header;
    EXPECT_EQ(ReplayDifferences(*back, run), std::vector<std::string>{}) << "the scene keeps its space";
    // Differs in all six fields, yet five differences are expected because width and height are
    // reported together as one size.
    const RecordedRun other{"def456", 43, 1080, 1920, 30, "/games/other.json"};
    const std::vector<std::string> why = ReplayDifferences(run, other);
    ASSERT_EQ(why.size(), 5u);
    EXPECT_EQ(why[0], "it was recorded by build abc123 and this is build def456: the play may go differently");
    // The positions are part of the check: the build is named first and the size third.
    EXPECT_EQ(why[2], "it was recorded at --size 540x960");
    EXPECT_FALSE(ReadRecordingHeader("frames 3\n# a comment\n")) << "a plain script has no header";
    // This resembles a header, but its seed is not a number; the result must be empty and not a
    // run with some default seed.
    EXPECT_FALSE(ReadRecordingHeader("# recorded: build=x seed=nine size=1x1\n"));
}

}  // namespace
}  // namespace raft::app
