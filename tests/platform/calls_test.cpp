/*
 * Checks calls scheduled by name on a behaviour. Payer registers its operations in Describe and
 * records the frame number of each CollectMoney run, so the tests can advance the driver by
 * simulated seconds and compare when, how often and whether the calls came.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"
#include "support/EngineFixture.h"

namespace tide {
namespace {

class Payer : public Behaviour {
public:
    std::vector<uint64_t> frames;
    int cancelAfter = -1;
    void CollectMoney() {
        frames.push_back(Time::frameCount());
        // The size is compared after the push, so a value of 4 still records the fourth call; the
        // default of -1 matches no size and leaves the call running.
        if (static_cast<int>(frames.size()) == cancelAfter) CancelCalls("CollectMoney");
    }
    void Pay(int) {}
    template <class B>
    static void Describe(B& b) {
        b.Method("CollectMoney", &Payer::CollectMoney);
        b.Method("Pay", &Payer::Pay);
    }
};

using CallsTest = test::EngineTest;

TEST_F(CallsTest, RepeatingCallRunsAtFirstThenEveryPeriod) {
    auto& p = Make("Tank").AddComponent<Payer>();
    p.CallRepeating("CollectMoney", 1.0f, 0.5f);
    driver.RunSeconds(2.01f);
    // due at 1.0, 1.5, 2.0 s: frames 60, 90, 120
    EXPECT_EQ(p.frames, (std::vector<uint64_t>{60, 90, 120}));
    EXPECT_TRUE(p.IsCallPending("CollectMoney"));
}

TEST_F(CallsTest, CallsSurviveDisableAndEndWithDestroyOrCancel) {
    SceneObject& o = Make("Tank");
    auto& p = o.AddComponent<Payer>();
    p.CallRepeating("CollectMoney", 0.1f, 0.1f);
    p.SetEnabled(false);
    o.SetActive(false);
    // Covers the due times 0.1, 0.2 and 0.3 s, hence three calls although the component is
    // disabled and its object inactive.
    driver.RunSeconds(0.35f);
    EXPECT_EQ(p.frames.size(), 3u);
    p.cancelAfter = 4;  // the call cancels itself from inside
    driver.RunSeconds(1);
    EXPECT_EQ(p.frames.size(), 4u);
    EXPECT_FALSE(p.IsCallPending("CollectMoney"));

    auto& q = Make("Other").AddComponent<Payer>();
    q.CallLater("CollectMoney", 0.5f);
    Destroy(q);
    driver.RunSeconds(1);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(CallsTest, BadCallsAreRefusedWithAClearError) {
    auto& p = Make("Tank").AddComponent<Payer>();
    p.CallLater("Colect", 1);
    p.CallLater("Pay", 1);
    p.CallRepeating("CollectMoney", 1, 0);
    EXPECT_EQ(log.Count(LogLevel::Error, "no operation named 'Colect'"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "takes 1 argument"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "period above 0"), 1);
    // Runs past the 1 s delay asked for above, so a refused call that had been queued anyway would
    // show up in frames.
    driver.RunSeconds(2);
    EXPECT_TRUE(p.frames.empty());
}

}  // namespace
}  // namespace tide
