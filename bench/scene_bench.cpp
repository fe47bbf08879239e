// The whole game scene, headless, as the player sees it at its busiest: underwater, every depth layer
// stocked to its maximum (special fish included), and a tail of every kind of fish behind the
// submarine. Reports the CPU time of one frame (median and 99th percentile against a 16.7 ms frame),
// the allocations of the measured frames, and the peak memory of the process.
//
//   scene_bench [--frames N] [--drill]   (default 3,000 measured frames after the set-up)
//
// --drill: the same scene with the first drill bought and the submarine held down against the first
// barrier, its drill resting on a rock cell (a contact every physics step, a break pending, the tool
// spinning), and a rock burst played every second.
//
// Goals: median at most 1 % of a 16.7 ms frame, 99th percentile at most 3 %, no allocation in a quiet
// frame (with --drill the frames are not quiet: a burst restarts its particles). Exits nonzero when a
// goal is missed.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "GameScene.h"
#include "control/JoystickControler.h"
#include "core/GameStateManager.h"
#include "drilling/DrillManager.h"
#include "economy/MainManager.h"
#include "fish/FishManager.h"
#include "fish/FishSwimming.h"
#include "fish/StackManager.h"
#include "inventory/InventoryItemAsset.h"
#include "inventory/InventorySystem.h"
#include "platform/log/Log.h"
#include "platform/reflect/SceneLibrary.h"
#include "platform/runtime/Engine.h"
#include "progression/OnboardingManager.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameMs = 1000.0 / 60;

struct Figures {
    double medianUs = 0, p99Us = 0, maxUs = 0;
    std::uint64_t allocations = 0;
    int allocatingFrames = 0;
    int bookkeepingFrames = 0;  // frames that wrote the stored settings
};

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

