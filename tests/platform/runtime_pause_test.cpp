/*
 * Checks that losing focus freezes updates, physics steps, game time and routine waits, and that
 * they go on from the same point afterwards. Ticker counts what runs and writes pause messages to
 * a shared list, and the tests compare the counts before, during and after a pause. The second
 * test covers the mode in which regaining focus is not enough to resume.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/Routine.h"
#include "platform/scene/SceneObject.h"
#include "platform/services/Audio.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

// Shared by all tests in the process, so SetUp has to clear it.
std::vector<std::string> g_seen;

class Ticker : public Behaviour {
public:
    int updates = 0, steps = 0, woke = 0;
    void Start() override { StartRoutine(Sleep()); }
    void FixedUpdate() override { ++steps; }
    void Update() override { ++updates; }
    void OnApplicationPause(bool paused) override { g_seen.push_back(sceneObject().name + (paused ? " paused" : " resumed")); }
    Routine Sleep() {
        co_await Seconds{0.5f};
        ++woke;
    }
};

class PauseTest : public test::EngineTest {
protected:
    void SetUp() override { g_seen.clear(); }
};

TEST_F(PauseTest, APausedGameStandsStillAndComesBackWithoutMakingUpTheTimeAway) {
    Ticker& t = Make("Ticker").AddComponent<Ticker>();
    Frames(6);  // 0.1 s
    const int updates = t.updates, steps = t.steps;
    const double time = engine.time().time;
    // 0.1 s holds five physics steps of 0.02 s.
    EXPECT_EQ(steps, 5);

    engine.FocusLost();
    EXPECT_TRUE(engine.paused());
    EXPECT_EQ(g_seen, std::vector<std::string>{"Ticker paused"});
    Frames(120);
    // Still paused, so even a 30 second frame must add nothing.
    engine.Frame(30.0f);  // the first frame back from the background, however long it was away
    EXPECT_EQ(t.updates, updates);
    EXPECT_EQ(t.steps, steps);
    EXPECT_EQ(t.woke, 0);
    EXPECT_EQ(engine.time().time, time);

    engine.FocusGained();
    EXPECT_FALSE(engine.paused());
    EXPECT_EQ(g_seen.back(), "Ticker resumed");
    Frames(6);
    EXPECT_EQ(t.steps, steps + 5) << "no burst of steps for the time away";
    EXPECT_NEAR(engine.time().time, time + 0.1, 1e-6);
    // Makes 30 running frames in all. The wait began in Start, during the first of them, so it is
    // not quite due yet.
    Frames(18);  // the routine's half second counts only running time
    EXPECT_EQ(t.woke, 0);
    Frames(6);
    EXPECT_EQ(t.woke, 1);
}

TEST_F(PauseTest, APauseScreenHoldsThePauseUntilTheGameResumesIt) {
    Audio audio;
    Audio::SetCurrent(&audio);
    // Regaining focus now leaves the pause in place, and only SetPaused(false) ends it.
    engine.resumeByTap = true;
    engine.FocusLost();
    EXPECT_TRUE(audio.paused());
    engine.FocusLost();  // twice: one pause
    engine.FocusGained();
    EXPECT_TRUE(engine.paused());
    engine.SetPaused(false);
    EXPECT_FALSE(audio.paused());
    // The audio object is a local, so it must be unset before it goes out of scope.
    Audio::SetCurrent(nullptr);
}

}  // namespace
}  // namespace tide
