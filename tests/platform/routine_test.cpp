/*
 * Runs coroutines through the engine's frames and checks when each wait resumes, in what order,
 * and how a routine ends: by finishing, by a stop, with its object or by a throw. Three behaviours
 * supply the routines and note ticks, frame numbers and order in their fields, which the tests
 * read after a known number of frames, 60 to the second. StartRoutine runs a routine to its first
 * wait before it returns, so tick counts include one from before the first frame. Many tests end
 * by asking the scheduler for its routine count, to show that nothing is left waiting.
 */
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

// Results stay in plain fields because a routine's own locals are gone once it ends.
class Waiter : public Behaviour {
public:
    uint64_t startedFrame = 0, resumedFrame = 0;
    int physicsIterations = 0;
    uint64_t firstStep = 0, lastStep = 0;
    int ticks = 0;
    bool finished = false;

    Routine WaitSeconds(float s) {
        startedFrame = Time::frameCount();
        co_await Seconds{s};
        resumedFrame = Time::frameCount();
        finished = true;
    }
    // Counts physics steps, as a timed animation loop does.
    Routine StepLoop(float duration) {
        float e = 0;
        // Read before the first wait, so the difference from lastStep covers every step the loop
        // waited for.
        firstStep = engine().time().physicsStepCount;
        while (e < duration) {
            ++physicsIterations;
            co_await NextPhysicsStep{};
            // The sum is a float, and its rounding decides whether one more step runs.
            e += Time::fixedDeltaTime();
        }
        lastStep = engine().time().physicsStepCount;
        finished = true;
    }
    // Ticks before it waits, so after n frames the count is n + 1. It has no end of its own and
    // must be stopped.
    Routine Ticker() {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    }
    Routine Child() {
        co_await Seconds{0.5f};
        ++ticks;
    }
    Routine Parent() {
        // The parent goes on only when the child has finished, so two children of half a second
        // take one second in a row.
        co_await Child();
        co_await Child();
        finished = true;
    }
    Routine Faulty() {
        co_await NextFrame{};
        Ref<Component> dead;
        dead->sceneObject();  // throws: never set
        finished = true;
    }
    // One tick on each side of the wait tells a routine that was started from one that also
    // resumed.
    Routine Named() {
        ++ticks;
        co_await NextFrame{};
        ++ticks;
    }
    template <class B>
    static void Describe(B& b) {
        // Starting by name finds only what is registered here; the other routines have to be
        // passed as calls.
        b.Method("Named", &Waiter::Named);
    }

    static Engine& engine() { return Engine::Current(); }
};

// Records the order in which waits resume.
class Recorder : public Behaviour {
public:
    std::vector<int> order;
    // One slot for each id, so ids must stay below 8. A slot still at 0 belongs to a wait that has
    // not resumed.
    std::vector<uint64_t> resumedFrames = std::vector<uint64_t>(8, 0);
    Routine After(float s, bool real, int id) {
        // One wait a routine, not one in each branch: clang 14 crashes splitting the two.
        return real ? AfterReal(s, id) : AfterGame(s, id);
    }
    Routine AfterGame(float s, int id) {
        co_await Seconds{s};
        Resumed(id);
    }
    Routine AfterReal(float s, int id) {
        co_await RealSeconds{s};
        Resumed(id);
    }
    void Resumed(int id) {
        order.push_back(id);
        resumedFrames[static_cast<std::size_t>(id)] = Time::frameCount();
    }
};

