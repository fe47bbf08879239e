#include <gtest/gtest.h>

#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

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
        firstStep = engine().time().physicsStepCount;
        while (e < duration) {
            ++physicsIterations;
            co_await NextPhysicsStep{};
            e += Time::fixedDeltaTime();
        }
        lastStep = engine().time().physicsStepCount;
        finished = true;
    }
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
    Routine Named() {
        ++ticks;
        co_await NextFrame{};
        ++ticks;
    }
    template <class B>
    static void Describe(B& b) {
        b.Method("Named", &Waiter::Named);
    }

    static Engine& engine() { return Engine::Current(); }
};

using RoutineTest = test::EngineTest;

TEST_F(RoutineTest, SecondsWaitResumesOnTheFirstFrameAtOrPastItsDueTime) {
    auto& w = Make("W").AddComponent<Waiter>();
    Frames(5);
    w.StartRoutine(w.WaitSeconds(1.6f));
    EXPECT_EQ(w.startedFrame, 5u) << "a routine runs to its first wait inside StartRoutine";
    Frames(95);
    EXPECT_FALSE(w.finished);
    Frames(1);
    EXPECT_TRUE(w.finished);
    EXPECT_EQ(w.resumedFrame, 5u + 96u) << "1.6 s at 60 fps is 96 frames";
}

TEST_F(RoutineTest, ZeroWaitStillSpansAFrame) {
    auto& w = Make("W").AddComponent<Waiter>();
    Frames(1);
    w.StartRoutine(w.WaitSeconds(0));
    EXPECT_FALSE(w.finished);
    Frames(1);
    EXPECT_EQ(w.resumedFrame, 2u);
}

TEST_F(RoutineTest, PhysicsStepLoopCountsSteps) {
    auto& w = Make("W").AddComponent<Waiter>();
    Frames(3);
    w.StartRoutine(w.StepLoop(1.1f));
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
    Destroy(b.sceneObject());
    Frames(3);
    EXPECT_EQ(a.ticks, 1);
    EXPECT_EQ(engine.scheduler().routineCount(), 0u);
}

TEST_F(RoutineTest, NestedRoutinesRunInlineAndEndWithTheirParent) {
    auto& w = Make("W").AddComponent<Waiter>();
    w.StartRoutine(w.Parent());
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

    EXPECT_FALSE(w.StartRoutine("Nope"));
    EXPECT_EQ(log.Count(LogLevel::Error, "no routine named 'Nope'"), 1);
    o.SetActive(false);
    EXPECT_FALSE(w.StartRoutine(w.Ticker()));
    EXPECT_EQ(log.Count(LogLevel::Error, "its object is inactive"), 1);
}

}  // namespace
}  // namespace tide
