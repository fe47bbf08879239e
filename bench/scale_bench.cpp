// The whole game scene, headless and underwater, with the depth layers stocked to a total of 300,
// 1,000, 3,000 and 10,000 fish. Prints the frame's median CPU time and the cost per fish at each size
// (the frame with the layers stocked, less the same scene's frame with no fish, over the count), the
// fastest of seven rounds, and the trigger contacts going on per fish. The hold is full before the fish
// come, so the catcher takes none out of the world at any size: every size is the same player among N
// fish, and the contacts a fish are alike.
//
//   scale_bench [--frames N]   (default 240 measured frames at each size)
//   scale_bench --only N       the frame at about N fish alone (for profiling), no goal
//   valgrind --tool=callgrind --cache-sim=yes --collect-atstart=no --callgrind-out-file=P
//       scale_bench --instructions=P [--frames N]
//                              instructions and simulated cache misses per frame and per fish, one
//                              round, collection on only around the measured frames, and the ratio
//                              of instructions a fish (no goal: wall and CPU time judge it)
//
// Goal: the cost per fish at 10,000 within 1.3x of the cost per fish at 300 (linear). Exits nonzero
// on a miss.

#include <time.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "GameScene.h"
#include "core/GameStateManager.h"
#include "economy/MainManager.h"
#include "fish/FishManager.h"
#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld3D.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Random.h"
#include "progression/OnboardingManager.h"

namespace {

constexpr double kGoal = 1.3;

// This thread's own CPU time: a frame is not charged for the time the machine gave to others.
double ThreadCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Size {
    int fish = 0;  // made
    double medianUs = 0;
    double contacts = 0;  // trigger contacts going on, the mean over the measured frames
    // Those of the fish: less the empty scene's (the submarine in the water, the raft).
    double ContactsAFish(const Size& empty) const { return fish > 0 ? (contacts - empty.contacts) / fish : 0; }
    std::vector<double> events;  // under callgrind: the measured frames' totals (Ir, Dr, Dw, I1mr, ...)
};

// The event totals of a callgrind dump, in the order of its "events:" line.
std::vector<double> ReadTotals(const std::string& file, std::vector<std::string>& names) {
    std::ifstream in(file);
    std::string line;
    std::vector<double> totals;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string head;
        words >> head;
        if (head == "events:") {
            names.clear();
            for (std::string n; words >> n;) names.push_back(n);
        } else if (head == "summary:" || head == "totals:") {
            totals.assign(names.size(), 0);  // trailing zeros are left out
            std::size_t i = 0;
            for (double v; i < totals.size() && words >> v;) totals[i++] = v;
        }
    }
    return totals;
}

std::string gPrefix;  // callgrind's dump prefix; empty outside callgrind
int gDumps = 0;
std::vector<std::string> gEvents;

// A fresh game scene underwater with about `total` fish spread over the three layers.
Size Measure(int total, int frames) {
    // The same draws for a size in every round, whatever ran before it.
    tide::Random::Default().Seed(tide::Random::kDefaultSeed);
    bench::GameScene game;
    if (const std::string error = game.Load(); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(2);
    }
    game.driver.RunFrames(2);
    raft::OnboardingManager::Instance->lvlOfUnlock = 1;  // past the onboarding fish, no special fish
    raft::GameStateManager::Instance->Underwater();
    game.driver.RunSeconds(4);

    // A full hold: a caught fish would leave the world, a third of those in contact at 300 fish and
    // none to speak of at 10,000.
    raft::MainManager& hold = *raft::MainManager::Instance;
    hold.currentCaughtFish = hold.fishCapacity;
    hold.UpdateFishUI();

    raft::FishManager& spawner = *raft::FishManager::Instance;
    const int layers = static_cast<int>(spawner.fishLayers.size());
    for (int layer = 0; layer < layers && total > 0; ++layer) {
        auto& kinds = spawner.fishLayers[static_cast<std::size_t>(layer)];
        const int perKind = std::max<int>(1, static_cast<int>(kinds.commonFish.size()));
        kinds.commonDuplicates = (total / layers + perKind - 1) / perKind;
        kinds.specialFish = {};  // only the common kinds: the special timer would add more over time
        spawner.commonfishSpawnMax[static_cast<std::size_t>(layer)] = 0;  // no stocking on top
        spawner.currentLayer = layer;
        spawner.createFish = true;
        game.driver.RunFrames(1);
    }
    spawner.currentLayer = 0;
    game.driver.RunSeconds(1);  // the new fish settle; the first frames' work is done

    Size s;
    s.fish = static_cast<int>(std::count_if(spawner.fishes.begin(), spawner.fishes.end(),
                                            [](const auto& f) { return static_cast<bool>(f); }));
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(frames));
    if (!gPrefix.empty()) {
        CALLGRIND_ZERO_STATS;
        CALLGRIND_TOGGLE_COLLECT;
    }
    const tide::PhysicsWorld3D& world = game.engine.System<tide::PhysicsWorld3D>();
    std::size_t contacts = 0;
    for (int i = 0; i < frames; ++i) {
        const double t0 = ThreadCpuUs();
        game.driver.RunFrames(1);
        us.push_back(ThreadCpuUs() - t0);
        contacts += world.contactCount();
    }
    if (!gPrefix.empty()) {
        CALLGRIND_TOGGLE_COLLECT;
        CALLGRIND_DUMP_STATS_AT((std::to_string(total) + " fish").c_str());
        s.events = ReadTotals(gPrefix + "." + std::to_string(++gDumps), gEvents);
    }
    s.medianUs = Median(us);
    s.contacts = static_cast<double>(contacts) / frames;
    game.engine.Quit();
    return s;
}