// Routines that stop themselves, or others, while they run.
class Stopper : public Behaviour {
public:
    int ticks = 0;
    bool frameGone = false;
    // Starts out true, so the test fails if the routine never gets as far as writing it.
    bool runningAfterStop = true;
    // Filled in by the test once StartRoutine has returned, so a routine must not use them before
    // its first wait.
    RoutineHandle self, victim;
    // Lives as a local in a routine, so its destructor shows when the routine's frame is
    // destroyed, whether it finished or was stopped. It refers to a field of the component, which
    // has to outlive that frame.
    struct Flag {
        bool& gone;
        ~Flag() { gone = true; }
    };
    Routine StopsItself() {
        Flag f{frameGone};
        for (;;) {
            // The second tick, because the first runs inside StartRoutine, before self has been
            // assigned.
            if (++ticks == 2) {
                StopAllRoutines();
                runningAfterStop = IsRunning(self);
            }
            co_await NextFrame{};
        }
    }
    Routine Deactivates() {
        ++ticks;
        co_await NextFrame{};
        sceneObject().SetActive(false);
        ++ticks;
        co_await NextFrame{};
        // Must not be reached: the object went inactive above, and the wait before this line is
        // where the routine ends.
        ++ticks;
    }
    Routine Outer() {
        // Held by the parent's frame, so it shows that stopping inside the child frees the parent
        // as well.
        Flag f{frameGone};
        co_await Deactivates();
        ++ticks;
    }
    Routine StopsThenStarts(Stopper& other) {
        co_await NextFrame{};
        StopAllRoutines();
        other.StartRoutine(other.Ticks());
        ++ticks;  // still running after the start: its frame must be whole
        co_await NextFrame{};
        ++ticks;
    }
    Routine StopsThenFails() {
        co_await NextFrame{};
        // The routine is already stopped when it throws, so the error must be caught and logged
        // without a live routine to blame.
        StopAllRoutines();
        throw std::runtime_error("after the stop");
    }
    Routine Ticks() {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    }
    Routine StopsVictimOnSecondTick() {
        for (;;) {
            // Only the tick that makes the count 2 stops the victim, so a test can set ticks back
            // to 1 to arm it again.
            if (++ticks == 2) StopRoutine(victim);
            co_await NextFrame{};
        }
    }
    Routine TicksAfter(float s) {
        Flag f{frameGone};
        co_await Seconds{s};
        ++ticks;
    }
};

using RoutineTest = test::EngineTest;

TEST_F(RoutineTest, SecondsWaitResumesOnTheFirstFrameAtOrPastItsDueTime) {
    auto& w = Make("W").AddComponent<Waiter>();
    Frames(5);
    w.StartRoutine(w.WaitSeconds(1.6f));
    EXPECT_EQ(w.startedFrame, 5u) << "a routine runs to its first wait inside StartRoutine";
    // One frame short of the 96 that 1.6 s takes, to catch a wait that resumes early.
    Frames(95);
    EXPECT_FALSE(w.finished);
    Frames(1);
    EXPECT_TRUE(w.finished);
    EXPECT_EQ(w.resumedFrame, 5u + 96u) << "1.6 s at 60 fps is 96 frames";
}

TEST_F(RoutineTest, ZeroWaitStillSpansAFrame) {
    auto& w = Make("W").AddComponent<Waiter>();
    Frames(1);
    // Due at once, yet it must not resume within StartRoutine: begun on frame 1, it ends on frame
    // 2.
    w.StartRoutine(w.WaitSeconds(0));
    EXPECT_FALSE(w.finished);
    Frames(1);
    EXPECT_EQ(w.resumedFrame, 2u);
}

TEST_F(RoutineTest, PhysicsStepLoopCountsSteps) {
    auto& w = Make("W").AddComponent<Waiter>();
    Frames(3);
    w.StartRoutine(w.StepLoop(1.1f));
    // Two seconds hold 100 physics steps, more than enough for the loop to finish.
    Frames(120);
    ASSERT_TRUE(w.finished);
    // 1.1 s of 0.02 s steps; the float sum of 55 steps falls just short of 1.1, so one more runs.
    EXPECT_EQ(w.physicsIterations, 56);
    EXPECT_EQ(w.lastStep - w.firstStep, 56u) << "one iteration per physics step, whatever the frame rate";
}

TEST_F(RoutineTest, DeactivationStopsRoutinesAndDisablingDoesNot) {
    SceneObject& o = Make("W");
    auto& w = o.AddComponent<Waiter>();
    const RoutineHandle h = w.StartRoutine(w.Ticker());
    Frames(3);
    // One tick from StartRoutine and one for each of the three frames.
    EXPECT_EQ(w.ticks, 4);
    w.SetEnabled(false);
    Frames(2);
    EXPECT_EQ(w.ticks, 6) << "a disabled component's routines go on";
    EXPECT_TRUE(w.IsRunning(h));
    o.SetActive(false);
    Frames(2);
    EXPECT_EQ(w.ticks, 6);
    EXPECT_FALSE(w.IsRunning(h));
    o.SetActive(true);
    Frames(2);
    EXPECT_EQ(w.ticks, 6) << "reactivation does not bring a routine back";
    EXPECT_EQ(engine.scheduler().routineCount(), 0u);
}

