/*
 * Checks text scripts that drive the engine, from parsing to their effect on a live scene. Each
 * script passes through ParseScript and then ScriptRunner::Run, which advances frames, feeds
 * pointer input and reads or changes objects by address. A test judges the exit code (0 for a good
 * run, 1 after a failed expect, 2 for a refused line), the text gathered in out and err, and the
 * objects themselves. Refusals come at two stages: a malformed line stops the script before a
 * frame runs, an address that resolves to nothing stops it at that line. Within one test the scene
 * keeps what earlier runs did to it.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/Address.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/reflect/FieldBuilder.h"
#include "platform/reflect/SceneFile.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "support/EngineFixture.h"

namespace raft::app {
namespace {

// Data asset that scripts reach as @asset:tuna or through Counter's prices. The JSON fixture gives
// only the price, so special stays false until a script sets it.
struct Prices : tide::Asset {
    int price = 0;
    bool special = false;
    // The strings are the names that scripts and scene JSON use. Renaming one breaks lines such as
    // "set @asset:tuna.special true" even if the C++ member keeps its name.
    template <class B>
    static void Describe(B& b) {
        b.Field("price", &Prices::price);
        b.Field("special", &Prices::special);
    }
};
TIDE_ASSET(Prices)

class Counter : public tide::Behaviour {
public:
    // frames and presses are left out of Describe: Update writes them and the tests read them
    // straight from the object. calls is described, so a script can check what Bump added.
    int frames = 0, calls = 0, presses = 0;
    std::string text = "0";
    std::vector<int> levels;
    // Null unless the scene sets it. The tests need both cases: Board's other leads to Money,
    // while a null one must give the "nothing to follow" error.
    tide::Ref<Counter> other;
    tide::Ref<tide::SceneObject> target;
    tide::AssetRef<Prices> prices;
    void Update() override {
        ++frames;
        // True in the frame of the press, not while the pointer stays down: a hold of 6 frames
        // adds 1 to presses.
        if (tide::Input::GetPointerDown()) ++presses;
    }
    void Bump(int by) { calls += by; }
    template <class B>
    static void Describe(B& b) {
        b.Field("calls", &Counter::calls);
        b.Field("text", &Counter::text);
        b.Field("levels", &Counter::levels);
        b.Field("other", &Counter::other);
        b.Field("target", &Counter::target);
        b.Field("prices", &Counter::prices);
        // Registered as an operation, not a field, so "call" finds it by this name and checks the
        // argument count against the signature: without a value it reports "Bump takes 1
        // argument(s), got 0".
        b.Method("Bump", &Counter::Bump);
    }
};
TIDE_COMPONENT(Counter)

class ScriptRunnerTest : public tide::test::EngineTest {
protected:
    // These must stay declared before runner: members are built in order of declaration, and
    // runner is constructed from input, out and err.
    tide::ScriptedInput input;
    std::ostringstream out, err;
    ScriptRunner runner{engine, driver, input, out, err};
    Counter* counter = nullptr;

    void SetUp() override {
        // Makes the engine read the same input object the runner writes to; without this, "touch"
        // and "hold" would not reach Counter::Update.
        engine.input().SetSource(&input);
        tide::SceneObject& raft = Make("Raft");
        Make("Player", &raft).transform.SetPosition({1, 2, 3});
        counter = &Make("Hud").AddComponent<Counter>();
    }
    int Run(const std::string& text) { return runner.Run(ParseScript(text, "t.script")); }
};

TEST_F(ScriptRunnerTest, DrivesFramesInputAndReadsTheScene) {
    const int code = Run(
        "# a comment\n"
        "frames 3\n"
        "wait 0.5\n"
        "touch down 10 20\n"
        "frames 1\n"
        "touch up\n"
        "hold 0 0 5 5 0.1\n"
        "get /Raft/Player.position\n"
        "teleport /Raft/Player 0 -1 0\n"
        "expect /Raft/Player.position == [0, -1, 0]\n"
        "expect /Raft/Player.position.y == -1\n"
        "set /Raft/Player.active false\n"
        "expect /Raft/Player.activeInHierarchy == false\n"
        "expect /Raft.childCount >= 1\n"
        "call Counter.Bump 4\n"
        "count Counter\n"
        "echo done\n"
        "quit\n"
        "frames 100\n");
    EXPECT_EQ(code, 0) << err.str();
    // At 60 frames a second: 3 from "frames 3", 30 from "wait 0.5", 1 while touched and 6 from the
    // 0.1 s hold. The 100 frames after "quit" must not show up.
    EXPECT_EQ(counter->frames, 3 + 30 + 1 + 6);
    // One press from "touch down" and one from the start of "hold".
    EXPECT_EQ(counter->presses, 2);
    EXPECT_EQ(counter->calls, 4);
    // Only get, count and echo print here; an expect that holds writes nothing.
    EXPECT_EQ(out.str(), "/Raft/Player.position = [1.0,2.0,3.0]\ncount Counter = 1\ndone\n");
}

TEST_F(ScriptRunnerTest, AFailedExpectIsReportedAndTheRunGoesOn) {
    // A failed expect goes to out, not err, and "after" proves the next line still ran. The code
    // becomes 1, distinct from the 2 of a refused line.
    EXPECT_EQ(Run("expect /Raft/Player.name == \"Captain\"\necho after\n"), 1);
    EXPECT_EQ(out.str(), "expect failed (line 1): /Raft/Player.name == \"Captain\", got \"Player\"\nafter\n");
}

TEST_F(ScriptRunnerTest, BadLinesStopTheRunWithTheirNumber) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"frames 1\nfly 3\n", "t.script:2: unknown command 'fly'"},
        {"wait -1\n", "t.script:1: wait needs seconds"},
        {"frames 1.5\n", "t.script:1: frames needs a whole number"},
        {"touch down 1\n", "t.script:1: touch down needs X Y"},
        {"set /Raft.active\n", "t.script:1: set needs exactly one JSON value"},
        {"set /Raft.name Bob\n", "t.script:1: 'Bob' is not a JSON value"},
        {"expect /Raft.active ~ 1\n", "t.script:1: expect needs one of"},
        {"key press Jump\n", "t.script:1: key needs down or up"},
    };
    for (const Case& c : cases) {
        // Empties the text of the previous case; otherwise find could match an older message.
        err.str("");
        EXPECT_EQ(Run(c.script), 2) << c.script;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
    // The first case has a valid "frames 1" before its bad line, so 0 shows that the whole script
    // is checked before it starts.
    EXPECT_EQ(counter->frames, 0) << "nothing of a refused script runs";
}

// Hostile scripts: runs that would overflow the frame counter or run for hours, lines too long to
// read, JSON nested too deep to print. Each is refused with its line before anything runs.
TEST_F(ScriptRunnerTest, OutsizedWaitsLinesAndValuesAreRefusedWithTheirLine) {
    // The two nestings hit different limits. With the 25 characters before it, this one makes a
    // line of 400025 bytes and fails on length; the 60000 brackets of the next one fit within
    // 65536 and so reach the depth check.
    const std::string deepest = std::string(200000, '[') + std::string(200000, ']');
    const std::string deep = std::string(30000, '[') + std::string(30000, ']');
    // 17 bytes plus 20000 times ".o" makes 40017, below the line limit, so this line is accepted
    // by the parser and must fail while resolving.
    std::string longAddress = "get Counter.other";
    for (int i = 0; i < 20000; ++i) longAddress += ".o";
    // The frame limit is the time limit at 60 frames a second: 3600 * 60 = 216000. 2147483648 is
    // one more than a 32-bit int holds. The echo line is 5 + 65536 = 65541 bytes.
    const std::pair<std::string, std::string> cases[] = {
        {"wait 1e10", "t.script:2: 10000000000 seconds is longer than one command may run (at most 3600 seconds"},
        {"frames 2147483648", "t.script:2: 2147483648 frames is longer than one command may run (at most 216000"},
        {"frames 40000000", "t.script:2: 40000000 frames is longer"},
        {"hold 1 1 2 2 1e308", "t.script:2: 1e+308 seconds is longer"},
        {"wait nan", "t.script:2: wait needs seconds"},
        {"wait inf", "t.script:2: wait needs seconds"},
        {"hold 1 1 2 2 -inf", "t.script:2: hold needs X1 Y1 X2 Y2 SECONDS"},
        {"echo " + std::string(kMaxLineBytes, 'x'), "t.script:2: the line has 65541 bytes; a script line holds at most 65536"},
        {"expect Counter.levels == " + deepest, "t.script:2: the line has 400025 bytes"},
        {"expect Counter.levels == " + deep, "t.script:2: '[[[[[[[["},
        {"set Counter.levels " + deep, "nested deeper than the limit of 64 arrays and objects)"},
    };
    for (const auto& [line, message] : cases) {
        err.str("");
        // A good line before the bad one makes its number 2 and would raise counter->frames if
        // anything ran early.
        EXPECT_EQ(Run("frames 1\n" + line + "\nframes 5\n"), 2) << line.substr(0, 40);
        EXPECT_NE(err.str().find(message), std::string::npos) << line.substr(0, 40) << "\n" << err.str().substr(0, 400);
    }
    EXPECT_EQ(counter->frames, 0) << "nothing of a refused script runs";

    // The longest address a line holds is read in one pass, to the first part that is not there.
    err.str("");
    // Counter.other was never set, so resolving stops at the first step and the remaining 20000
    // parts are not followed.
    EXPECT_EQ(Run(longAddress + "\n"), 2);
    EXPECT_NE(err.str().find("script line 1: other is null: there is nothing to follow to 'o.o.o"), std::string::npos)
        << err.str().substr(0, 400);
    EXPECT_LT(err.str().size(), 1000u) << "the message quotes the line cut short";
}

TEST(HeadlessDriverTest, ARunLongerThanTheFrameCounterIsRefusedNotCut) {
    tide::Engine engine;
    tide::LogCapture log;
    tide::HeadlessDriver driver(engine, 60);
    driver.RunSeconds(1e10f);
    // NaN needs a case of its own: comparisons such as "greater than the limit" are false for it,
    // so an upper bound alone would let it through.
    driver.RunSeconds(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(engine.time().frameCount, 0u);
    EXPECT_EQ(log.Count(tide::LogLevel::Error, "headless run of 10000000000 seconds refused"), 1);
    EXPECT_EQ(log.Count(tide::LogLevel::Error, "headless run of nan seconds refused"), 1);
    // 0.05 s at 60 frames a second is 3 frames, which also shows that the driver still works after
    // two refusals.
    driver.RunSeconds(0.05f);
    EXPECT_EQ(engine.time().frameCount, 3u);
}

TEST_F(ScriptRunnerTest, AddressesThatResolveToNothingStopTheRun) {
    // These lines are well formed, so the parser accepts them; they fail when executed, against
    // the scene of that moment.
    const std::pair<const char*, const char*> cases[] = {
        {"get /Raft/Nobody.position", "no object at /Raft/Nobody"},
        {"get /Raft.velocity", "/Raft has no property 'velocity'"},
        {"get /Raft.position.w", "/Raft: 'position.w' is not x, y or z of a vector property"},
        {"get /Raft.name.x", "/Raft: 'name.x' is not x, y or z of a vector property"},
        {"get Countr.frames", "unknown component type 'Countr'; near it: Counter"},
        {"call Counter.Jump", "/Hud:Counter has no operation 'Jump'"},
        {"call Counter.Bump", "Bump takes 1 argument(s), got 0"},
        {"screenshot a.png", "screenshot needs the renderer"},
    };
    for (const auto& [line, message] : cases) {
        err.str("");
        EXPECT_EQ(Run(std::string("frames 1\n") + line + "\nframes 5\n"), 2) << line;
        EXPECT_NE(err.str().find(std::string("script line 2: ") + message), std::string::npos) << err.str();
    }
    EXPECT_EQ(counter->frames, static_cast<int>(std::size(cases))) << "the frames after a bad line never run";
}

TEST_F(ScriptRunnerTest, IndexSegmentsReachOneOfManyChildrenOfTheSameName) {
    tide::SceneObject& school = Make("School", scene().Find("/Raft"));
    tide::SceneObject* fish[3];
    // Binds to the array slot itself (a reference to the pointer); a plain auto* would fill copies
    // and leave fish unset.
    for (auto*& f : fish) f = &Make("Fish", &school);
    scene().Destroy(*fish[0]);  // dying: no longer counted
    fish[2]->transform.SetPosition({0, 0, 5});
    tide::SceneObject& fin = Make("Fin", fish[2]);
    // With fish[0] dying, the numbers move up: #0 is fish[1] and #1 is fish[2]. Past the end,
    // negative, non-numeric and root-level indexes give null, not an error.
    const std::pair<const char*, tide::SceneObject*> cases[] = {
        {"/Raft/School/#0", fish[1]},
        {"/Raft/School/#1", fish[2]},
        {"/Raft/School/#1/Fin", &fin},
        {"/Raft/School/#2", nullptr},
        {"/Raft/School/#-1", nullptr},
        {"/Raft/School/#x", nullptr},
        {"/#0", nullptr},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(FindObject(scene(), path), expected) << path;
    // Moves one fish and checks that its namesake stays at (0, 0, 5), so the index picks a single
    // object.
    EXPECT_EQ(Run("teleport /Raft/School/#0 1 2 3\nexpect /Raft/School/#1.position == [0, 0, 5]\n"), 0) << err.str();
    EXPECT_EQ(fish[1]->transform.position(), glm::vec3(1, 2, 3));
}

// The fixture scene of the runner, written as a designer would.
constexpr const char* kFixture = R"({
  "objects": [
    {"name": "Hud", "children": [
      {"name": "Money", "components": [{"type": "Counter", "text": "120", "levels": [1, 2, 3]}]},
      {"name": "Board", "components": [{"type": "Counter", "other": "@/Hud/Money:Counter", "target": "@/Hud/Money",
                                         "prices": "@asset:tuna"}]},
      {"name": "Diver", "components": [{"type": "Animator", "controller": "@asset:Diver"}]}
    ]}
  ],
  "assets": {
    "tuna": {"type": "Prices", "price": 12},
    "Diver": {"type": "AnimatorController", "parameters": [
      {"name": "speed", "type": "Float"}, {"name": "depth", "type": "Int"}, {"name": "isCarrying", "type": "Bool"},
      {"name": "openGlass", "type": "Trigger"}]}
  }
})";

// Runs scripts on a scene loaded from JSON, where references, assets and the animator are already
// connected. No input source is set, as these scripts send no touches.
class ScriptOnSceneTest : public tide::test::EngineTest {
protected:
    tide::ScriptedInput input;
    std::ostringstream out, err;
    ScriptRunner runner{engine, driver, input, out, err};
    void SetUp() override {
        const auto loaded = tide::SceneFile::LoadText(kFixture, scene(), "fixture.json");
        // A fatal failure in SetUp keeps the test body from running on a half-loaded scene.
        ASSERT_TRUE(loaded.ok()) << loaded.Report();
    }
    int Run(const std::string& text) { return runner.Run(ParseScript(text, "t.script")); }
};

// Two Counters exist: the bare type name finds Money's (text "120"), while a path with ":Counter"
// names one exactly. Writing through Board's other must change Money's own levels, from [1, 2, 3]
// to [7, 2, 3].
TEST_F(ScriptOnSceneTest, FieldsByTypeByPathAndThroughReferences) {
    const int code = Run(
        "expect Counter.text == \"120\"\n"
        "expect /Hud/Money:Counter.levels.1 == 2\n"
        "get /Hud/Board:Counter.other.text\n"
        "set /Hud/Board:Counter.other.levels.0 7\n"
        "expect /Hud/Money:Counter.levels == [7, 2, 3]\n"
        "call /Hud/Board:Counter.Bump 3\n"
        "expect /Hud/Board:Counter.calls == 3\n");
    EXPECT_EQ(code, 0) << err.str() << out.str();
    EXPECT_EQ(out.str(), "/Hud/Board:Counter.other.text = \"120\"\n");
}

// Follows each kind of reference and checks writes from the other side: special is set on the
// asset and read through Board's prices. The value type must match the parameter; a trigger takes
// true to set and false to reset.
TEST_F(ScriptOnSceneTest, ReferencesReachObjectsDataAssetsAndAnimatorParameters) {
    const int code = Run(
        "expect /Hud/Board:Counter.target.active == true\n"
        "expect /Hud/Board:Counter.target.Counter.text == \"120\"\n"
        "expect /Hud/Board:Counter.other.target == null\n"
        "set /Hud/Board:Counter.target.active false\n"
        "expect /Hud/Money.active == false\n"
        "expect /Hud/Board:Counter.prices.price == 12\n"
        "set @asset:tuna.special true\n"
        "expect /Hud/Board:Counter.prices.special == true\n"
        "set /Hud/Diver:Animator.parameters.speed 2.5\n"
        "set /Hud/Diver:Animator.parameters.depth 3\n"
        "set /Hud/Diver:Animator.parameters.isCarrying true\n"
        "set /Hud/Diver:Animator.parameters.openGlass true\n"
        "expect Animator.parameters.speed == 2.5\n"
        "expect Animator.parameters.depth == 3\n"
        "expect Animator.parameters.isCarrying == true\n"
        "expect Animator.parameters.openGlass == true\n"
        "set Animator.parameters.openGlass false\n"
        "expect Animator.parameters.openGlass == false\n");
    EXPECT_EQ(code, 0) << err.str() << out.str();

    // These run on the scene the script above left behind. Money is inactive by now, yet its path
    // and Board's reference to it still resolve.
    const struct {
        const char* line;
        const char* error;
    } bad[] = {
        {"get Animator.parameters.nope", "/Hud/Diver:Animator has no animation parameter 'nope'"},
        {"set Animator.parameters.depth 1.5", "parameter 'depth' takes a whole number, not 1.5"},
        {"set Animator.parameters.openGlass 1", "parameter 'openGlass' takes true (set) or false (reset), not 1"},
        {"get /Hud/Money:Counter.other.text", "other is null: there is nothing to follow to 'text'"},
        {"get /Hud/Board:Counter.target.nope", "/Hud/Money has no property 'nope'"},
        {"get /Hud/Board:Counter.prices.cost", "@asset:tuna has no field 'cost'"},
        {"get @asset:salmon.price", "no data asset 'salmon' in the scene"},
    };
    for (const auto& b : bad) {
        err.str("");
        EXPECT_EQ(Run(std::string(b.line) + "\n"), 2) << b.line;
        EXPECT_NE(err.str().find(b.error), std::string::npos) << b.line << "\n" << err.str();
    }
}

TEST_F(ScriptOnSceneTest, BadFieldsAreClearErrors) {
    EXPECT_EQ(Run("get Counter.txt\n"), 2);
    EXPECT_NE(err.str().find("txt"), std::string::npos) << err.str();
    err.str("");
    // "many" is valid JSON, so the line parses; it is refused while running because levels holds
    // ints.
    EXPECT_EQ(Run("set Counter.levels.0 \"many\"\n"), 2);
    EXPECT_NE(err.str().find("script line 1"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace raft::app