// One round under callgrind: each size's events per frame, and per fish (less the empty scene's) per frame.
int CountEvents(int frames) {
    if (!RUNNING_ON_VALGRIND) {
        std::fprintf(stderr, "scale_bench: --instructions=P counts under callgrind (see the top of scale_bench.cpp)\n");
        return 2;
    }
    constexpr int kSizes[] = {0, 300, 1000, 3000, 10000};
    std::vector<Size> sizes;
    for (int n : kSizes) sizes.push_back(Measure(n, frames));
    const Size& empty = sizes[0];
    std::printf("per frame, and per fish per frame (less the empty scene's); %d frames\n%8s", frames, "fish");
    for (const std::string& e : gEvents) std::printf(" %12s %9s", e.c_str(), "a fish");
    std::printf(" %9s\n", "contacts a fish");
    double irAt300 = 0, irRatio = 0;
    for (const Size& s : sizes) {
        std::printf("%8d", s.fish);
        for (std::size_t e = 0; e < s.events.size() && e < empty.events.size(); ++e) {
            const double frame = s.events[e] / frames;
            const double perFish = s.fish > 0 ? (s.events[e] - empty.events[e]) / frames / s.fish : 0;
            std::printf(" %12.0f %9.2f", frame, perFish);
            if (e == 0 && s.fish > 0) {
                if (irAt300 == 0) irAt300 = perFish;
                irRatio = perFish / irAt300;
            }
        }
        std::printf(" %9.3f\n", s.ContactsAFish(empty));
    }
    std::printf("instructions a fish at 10,000 against 300: %.2fx\n", irRatio);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 240, only = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) frames = std::max(30, std::atoi(argv[++i]));
        if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) only = std::max(0, std::atoi(argv[++i]));
        if (std::strncmp(argv[i], "--instructions=", 15) == 0) gPrefix = argv[i] + 15;
    }
    tide::Log::SetConsoleEnabled(false);
    if (!gPrefix.empty()) return CountEvents(frames);
    if (only >= 0) {
        const Size s = Measure(only, frames);
        std::printf("%d fish: frame %.1f us, %.0f contacts (the scene's own included)\n", s.fish, s.medianUs,
                    s.contacts);
        return 0;
    }

    // Every size seven times, the sizes in turn, keeping each size's fastest median: on a shared
    // machine a neighbour's burst then spoils one round, not the figure. At 300 fish the figure is two
    // microseconds over the empty frame, and three rounds left it to chance (from 0.6x to 1.9x).
    constexpr int kSizes[] = {0, 300, 1000, 3000, 10000};
    constexpr int kRounds = 7;
    Size best[std::size(kSizes)];
    for (int round = 0; round < kRounds; ++round)
        for (std::size_t i = 0; i < std::size(kSizes); ++i) {
            const Size s = Measure(kSizes[i], frames);
            if (round == 0 || s.medianUs < best[i].medianUs) best[i] = s;
        }
    const Size& empty = best[0];
    std::printf("%10s %10s %14s %14s %10s %10s\n", "fish", "frame us", "us per fish", "vs 300", "contacts", "a fish");
    std::printf("%10d %10.1f %14s %14s %10.0f %10s\n", empty.fish, empty.medianUs, "-", "-", empty.contacts, "-");
    double at300 = 0, ratio = 0;
    for (std::size_t i = 1; i < std::size(kSizes); ++i) {
        const Size& s = best[i];
        const double perFish = (s.medianUs - empty.medianUs) / std::max(1, s.fish);
        if (kSizes[i] == 300) at300 = perFish;
        ratio = at300 > 0 ? perFish / at300 : 0;
        std::printf("%10d %10.1f %14.3f %13.2fx %10.0f %10.3f\n", s.fish, s.medianUs, perFish, ratio, s.contacts,
                    s.ContactsAFish(empty));
    }
    // At 300 fish the figure is a few microseconds over the empty frame; when noise hides it there is no
    // ratio to judge, which is no pass.
    const bool ok = at300 > 0 && ratio <= kGoal;
    if (at300 <= 0)
        std::printf("cost per fish at 300 not measurable this run (the frame at 300 was no slower than the empty one)\n");
    std::printf("cost per fish at 10,000 against 300: %.2fx (goal %.1fx)%s\n", ratio, kGoal, ok ? "" : "  OVER GOAL");
    return ok ? 0 : 1;
}