TEST_F(RoutineTest, StopByHandleAndByDestroy) {
    auto& a = Make("A").AddComponent<Waiter>();
    auto& b = Make("B").AddComponent<Waiter>();
    const RoutineHandle ha = a.StartRoutine(a.Ticker());
    b.StartRoutine(b.Ticker());
    a.StopRoutine(ha);
    a.StopRoutine(ha);  // stale handles are harmless
    // Destroyed before any frame has run, so b's pending wait must go with it. b is not read
    // afterwards, since the frames free it.
    Destroy(b.sceneObject());
    Frames(3);
    EXPECT_EQ(a.ticks, 1);
    EXPECT_EQ(engine.scheduler().routineCount(), 0u);
}

TEST_F(RoutineTest, NestedRoutinesRunInlineAndEndWithTheirParent) {
    auto& w = Make("W").AddComponent<Waiter>();
    w.StartRoutine(w.Parent());
    // Just past the first child's half second. The second child starts when the first ends, so it
    // is done by 1.02 s.
    driver.RunSeconds(0.52f);
    EXPECT_EQ(w.ticks, 1);
    driver.RunSeconds(0.5f);
    EXPECT_EQ(w.ticks, 2);
    EXPECT_TRUE(w.finished);

    auto& v = Make("V").AddComponent<Waiter>();
    v.StartRoutine(v.Parent());
    Destroy(v.sceneObject());
    driver.RunSeconds(2);  // the child's pending wait must not resume into freed frames
    EXPECT_EQ(engine.scheduler().routineCount(), 0u);
}

TEST_F(RoutineTest, AFaultInARoutineIsLoggedOnceWithItsOwner) {
    auto& w = Make("Diver").AddComponent<Waiter>();
    w.StartRoutine(w.Faulty());
    // The throw comes in the first of these frames and must not escape the engine. The other two
    // show that the routine is dropped and not tried again.
    Frames(3);
    EXPECT_FALSE(w.finished);
    EXPECT_EQ(log.Count(LogLevel::Error, "/Diver:Waiter.routine"), 1);
    EXPECT_EQ(engine.scheduler().routineCount(), 0u);
}

TEST_F(RoutineTest, StartByNameAndRefusals) {
    SceneObject& o = Make("W");
    auto& w = o.AddComponent<Waiter>();
    w.StartRoutine("Named");
    EXPECT_EQ(w.ticks, 1);
    Frames(1);
    EXPECT_EQ(w.ticks, 2);

    // A refused start gives back a handle that tests false.
    EXPECT_FALSE(w.StartRoutine("Nope"));
    EXPECT_EQ(log.Count(LogLevel::Error, "no routine named 'Nope'"), 1);
    o.SetActive(false);
    EXPECT_FALSE(w.StartRoutine(w.Ticker()));
    EXPECT_EQ(log.Count(LogLevel::Error, "its object is inactive"), 1);
}

