/*
 * Starts tweens and sequences on the engine's TweenRunner, runs frames at 60 a second, and checks
 * the values, the order of callbacks and the frame in which each thing happens. Tweens and
 * sequences are held through handles, which can still be asked about or killed after the work has
 * ended. Callbacks record into locals of the test by reference, so the frames that fire them must
 * run before the test body returns. Besides ordinary playback the tests cover looping, killing,
 * destroyed targets, throwing callbacks and bad input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/anim/Tween.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "support/Allocations.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

class TweenTest : public test::EngineTest {
protected:
    TweenRunner& tweens = engine.System<TweenRunner>();
};

TEST_F(TweenTest, ValueTweenStepsOncePerFrameAndEndsExactlyOnItsEndValue) {
    std::vector<float> steps;
    int completed = 0;
    // Half a second is 30 steps. With a linear ease the first adds 0.6 / 30, giving 0.12, and
    // after 29 frames exactly one step is left.
    Tween t = tweens.Value(0.1f, 0.7f, 0.5f, [&](float v) { steps.push_back(v); }).SetEase(Ease::Linear);
    t.OnComplete([&] { ++completed; });
    Frames(29);
    ASSERT_EQ(steps.size(), 29u);
    EXPECT_NEAR(steps.front(), 0.1f + 0.6f / 30, 1e-5);
    EXPECT_TRUE(t.IsActive());
    EXPECT_EQ(completed, 0);
    Frames(1);
    ASSERT_EQ(steps.size(), 30u);
    EXPECT_EQ(steps.back(), 0.7f) << "the last step gives the end value exactly";
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(t.IsActive());
    Frames(5);
    EXPECT_EQ(steps.size(), 30u);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

// Starts a tween in its first Update, as game code does.
class Starter : public Behaviour {
public:
    std::vector<uint64_t> stepFrames;
    uint64_t doneFrame = 0;
    bool started = false;
    void Update() override {
        // Without this guard each frame would start another tween, and the recorded frames would
        // mix several of them.
        if (started) return;
        started = true;
        Tweens().Value(0, 1, 1, [this](float) { stepFrames.push_back(Time::frameCount()); }).OnComplete([this] {
            doneFrame = Time::frameCount();
        });
    }
};

TEST_F(TweenTest, TweenMadeInAnUpdateFirstStepsNextFrameAndEndsOneSecondLater) {
    auto& s = Make("S").AddComponent<Starter>();
    Frames(1);
    EXPECT_TRUE(s.stepFrames.empty()) << "no step in the frame that made it";
    Frames(60);
    ASSERT_FALSE(s.stepFrames.empty());
    // The tween is made in frame 1 and steps in frames 2 to 61, which is 60 steps for its one
    // second.
    EXPECT_EQ(s.stepFrames.front(), 2u);
    EXPECT_EQ(s.doneFrame, 61u) << "1 s at 60 fps after frame 1";
}

TEST_F(TweenTest, JumpHopsAndLandsExactlyOnTheTargetAfterItsDuration) {
    SceneObject& ball = Make("Ball");
    ball.transform.SetPosition({0, 1, 0});
    bool landed = false;
    // Two hops in 60 frames take 30 each. From y = 1 with a height of 2, the first peaks at 3 on
    // frame 15 and lands on frame 30.
    tweens.Jump(ball, {3, 1, 6}, 2, 2, 1).OnComplete([&] { landed = true; });
    float top = 0;
    for (int f = 1; f <= 59; ++f) {
        Frames(1);
        top = std::max(top, ball.transform.position().y);
        if (f == 15) EXPECT_NEAR(ball.transform.position().y, 3, 1e-4) << "top of the first hop";
        if (f == 30) EXPECT_NEAR(ball.transform.position().y, 1, 1e-4) << "touching down between hops";
    }
    EXPECT_FALSE(landed);
    EXPECT_NEAR(top, 3, 1e-3);
    Frames(1);
    EXPECT_TRUE(landed);
    EXPECT_EQ(ball.transform.position(), glm::vec3(3, 1, 6));
}

TEST_F(TweenTest, SequencePlaysItsPartsInOrderCarryingLeftoverTime) {
    std::vector<std::string> events;
    Sequence s = tweens.NewSequence();
    // With no setter the tween is only a timer with a completion callback, which is all this test
    // needs from it.
    s.Append(tweens.Value(0, 1, 0.1f, nullptr).OnComplete([&] {
        events.push_back("a@" + std::to_string(Time::frameCount()));
    }));
    s.AppendInterval(0.1f);
    s.AppendCallback([&] { events.push_back("call@" + std::to_string(Time::frameCount())); });
    s.Append(tweens.Value(0, 1, 0.05f, nullptr).OnComplete([&] {
        events.push_back("b@" + std::to_string(Time::frameCount()));
    }));
    s.OnComplete([&] { events.push_back("seq@" + std::to_string(Time::frameCount())); });
    EXPECT_FLOAT_EQ(s.duration(), 0.25f);
    Frames(20);
    // 0.1 s is frame 6, 0.2 s frame 12, 0.25 s frame 15.
    EXPECT_EQ(events, (std::vector<std::string>{"a@6", "call@12", "b@15", "seq@15"}));
}

TEST_F(TweenTest, LoopingSequencePlaysEveryPartInEachLoopAndCompletesAfterTheLast) {
    SceneObject& fish = Make("Fish");
    std::vector<std::string> events;
    std::vector<float> grownFrom;
    Sequence s = tweens.NewSequence();
    // Puts the scale back to 1 at the start of each loop. The scale tween reads its start anew
    // each time, so without this reset the later loops would begin at 3 and have nowhere to grow.
    s.AppendCallback([&] { fish.transform.SetLocalScale(glm::vec3(1)); });
    s.Append(tweens.Scale(fish, glm::vec3(3), 0.1f).OnComplete([&] {
        // Records the scale at the moment the part completes, so three loops give the end value 3
        // three times.
        grownFrom.push_back(fish.transform.localScale().x);
    }));
    s.AppendCallback([&] { events.push_back("call"); });
    s.OnComplete([&] { events.push_back("seq"); });
    s.SetLoops(3);
    Frames(3);
    EXPECT_LT(fish.transform.localScale().x, 3) << "each loop starts its scale where the target is then";
    // Each loop lasts 6 frames, so the three are over after 18 and the rest shows that nothing
    // plays again.
    Frames(40);
    EXPECT_EQ(events, (std::vector<std::string>{"call", "call", "call", "seq"}));
    EXPECT_EQ(grownFrom, (std::vector<float>{3, 3, 3}));
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(tweens.activeCount(), 0u);

    Sequence forever = tweens.NewSequence();
    forever.AppendCallback([&] { events.push_back("again"); });
    forever.AppendInterval(0.05f);
    forever.SetLoops(-1);
    forever.OnComplete([&] { events.push_back("ended"); });
    Frames(30);
    // Half a second holds about ten loops of 0.05 s; the bound of 8 leaves room for rounding.
    EXPECT_GE(std::count(events.begin(), events.end(), "again"), 8);
    // An endless sequence never completes by itself, but killing it with true still runs its
    // completion callback.
    forever.Kill(true);
    EXPECT_EQ(events.back(), "ended");
    EXPECT_EQ(tweens.activeCount(), 0u) << "the kept parts go with it";
}

TEST_F(TweenTest, LoopAfterTheFirstAllocatesNothing) {
    SceneObject& hand = Make("Hand");
    const Ref<SceneObject> r(hand);
    int steps = 0, loops = 0;
    Sequence s = tweens.NewSequence();
    s.AppendCallback([r, &loops] {
        if (r) r->transform.SetLocalPosition(glm::vec3(0));
        ++loops;
    });
    s.AppendInterval(0.1f);
    s.Append(tweens.Value(0, 1, 0.2f, [r, &steps](float t) {
        if (r) r->transform.SetLocalPosition(glm::vec3(t, 0, 0));
        ++steps;
    }));
    s.SetLoops(-1);
    s.SetLink(hand);
    // One loop is 0.3 s, or 18 frames, so these 25 take the sequence through its whole first loop
    // and into the second before counting starts.
    Frames(25);
    test::CountedAllocations counted;
    // Two seconds cover more than six loops, so the count includes several restarts as well as
    // ordinary steps.
    Frames(120);
    EXPECT_EQ(counted.count(), 0);
    EXPECT_GE(loops, 6);
    EXPECT_GT(steps, 60);
}

TEST_F(TweenTest, KillStopsWithoutCallbackUnlessAskedToComplete) {
    float last = -1;
    int done = 0;
    Tween a = tweens.Value(0, 10, 1, [&](float v) { last = v; }).SetEase(Ease::Linear).OnComplete([&] { ++done; });
    Frames(6);
    a.Kill();
    Frames(6);
    // Six frames are a tenth of the second, so the value stopped at 1, and the six frames after
    // the kill did not move it.
    EXPECT_NEAR(last, 1, 1e-4);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(a.IsActive());

    Tween b = tweens.Value(0, 10, 1, [&](float v) { last = v; }).OnComplete([&] { ++done; });
    Frames(6);
    b.Kill(true);
    // Completing by kill gives the setter its end value at once, with no frame in between.
    EXPECT_EQ(last, 10);
    EXPECT_EQ(done, 1);
    b.Kill(true);
    EXPECT_EQ(done, 1) << "a handle to an ended tween does nothing";
}

TEST_F(TweenTest, DestroyingTheTargetKillsItsTweensSilently) {
    SceneObject& fish = Make("Fish");
    bool done = false;
    Tween shrink = tweens.Scale(fish, glm::vec3(0), 0.25f).OnComplete([&] { done = true; });
    SceneObject& other = Make("Other");
    Tween grow = tweens.Scale(other, glm::vec3(2), 0.25f);
    Frames(5);
    // The fish goes after 5 of the 15 frames its tween needs. The 20 frames that follow are enough
    // for the other tween to finish, so only the destroyed target's tween is cut short.
    Destroy(fish);
    Frames(20);
    EXPECT_FALSE(done);
    EXPECT_FALSE(shrink.IsActive());
    EXPECT_EQ(other.transform.localScale(), glm::vec3(2)) << "ends exactly on its end value";
    EXPECT_FALSE(grow.IsActive());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(TweenTest, ThrowingCallbackIsLoggedAndKillsOnlyItsTween) {
    SceneObject& holder = Make("Holder");
    Ref<SceneObject> gone;  // never set: dereferencing it is a content error
    int steps = 0;
    // Linking the tween to an object also gives the error message something to name: the log entry
    // is looked up by the holder's path.
    Tween bad = tweens.Value(0, 1, 1, [&](float) { gone->SetActive(true); }).SetLink(holder);
    Tween good = tweens.Value(0, 1, 1, [&](float) { ++steps; });
    EXPECT_TRUE(good.IsActive());
    Frames(3);
    EXPECT_FALSE(bad.IsActive());
    // Three steps in three frames: the healthy tween did not miss the frame in which the other one
    // threw.
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(log.Count(LogLevel::Error, "the tween on /Holder"), 1);
}

TEST_F(TweenTest, OnlyATweenThatHasNotStartedCanJoinASequence) {
    Tween playing = tweens.Value(0, 1, 1, nullptr);
    Frames(1);
    Sequence s = tweens.NewSequence();
    // The refused tween adds nothing, so the sequence's duration stays 0.
    s.Append(playing);
    EXPECT_EQ(log.Count(LogLevel::Error, "already playing"), 1);
    EXPECT_FLOAT_EQ(s.duration(), 0);
    s.Append(s);
    EXPECT_EQ(log.Count(LogLevel::Error, "cannot contain itself"), 1);
}

TEST_F(TweenTest, BadDurationIsReportedAndCompletesAtOnce) {
    bool done = false;
    // The error is logged on creation, but completion waits for the next frame, so a callback
    // attached afterwards is still called.
    tweens.Value(0, 1, -2, nullptr).OnComplete([&] { done = true; });
    EXPECT_EQ(log.Count(LogLevel::Error, "got -2"), 1);
    Frames(1);
    EXPECT_TRUE(done);
}

}  // namespace
}  // namespace tide