int CountFish(tide::Scene& scene, const char* layer) {
    tide::SceneObject* parent = scene.Find(std::string("/Sea/Layers/") + layer + "/Fish");
    return parent ? parent->transform.childCount() : 0;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 3000;
    bool drill = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::max(100, std::atoi(argv[++i]));
        if (std::strcmp(argv[i], "--drill") == 0) drill = true;
    }
    tide::Log::SetConsoleEnabled(false);
    bench::GameScene game;
    tide::Engine& engine = game.engine;
    tide::HeadlessDriver& driver = game.driver;
    tide::Scene& scene = engine.scene();
    if (const std::string error = game.Load(); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    driver.RunFrames(2);

    // Past the onboarding: special fish come from stage 3 on.
    raft::OnboardingManager::Instance->lvlOfUnlock = 3;
    raft::GameStateManager::Instance->Underwater();
    driver.RunSeconds(4);

    // Stock the layers one after the other, the submarine in each: its drill's fish-area contacts set
    // the spawner's layer.
    raft::FishManager& spawner = *raft::FishManager::Instance;
    tide::Transform& submarine = scene.Find("/Submarine")->transform;
    const glm::vec3 dived = submarine.position();
    for (int layer = 2; layer >= 0; --layer) {
        const glm::vec3 centre = spawner.fishCreationAreas[static_cast<std::size_t>(layer)]->transform.position();
        submarine.SetPosition({centre.x, centre.y, submarine.position().z});
        spawner.Createfish(layer);
        driver.RunSeconds(45);
    }
    submarine.SetPosition(dived);

    // A tail of every kind: one bubble per kind in the scene, a few fish in each.
    std::vector<tide::AssetRef<raft::InventoryItemAsset>> kinds;
    for (const auto& [name, asset] : scene.library->assets())
        if (auto kind = std::dynamic_pointer_cast<raft::InventoryItemAsset>(asset)) kinds.emplace_back(kind);
    for (const auto& kind : kinds)
        for (int n = 0; n < 2; ++n) raft::InventorySystem::Instance->Add(kind);
    driver.RunSeconds(2);  // the tail settles; the caught-up destruction is done

    const int fish0 = CountFish(scene, "Layer0"), fish1 = CountFish(scene, "Layer1"), fish2 = CountFish(scene, "Layer2");
    int swimming = 0;
    int moving = 0;
    scene.VisitAll(
        [&](tide::SceneObject& o) {
            if (const auto* s = o.GetComponent<raft::FishSwimming>()) {
                ++swimming;
                moving += s->isVisible ? 1 : 0;
            }
        },
        false);

    // With the drill: bought, a break that never completes, the submarine above the first barrier and
    // the finger held down, as the joystick announces it every frame.
    const auto holdDown = [drill] {
        if (drill) raft::JoystickControler::GetJoystick(glm::vec2(0, -1), false);
    };
    tide::SceneObject* burst = nullptr;
    if (drill) {
        raft::MainManager& progress = *raft::MainManager::Instance;
        progress.money = 1000000;
        progress.UpgradeDrill();
        raft::DrillManager& drills = *raft::DrillManager::Instance;
        drills.currentDrillSpeed = 1e9f;
        submarine.SetPosition({0.6f, -8.0f, submarine.position().z});
        for (int i = 0; i < 240; ++i) {
            holdDown();
            driver.RunFrames(1);
        }
        burst = drills.rocksVfx.get();
        if (!drills.breaking || !drills.stayingOnObject || !burst) {
            std::fprintf(stderr, "the drill is not resting on a cell (breaking %d)\n", drills.breaking ? 1 : 0);
            return 2;
        }
        burst->transform.SetPosition(drills.stayingOnObject->transform.position());
    }

    // The measured frames: the player holds still (or holds the drill down), the game runs on.
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(frames));
    Figures f;
    for (int i = 0; i < frames; ++i) {
        if (burst && i % 60 == 0) {
            // A new burst at the cell, as a break shows it.
            burst->SetActive(false);
            burst->SetActive(true);
        }
        holdDown();
        const std::uint64_t a0 = bench::AllocationCount();
        const std::uint64_t changes = game.settings.changeCount();
        const auto t0 = Clock::now();
        driver.RunFrames(1);
        const auto t1 = Clock::now();
        const std::uint64_t a = bench::AllocationCount() - a0;
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        // A frame that writes the stored settings (the play-time record once a minute, a save) is
        // bookkeeping, not a quiet frame: its allocations are counted apart.
        if (game.settings.changeCount() != changes) {
            ++f.bookkeepingFrames;
            continue;
        }
        f.allocations += a;
        f.allocatingFrames += a > 0 ? 1 : 0;
    }
    f.medianUs = Percentile(us, 0.5);
    f.p99Us = Percentile(us, 0.99);
    f.maxUs = Percentile(us, 1.0);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double medianShare = f.medianUs / (kFrameMs * 1000) * 100, p99Share = f.p99Us / (kFrameMs * 1000) * 100;
    if (drill) std::printf("drill resting on a cell, a rock burst every second\n");
    std::printf("game scene, underwater: fish %d / %d / %d in layers 0 / 1 / 2 (%d swimming, %d on screen), "
                "%zu kinds on the tail (%d bubbles)\n",
                fish0, fish1, fish2, swimming, moving, kinds.size(),
                static_cast<int>(raft::StackManager::Instance->allBubbles.size()));
    std::printf("frames %d: median %.1f us (%.2f %% of 16.7 ms, goal 1 %%), p99 %.1f us (%.2f %%, goal 3 %%), max %.1f us\n",
                frames, f.medianUs, medianShare, f.p99Us, p99Share, f.maxUs);
    std::printf("allocations in quiet frames: %llu in %d of %d frames (goal 0); %d frames wrote the stored settings\n",
                static_cast<unsigned long long>(f.allocations), f.allocatingFrames, frames - f.bookkeepingFrames,
                f.bookkeepingFrames);
    std::printf("peak memory: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    engine.Quit();
    return medianShare <= 1 && p99Share <= 3 && (drill || f.allocatingFrames == 0) ? 0 : 1;
}