TEST_F(RoutineTest, WaitsDueInOnePassResumeByDueTimeThenByWhenTheyBegan) {
    struct Case {
        const char* name;
        bool real;
        float timeScale;
        float frame;  // one frame's real time, after the waits begin
        std::vector<float> waits;
        std::vector<int> order;
    };
    // Each order lists indexes into waits. In the first case 0.05, 0.1 and 0.15 are items 1, 3 and
    // 4, and the two waits of 0.2 follow in the order they were started, 0 before 2.
    const Case cases[] = {
        {"a quarter second in one frame", false, 1, 0.25f, {0.2f, 0.05f, 0.2f, 0.1f, 0.15f}, {1, 3, 4, 0, 2}},
        // 10 s of game time at once: 1 s and 5 s share a bucket of the wheel, a round apart.
        {"a stall longer than the wheel", false, 30, 1.0f / 3, {9, 1, 4.5f, 9, 0.5f, 5}, {4, 1, 2, 5, 0, 3}},
        {"real seconds, a ten-second stall", true, 1, 10, {6, 2, 6, 0.3f}, {3, 1, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& r = Make(c.name).AddComponent<Recorder>();
        Frames(1);
        // All start on the same frame, so equal lengths are equal due times and only the starting
        // order can separate them.
        for (std::size_t i = 0; i < c.waits.size(); ++i) r.StartRoutine(r.After(c.waits[i], c.real, static_cast<int>(i)));
        // Set after the waits have begun, so it stretches just the one long frame: a third of a
        // second x 30 = 10 s of game time. It goes back to 1 for the next case.
        engine.time().timeScale = c.timeScale;
        engine.Frame(c.frame);
        engine.time().timeScale = 1;
        EXPECT_EQ(r.order, c.order);
    }
    EXPECT_EQ(engine.scheduler().routineCount(), 0u);
}

TEST_F(RoutineTest, TimedWaitsResumeOnTheirFrameWhateverTheirLength) {
    auto& r = Make("R").AddComponent<Recorder>();
    Frames(5);
    // 0.5 s and 4.5 s fall in the same bucket of the wheel; 10 s goes round it twice.
    const float waits[] = {4.5f, 0.5f, 10, std::numeric_limits<float>::infinity()};
    for (int i = 0; i < 4; ++i) r.StartRoutine(r.After(waits[i], false, i));
    // Past the longest finite wait, 10 s x 60 = 600 frames.
    Frames(650);
    EXPECT_EQ(r.resumedFrames[0], 5u + 270u);
    EXPECT_EQ(r.resumedFrames[1], 5u + 30u);
    EXPECT_EQ(r.resumedFrames[2], 5u + 600u);
    EXPECT_EQ(r.order, (std::vector<int>{1, 0, 2})) << "an endless wait never resumes";
    EXPECT_EQ(engine.scheduler().routineCount(), 1u);
    // The endless wait still holds its routine, and only a stop can release it.
    r.StopAllRoutines();
    EXPECT_EQ(engine.scheduler().routineCount(), 0u);
}

TEST_F(RoutineTest, ARoutineStoppedWhileItRunsEndsAtItsNextWait) {
    auto& a = Make("A").AddComponent<Stopper>();
    a.self = a.StartRoutine(a.StopsItself());
    // This frame brings the second tick: the routine stops itself, runs on to its next wait and is
    // destroyed there. The two frames after it add no tick.
    Frames(1);
    EXPECT_FALSE(a.runningAfterStop) << "stopped at once, though it runs on to its wait";
    EXPECT_TRUE(a.frameGone);
    Frames(2);
    EXPECT_EQ(a.ticks, 2);

    // A nested routine deactivates its own object: parent and child end at the child's next wait.
    auto& b = Make("B").AddComponent<Stopper>();
    b.StartRoutine(b.Outer());
    Frames(3);
    EXPECT_EQ(b.ticks, 2);
    EXPECT_TRUE(b.frameGone);

    // Stopped, then starts another routine, which runs to its first wait while this one still runs.
    auto& c = Make("C").AddComponent<Stopper>();
    auto& d = Make("D").AddComponent<Stopper>();
    c.StartRoutine(c.StopsThenStarts(d));
    // The first frame stops c and starts d, which ticks at once. That new wait must not resume in
    // the same pass, so d has 1 + 2 = 3 ticks.
    Frames(3);
    EXPECT_EQ(c.ticks, 1);
    EXPECT_EQ(d.ticks, 3);

    auto& e = Make("E").AddComponent<Stopper>();
    e.StartRoutine(e.StopsThenFails());
    Frames(2);
    EXPECT_EQ(log.Count(LogLevel::Error, "a stopped routine failed: after the stop"), 1);

    // d would tick for ever, so it has to be stopped before the count can reach zero.
    d.StopAllRoutines();
    EXPECT_EQ(engine.scheduler().routineCount(), 0u);
}

TEST_F(RoutineTest, ARoutineStoppedEarlierInThePassDoesNotResume) {
    auto& a = Make("A").AddComponent<Stopper>();
    auto& frame = Make("Frame").AddComponent<Stopper>();
    auto& timed = Make("Timed").AddComponent<Stopper>();
    // Started before its victim, so its wait is also resumed first and the stop comes in time.
    a.StartRoutine(a.StopsVictimOnSecondTick());
    a.victim = frame.StartRoutine(frame.Ticks());
    Frames(1);
    EXPECT_EQ(frame.ticks, 1) << "its wait came after the stopper's in the same pass";

    // A timed wait due in the frame the stopper stops it: the frame waits run first.
    a.ticks = 1;  // its next tick stops the victim
    // Falls due in the very next frame, the one in which the stopper strikes.
    a.victim = timed.StartRoutine(timed.TicksAfter(1.0f / 60));
    Frames(1);
    EXPECT_EQ(timed.ticks, 0);
    // Never resumed, yet its frame has been destroyed and not left behind.
    EXPECT_TRUE(timed.frameGone);
    a.StopAllRoutines();
    EXPECT_EQ(engine.scheduler().routineCount(), 0u);
}

}  // namespace
}  // namespace tide
