// tide_bench: the engine core against plain C++ doing the same work.
//
//   tide_bench [Google Benchmark flags]        wall-time ratios, samples interleaved in pairs
//   tide_bench --instructions=PREFIX [filter]  instruction ratios; only under callgrind (bench/run --callgrind)

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "Comparison.h"

int main(int argc, char** argv) {
    std::string prefix;
    std::string filter;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a.starts_with("--instructions="))
            prefix = a.substr(std::string_view("--instructions=").size());
        else
            rest.push_back(argv[i]);
    }
    if (!prefix.empty()) {
        if (rest.size() > 1) filter = rest[1];
        return bench::RunInstructionCounts(prefix, filter);
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    if (benchmark::ReportUnrecognizedArguments(n, rest.data())) return 1;
    bench::RegisterWallBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
