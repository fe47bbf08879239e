// The save's cost on the main thread (listeners writing their keys, the document fixed up and handed
// to the background worker) against a plain deep copy of the same data, and the background conversion
// to text, for the game's document and for one with 200 rocks.
//
//   game_bench [--benchmark_filter=Save]   reports main_us (wall), main_cpu_us (the main thread's own CPU
//                                          time), copy_us, ratio and cpu_ratio (goal at most 2 for the wall
//                                          ratio) and convert_us; then the 200-rock wall ratio beside its
//                                          goal, exiting nonzero on a miss

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "drilling/RockSave.h"
#include "economy/MainManager.h"
#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/SettingsSystem.h"
#include "platform/storage/SimFileSystem.h"
#include "save/SaveData.h"
#include "save/SaveImplementation.h"
#include "save/SavedObjectController.h"

namespace {

using Framework = SaveManager::SaveManager<SaveManager::SaveData>;
using Clock = std::chrono::steady_clock;
constexpr double kGoal = 2.0;
double g_rocksRatio = -1;  // the 200-rock wall ratio, once measured

struct Game {
    tide::SimFileSystem disk;
    tide::StoredSettings settings{"/data", disk};
    tide::Engine engine;
    tide::SettingsSystem system{engine, settings};
    std::vector<tide::Component*> listeners;

    explicit Game(int rocks) {
        tide::Log::SetConsoleEnabled(false);
        tide::Scene& s = engine.scene();
        tide::Scene::Batch batch(s);
        s.CreateObject("Save").AddComponent<SaveManager::SaveImplementation>();
        // The game's own entities: progress, raft stage, a kept value.
        for (const char* id : {"main", "onboarding", "prefs"}) {
            tide::SceneObject& o = s.CreateObject(id);
            o.AddComponent<SaveManager::SavedEntityImplementation>().id = id;
            listeners.push_back(&o.AddComponent<raft::SavedObjectController>());
        }
        for (int r = 0; r < rocks; ++r) {
            tide::SceneObject& rock = s.CreateObject("Rock" + std::to_string(r));
            rock.AddComponent<SaveManager::SavedEntityImplementation>().id = "rock-" + std::to_string(r);
            for (int b = 0; b < 4; ++b) s.CreateObject("Box", &rock).SetActive(b % 2 == 0);
            listeners.push_back(&rock.AddComponent<raft::RockSave>());
        }
    }
    SaveManager::SaveImplementation& manager() { return *SaveManager::SaveImplementation::Instance; }
    void Settle() {
        manager().taskController->WaitForBackground();
        while (manager().saving) engine.Frame(1.0f / 60);
    }
};

double ThreadCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void SaveMainThread(benchmark::State& state) {
    Game game(static_cast<int>(state.range(0)));
    game.engine.Frame(1.0f / 60);  // load: every entity has its record
    std::vector<double> mainUs, mainCpuUs, copyUs, convertUs;
    for (auto _ : state) {
        game.Settle();
        for (tide::Component* c : game.listeners) Framework::SetDirty(c, false);
        const double cpu0 = ThreadCpuUs();
        auto t0 = Clock::now();
        Framework::SetDirty(game.listeners.front(), true);  // starts the save
        auto t1 = Clock::now();
        mainCpuUs.push_back(ThreadCpuUs() - cpu0);
        mainUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        game.Settle();

        // Baseline: a plain deep copy of the same records.
        const SaveManager::SaveData& doc = game.manager().SavedData();
        t0 = Clock::now();
        std::vector<std::pair<std::string, nlohmann::ordered_json>> copy;
        copy.reserve(doc.entities.size());
        for (const auto& [id, record] : doc.entities) copy.emplace_back(id, record->data);
        benchmark::DoNotOptimize(copy.data());
        t1 = Clock::now();
        copyUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());

        // The background conversion, timed on this thread.
        t0 = Clock::now();
        std::string text = doc.ToJson();
        benchmark::DoNotOptimize(text.data());
        t1 = Clock::now();
        convertUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    const double m = Median(mainUs), c = Median(copyUs);
    state.counters["main_us"] = m;
    state.counters["copy_us"] = c;
    state.counters["ratio"] = m / c;
    if (state.range(0) == 200) g_rocksRatio = m / c;
    state.counters["main_cpu_us"] = Median(mainCpuUs);
    state.counters["cpu_ratio"] = Median(mainCpuUs) / c;
    state.counters["convert_us"] = Median(convertUs);
    state.counters["entities"] = static_cast<double>(game.manager().SavedData().entities.size());
}

BENCHMARK(SaveMainThread)->Arg(0)->Arg(200)->Iterations(300)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_rocksRatio < 0) return 0;  // filtered out
    const bool ok = g_rocksRatio <= kGoal;
    std::printf("one save's main thread against a deep copy, 200 rocks: %.2fx wall (goal %.1fx)%s\n", g_rocksRatio,
                kGoal, ok ? "" : "  OVER GOAL");
    return ok ? 0 : 1;
}
