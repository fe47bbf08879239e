// The runner's address walk against the address's length: a chain of N references ("Link.next.next...")
// followed to its end, and an address whose N-th part is missing. The time per part must stay flat.
//
//   runner_bench    reports per_part (seconds per part of the address) for N = 500 to 32,000 parts

#include <benchmark/benchmark.h>

#include <string>

#include "app/Address.h"
#include "platform/reflect/FieldBuilder.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace {

class Link : public tide::Behaviour {
public:
    int value = 1;
    tide::Ref<Link> next;
    template <class B>
    static void Describe(B& b) {
        b.Field("value", &Link::value);
        b.Field("next", &Link::next);
    }
};
TIDE_COMPONENT(Link)

std::string Chain(long long parts, const char* last) {
    std::string address = "/Ring:Link";
    for (long long i = 0; i < parts; ++i) address += ".next";
    return address + last;
}

void Walk(benchmark::State& state, const char* last, bool found) {
    tide::Engine engine;
    tide::SceneObject& ring = engine.scene().CreateObject("Ring");
    Link& link = ring.AddComponent<Link>();
    link.next = tide::Ref<Link>(&link);  // a reference to itself: every part of the chain is one hop
    const std::string address = Chain(state.range(0), last);
    for (auto _ : state) {
        raft::app::AddressResult r = raft::app::GetAddress(engine.scene(), address);
        if (r.ok() != found) state.SkipWithError("the walk ended elsewhere");
        benchmark::DoNotOptimize(r);
    }
    // Seconds per part of the address (shown with an SI prefix: 40n is 40 ns).
    state.counters["per_part"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_AddressChainToTheEnd(benchmark::State& state) { Walk(state, ".value", true); }
void BM_AddressMissingAtTheEnd(benchmark::State& state) { Walk(state, ".nope.a.b", false); }

BENCHMARK(BM_AddressChainToTheEnd)->RangeMultiplier(4)->Range(500, 32000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddressMissingAtTheEnd)->RangeMultiplier(4)->Range(500, 32000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
