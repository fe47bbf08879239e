// The game scene on the raft at its busiest for the economy: a sale of a full pile (30 fish, coins
// released fast enough that 15 are in flight at once), then a full tank (4 fish wandering) whose
// payout keeps coming. Reports the CPU time of one frame (median and 99th percentile against a
// 16.7 ms frame) for each, and the allocations of the frames that create or destroy nothing.
//
//   economy_bench [--frames N]   (default 3,000 measured frames for each part)
//   ECONOMY_BENCH_TRACE=1 economy_bench   also lists the quiet frames that allocated
//
// Goals: median at most 1 % of a 16.7 ms frame, 99th percentile at most 3 %, no allocation in a frame
// without a creation or a destruction (frames that write the stored settings are bookkeeping). Exits
// nonzero when a goal is missed.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "GameScene.h"
#include "economy/CoinsManager.h"
#include "economy/MainManager.h"
#include "economy/MoveToUI.h"
#include "fish/StackManager.h"
#include "inventory/InventoryItemAsset.h"
#include "inventory/InventorySystem.h"
#include "inventory/ItemObject.h"
#include "platform/scene/Template.h"
#include "platform/anim/Tween.h"
#include "platform/log/Log.h"
#include "platform/reflect/SceneLibrary.h"
#include "progression/OnboardingManager.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameUs = 1e6 / 60;

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

struct Part {
    explicit Part(const char* what) : name(what) {}
    const char* name;
    std::vector<double> us;
    int quietFrames = 0, allocatingQuiet = 0, maxInFlight = 0;
    std::uint64_t quietAllocations = 0;

    // One frame, timed. Quiet when it creates and destroys nothing and the frame before made nothing
    // either (a new object's first frame starts its routines and tweens): no object or component made
    // or destroyed (a pooled copy's reuse counts), no tween made. A frame that writes the stored settings
    // (a save, the play-time record) is bookkeeping, not a quiet frame, as in scene_bench.
    void Frame(tide::HeadlessDriver& driver, tide::Scene& scene, const tide::StoredSettings& settings) {
        const std::uint64_t churn = tide::handles::ChurnCount();
        const std::uint64_t tweens = tide::Tweens().madeCount();
        const std::uint64_t changes = settings.changeCount();
        const std::uint64_t a0 = bench::AllocationCount();
        const auto t0 = Clock::now();
        driver.RunFrames(1);
        const auto t1 = Clock::now();
        const std::uint64_t a = bench::AllocationCount() - a0;
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        maxInFlight = std::max(maxInFlight, static_cast<int>(scene.FindAll<raft::MoveToUI>(false).size()));
        const bool madeNothing = tide::handles::ChurnCount() == churn && tide::Tweens().madeCount() == tweens;
        const bool quiet = madeNothing && lastMadeNothing_ && settings.changeCount() == changes;
        lastMadeNothing_ = madeNothing;
        if (!quiet) return;
        if (a && std::getenv("ECONOMY_BENCH_TRACE")) std::printf("%s, frame %zu: %llu allocations\n", name, us.size(),
                                                                  static_cast<unsigned long long>(a));
        ++quietFrames;
        quietAllocations += a;
        allocatingQuiet += a > 0 ? 1 : 0;
    }
    bool Report() const {
        const double median = Percentile(us, 0.5), p99 = Percentile(us, 0.99);
        const double medianShare = median / kFrameUs * 100, p99Share = p99 / kFrameUs * 100;
        std::printf("%s: %zu frames, median %.1f us (%.2f %% of 16.7 ms, goal 1 %%), p99 %.1f us (%.2f %%, goal 3 %%), "
                    "max %.1f us; up to %d coins in flight\n",
                    name, us.size(), median, medianShare, p99, p99Share, Percentile(us, 1.0), maxInFlight);
        std::printf("  %d quiet frames, %llu allocations in %d of them (goal 0)\n", quietFrames,
                    static_cast<unsigned long long>(quietAllocations), allocatingQuiet);
        return medianShare <= 1 && p99Share <= 3 && allocatingQuiet == 0;
    }

private:
    bool lastMadeNothing_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    int frames = 3000;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::max(300, std::atoi(argv[++i]));
    tide::Log::SetConsoleEnabled(false);
    bench::GameScene game;
    tide::HeadlessDriver& driver = game.driver;
    tide::Scene& scene = game.engine.scene();
    if (const std::string error = game.Load(); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    driver.RunFrames(2);
    // The whole raft, past the onboarding.
    raft::OnboardingManager& stages = *raft::OnboardingManager::Instance;
    stages.lvlOfUnlock = 4;
    stages.updateRaftUnlocks();
    driver.RunSeconds(3);

    std::vector<tide::AssetRef<raft::InventoryItemAsset>> ordinary, special;
    for (const auto& [name, asset] : scene.library->assets())
        if (auto kind = std::dynamic_pointer_cast<raft::InventoryItemAsset>(asset); kind && kind->prefab) {
            const auto* item = kind->prefab->root().GetComponent<raft::ItemObject>();
            // A special kind is marked so by its first catch; here it is caught already.
            if (item && item->isSpecial) kind->isSpecial = true;
            (kind->isSpecial ? special : ordinary).push_back(kind);
        }
    raft::InventorySystem& inventory = *raft::InventorySystem::Instance;
    raft::StackManager& stack = *raft::StackManager::Instance;
    raft::CoinsManager& coins = *raft::CoinsManager::Instance;
    raft::MainManager& progress = *raft::MainManager::Instance;

    // The sale, again and again: 30 fish of six kinds on the back, sold at once; 15 coins released so
    // close together that all 15 are in the air at the same time.
    coins.sellCoinsGenerator->coinDelay = 0.03f;
    Part sale{"sale of a full pile"};
    while (static_cast<int>(sale.us.size()) < frames) {
        inventory.ClearInventory();
        for (int i = 0; i < 30; ++i) inventory.Add(ordinary[static_cast<std::size_t>(i) % 6]);
        stack.AddFishOnPlayerBubblesNew();
        driver.RunFrames(1);
        stack.fishPriceSum = 150;
        coins.AddSellCoins(stack.fishPriceSum);
        for (int i = 0; i < 90; ++i) sale.Frame(driver, scene, game.settings);
    }

    // The full tank: four special fish released (three kinds, then one again), wandering while the
    // payout comes every collectMoneyIn seconds; the payout is made worth several coins.
    inventory.ClearInventory();
    for (const auto& kind : special) inventory.Add(kind);
    stack.AddFishOnPlayerBubblesNew();
    coins.AddFishToAquarium();
    driver.RunSeconds(2);
    inventory.Add(special[0]);
    stack.AddFishOnPlayerBubblesNew();
    coins.AddFishToAquarium();
    driver.RunSeconds(2);
    coins.aquariumFishPriceMultiplier = 10;
    const int money0 = progress.money;
    Part tank{"full tank with its payout"};
    for (int i = 0; i < frames; ++i) tank.Frame(driver, scene, game.settings);
    std::printf("tank: %zu fish, %d money paid while measured\n", coins.fishesInAquarium.size(),
                progress.money - money0);

    const bool saleMet = sale.Report();  // both parts report, whatever the first says
    const bool tankMet = tank.Report();
    game.engine.Quit();
    return saleMet && tankMet ? 0 : 1;
}
