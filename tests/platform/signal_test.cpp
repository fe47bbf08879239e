/*
 * Holds Signal and AtomicSignal to one set of rules about who is called, in which order, and what
 * happens when handlers change the list during a call. The typed fixture gives each test a fresh
 * signal, a shared log and three listeners; handlers append a line to the log, and comparing it
 * with the expected lines checks both the calls and their order. Two plain tests follow: one
 * passes arguments by reference, the other has several threads add, remove and announce on one
 * AtomicSignal.
 */
#include "platform/log/Log.h"
#include "platform/runtime/AtomicSignal.h"
#include "platform/runtime/Signal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tide {
namespace {

// A free function has no object to carry a log, so it reaches the current test's log through this
// pointer. The fixture sets it before each test and clears it afterwards, so FreeHandler may only
// run in between.
std::vector<std::string>* freeLog = nullptr;
void FreeHandler(int v) { freeLog->push_back("free" + std::to_string(v)); }

// Each method writes a different line, so the log tells which object and which method was called,
// as in "a1" or "a-other1".
struct Listener {
    std::string name;
    std::vector<std::string>* log;
    void On(int v) { log->push_back(name + std::to_string(v)); }
    void Other(int v) { log->push_back(name + "-other" + std::to_string(v)); }
    void Peek(int v) const { log->push_back(name + "-peek" + std::to_string(v)); }
};
struct DerivedListener : Listener {};

// Both signal kinds share the handler rules; each case runs on both.
template <class S>
class SignalRules : public ::testing::Test {
protected:
    void SetUp() override { freeLog = &log; }
    void TearDown() override { freeLog = nullptr; }

    // Clears the log first, so the result holds only the lines of this one call, those of nested
    // calls included.
    std::vector<std::string> Call(int v) {
        log.clear();
        signal(v);
        return log;
    }

    S signal;
    std::vector<std::string> log;
    Listener a{"a", &log};
    Listener b{"b", &log};
    Listener c{"c", &log};
};
using SignalKinds = ::testing::Types<Signal<int>, AtomicSignal<int>>;
TYPED_TEST_SUITE(SignalRules, SignalKinds);

using Lines = std::vector<std::string>;

TYPED_TEST(SignalRules, CallsEveryKindOfHandlerInAdditionOrder) {
    // The base class depends on the template parameter, so its members are found only through
    // this->.
    auto& s = this->signal;
    EXPECT_TRUE(s.Empty());
    s.Add(&this->a, &Listener::On);
    s.Add(&FreeHandler);
    // A lambda has no object and method to name it by later, so the returned Connection is kept as
    // the means to remove it.
    Connection lambda = s.Add([this](int v) { this->log.push_back("lambda" + std::to_string(v)); });
    const Listener& constB = this->b;
    s.Add(&constB, &Listener::Peek);
    DerivedListener d;
    d.name = "d";
    d.log = &this->log;
    s.Add(&d, &Listener::On);  // a base-class method through a derived object
    EXPECT_EQ(s.Count(), 5u);
    EXPECT_EQ(this->Call(1), (Lines{"a1", "free1", "lambda1", "b-peek1", "d1"}));

    EXPECT_TRUE(s.Remove(&constB, &Listener::Peek));
    EXPECT_TRUE(s.Remove(&FreeHandler));
    EXPECT_TRUE(s.Remove(lambda));
    EXPECT_TRUE(s.Remove(&d, &Listener::On));
    EXPECT_EQ(this->Call(2), (Lines{"a2"}));
}

TYPED_TEST(SignalRules, RemoveMatchesObjectAndMethodAndTakesTheLastAdded) {
    auto& s = this->signal;
    s.Add(&this->a, &Listener::On);
    s.Add(&this->b, &Listener::On);
    s.Add(&this->a, &Listener::Other);
    s.Add(&this->a, &Listener::On);  // twice: called twice
    EXPECT_EQ(this->Call(1), (Lines{"a1", "b1", "a-other1", "a1"}));

    // Remove reports whether it found a match. Object and method must both fit, and a miss leaves
    // the list as it was.
    EXPECT_FALSE(s.Remove(&this->c, &Listener::On));     // never added
    EXPECT_FALSE(s.Remove(&this->b, &Listener::Other));  // right object, wrong method
    EXPECT_TRUE(s.Remove(&this->a, &Listener::On));
    EXPECT_EQ(this->Call(2), (Lines{"a2", "b2", "a-other2"}));  // the later copy went
    EXPECT_TRUE(s.Remove(&this->a, &Listener::On));
    EXPECT_FALSE(s.Remove(&this->a, &Listener::On));
    // Both copies of the handler are gone, while the other method on the same object stays.
    EXPECT_EQ(this->Call(3), (Lines{"b3", "a-other3"}));
    EXPECT_EQ(s.Count(), 2u);
}

TYPED_TEST(SignalRules, ConnectionsRemoveOnlyTheirOwnHandler) {
    auto& s = this->signal;
    TypeParam other;
    Connection first = s.Add([this](int) { this->log.push_back("first"); });
    Connection second = s.Add([this](int) { this->log.push_back("second"); });
    // This is the first handler of its signal, just as "first" is in s. A Connection that held no
    // more than a position or a count per signal would wrongly match here.
    Connection foreign = other.Add([](int) {});
    EXPECT_FALSE(s.Remove(foreign));
    EXPECT_FALSE(s.Remove(Connection{}));
    EXPECT_TRUE(s.Remove(first));
    EXPECT_FALSE(s.Remove(first));
    EXPECT_EQ(this->Call(0), (Lines{"second"}));
    EXPECT_TRUE(s.Remove(second));
    EXPECT_TRUE(s.Empty());
}

TYPED_TEST(SignalRules, HandlerRemovedDuringACallIsNotCalledAfterItsRemoval) {
    auto& s = this->signal;
    // Declared before the handler so that the lambda can refer to it. Add fills it in before the
    // first call, which is when the lambda reads it.
    Connection self{};
    s.Add(&this->a, &Listener::On);
    self = s.Add([&](int v) {
        this->log.push_back("remover" + std::to_string(v));
        s.Remove(&this->c, &Listener::On);  // a later handler
        s.Remove(self);                     // itself
    });
    s.Add(&this->b, &Listener::On);
    s.Add(&this->c, &Listener::On);
    // The handler for c is removed before its turn and writes nothing. The one for b must still
    // run, although entries on both sides of it left the list during the call.
    EXPECT_EQ(this->Call(1), (Lines{"a1", "remover1", "b1"}));
    EXPECT_EQ(s.Count(), 2u);
    EXPECT_EQ(this->Call(2), (Lines{"a2", "b2"}));
}

TYPED_TEST(SignalRules, HandlerAddedDuringACallWaitsForTheNextCall) {
    auto& s = this->signal;
    bool added = false;
    auto adder = s.Add([&](int) {
        this->log.push_back("adder");
        // Without the flag, each call would add another copy of b and the second result would not
        // stay at one "b2" in later calls.
        if (!added) s.Add(&this->b, &Listener::On);
        added = true;
    });
    EXPECT_EQ(this->Call(1), (Lines{"adder"}));
    EXPECT_EQ(this->Call(2), (Lines{"adder", "b2"}));
    s.Remove(adder);
}

TYPED_TEST(SignalRules, NestedCallsFollowTheSameRules) {
    auto& s = this->signal;
    // The first handler re-announces once; the nested call removes c and adds a newcomer.
    auto nester = s.Add([&](int v) {
        this->log.push_back("nester" + std::to_string(v));
        // Only the value 1 announces again. With no such test the nested call would nest without
        // end.
        if (v == 1) s(2);
    });
    auto changer = s.Add([&](int v) {
        this->log.push_back("changer" + std::to_string(v));
        if (v == 2) {
            s.Remove(&this->c, &Listener::On);
            s.Add(&this->a, &Listener::On);
        }
    });
    s.Add(&this->c, &Listener::On);
    // The nested call sees no newcomer (it was added during it); the outer call sees neither c, removed
    // during the nested call, nor the newcomer.
    EXPECT_EQ(this->Call(1), (Lines{"nester1", "nester2", "changer2", "changer1"}));
    // The value 3 takes neither branch, so the list stays unchanged in this call. The newcomer
    // added during the first one now gets its turn, last in order.
    EXPECT_EQ(this->Call(3), (Lines{"nester3", "changer3", "a3"}));
    s.Remove(nester);
    s.Remove(changer);
}

TYPED_TEST(SignalRules, ClearDuringACallStopsTheRest) {
    auto& s = this->signal;
    s.Add(&this->a, &Listener::On);
    // This handler empties the list while it is itself running, so b, which comes after it, must
    // not be called.
    auto clearer = s.Add([&](int) { s.Clear(); });
    s.Add(&this->b, &Listener::On);
    EXPECT_EQ(this->Call(1), (Lines{"a1"}));
    EXPECT_TRUE(s.Empty());
    EXPECT_FALSE(s.Remove(clearer));
    EXPECT_EQ(this->Call(2), Lines{});
}

TYPED_TEST(SignalRules, LambdaThatRemovesItselfLivesUntilItReturns) {
    auto& s = this->signal;
    auto payload = std::make_shared<std::string>("still here");
    std::weak_ptr<std::string> watch = payload;
    Connection self{};
    // The payload is captured by copy and everything else by reference, so the handler itself is
    // an owner of the string.
    self = s.Add([&, payload](int) {
        s.Remove(self);
        this->log.push_back(*payload);  // reads its own capture after removing itself
    });
    // Drops the test's own share, which leaves the handler's capture as the only owner. The weak
    // pointer then shows whether the handler still exists.
    payload.reset();
    EXPECT_EQ(this->Call(1), (Lines{"still here"}));
    EXPECT_TRUE(watch.expired());  // and is released once the call is over
}

TYPED_TEST(SignalRules, NullTargetsAreRefusedWithAnError) {
    auto& s = this->signal;
    LogCapture capture;
    Listener* nobody = nullptr;
    void (*noFunction)(int) = nullptr;
    // The pointers are typed variables, so these calls pick the same overloads as a real object or
    // function would. Each refusal gives an empty Connection and logs one error.
    EXPECT_FALSE(s.Add(nobody, &Listener::On));
    EXPECT_FALSE(s.Add(noFunction));
    EXPECT_TRUE(s.Empty());
    EXPECT_EQ(capture.Count(LogLevel::Error, "the handler was not added"), 2);
    this->Call(0);  // and announcing is harmless
}

TEST(Signal, ReferenceArgumentsReachEveryHandler) {
    Signal<int&, const std::string&> s;
    auto twice = s.Add([](int& total, const std::string& text) { total += static_cast<int>(text.size()); });
    auto again = s.Add([](int& total, const std::string&) { total *= 2; });
    int total = 1;
    s(total, "abc");
    // The first handler makes 1 + 3 = 4 and the second doubles it to 8. In the other order the
    // result would be 5, so this checks the order as well as the shared reference.
    EXPECT_EQ(total, 8);
    s.Remove(twice);
    s.Remove(again);
}

// Listeners come and go on several threads while another thread announces. Run under the thread
// sanitizer (preset tsan) to check the list handling; the counts check nothing is lost or left behind.
TEST(AtomicSignal, AddAndRemoveFromManyThreadsWhileAnotherInvokes) {
    AtomicSignal<int> s;
    std::atomic<int> steadyCalls{0};
    std::atomic<long> transientCalls{0};
    struct Counter {
        std::atomic<long>* calls;
        void On(int) { calls->fetch_add(1, std::memory_order_relaxed); }
    };
    // This handler stays for the whole run and must be called exactly once for each announcement,
    // whatever the other threads do to the list around it.
    auto steady = s.Add([&](int) { steadyCalls.fetch_add(1, std::memory_order_relaxed); });

    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::atomic<bool> stop{false};
    std::atomic<int> invocations{0};
    std::thread invoker([&] {
        while (!stop.load()) {
            s(0);
            invocations.fetch_add(1);
        }
    });
    std::vector<std::thread> churners;
    // All counters exist before a thread starts and the vector does not grow afterwards, so the
    // addresses given to Add stay valid. They hold a pointer because an atomic cannot be copied
    // into the vector.
    std::vector<Counter> counters(kThreads, Counter{&transientCalls});
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value, since the loop changes t while the thread is running.
        churners.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                s.Add(&counters[t], &Counter::On);
                auto lambda = s.Add([&](int) { transientCalls.fetch_add(1, std::memory_order_relaxed); });
                if (i % 7 == 0) s(1);  // churners announce too
                // A failed ASSERT returns from this lambda only, so it ends this one thread and
                // the joins below still complete.
                ASSERT_TRUE(s.Remove(lambda));
                ASSERT_TRUE(s.Remove(&counters[t], &Counter::On));
            }
        });
    }
    // The invoker is stopped only after the churners are done, so it can announce throughout their
    // work. Joining it before reading the counts ensures that its last announcement has been
    // counted too.
    for (auto& th : churners) th.join();
    stop = true;
    invoker.join();

    EXPECT_EQ(s.Count(), 1u);
    // Each churner announces on rounds 0, 7, 14 and so on up to 1995. That is (2000 + 6) / 7 = 286
    // times, or 1144 for the four threads.
    const int expectedSteady = invocations.load() + kThreads * ((kRounds + 6) / 7);
    EXPECT_EQ(steadyCalls.load(), expectedSteady);
    // Churners announce with their own two handlers present.
    EXPECT_GE(transientCalls.load(), 2L * kThreads * ((kRounds + 6) / 7));
    s.Remove(steady);
    EXPECT_TRUE(s.Empty());
}

}  // namespace
}  // namespace tide
