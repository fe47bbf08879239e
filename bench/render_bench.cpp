// The GL renderer's CPU time per frame for 300 fish underwater, and its draw calls, against a plain
// loop that builds the same per-instance data; and the game's own scene drawn frame after frame, with
// the allocations of a drawn frame. Runs on an offscreen context (SDL_VIDEODRIVER=offscreen
// is set unless the caller chose a driver); on Mesa's software driver the GPU's work runs on other
// threads after the frame is handed over, so the time here is the renderer's own.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "GameScene.h"
#include "platform/log/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/gl/GlRenderer.h"
#include "platform/render/gl/Mesh.h"
#include "platform/render/gl/Window.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "core/GameStateManager.h"
#include "fish/FishManager.h"
#include "inventory/InventorySystem.h"
#include "inventory/ItemObject.h"

namespace {

constexpr int kFish = 300;

// A school of 20 x 15, all in view.
glm::vec3 FishPlace(int i) {
    return {static_cast<float>(i % 20 - 10) * 0.8f, static_cast<float>(i / 20 - 7) * 1.2f, 25};
}

struct Underwater {
    std::unique_ptr<tide::Window> window;
    std::unique_ptr<tide::Engine> engine;
    std::unique_ptr<tide::GlRenderer> renderer;

    explicit Underwater(int fish) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        window = tide::Window::Open({"bench", 64, 64, true, false}, error);
        if (!window) return;
        engine = std::make_unique<tide::Engine>();
        tide::Scene& scene = engine->scene();
        auto& look = scene.CreateObject("Look").AddComponent<tide::RenderSettings>();
        look.fog = true;
        scene.CreateObject("Camera").AddComponent<tide::Camera>();
        for (int i = 0; i < fish; ++i) {
            tide::SceneObject& o = scene.CreateObject("Fish" + std::to_string(i));
            o.transform.SetPosition(FishPlace(i));
            auto& r = o.AddComponent<tide::MeshRenderer>();
            r.mesh = tide::MeshKind::Fish;
            r.color = {1, 0.5f, 0.2f, 1};
        }
        engine->SetScreenSize({540, 960});
        renderer = std::make_unique<tide::GlRenderer>(*engine);
    }
};

void RenderFish(benchmark::State& state) {
    tide::Log::SetConsoleLevel(tide::LogLevel::Error);
    const int fish = static_cast<int>(state.range(0));
    Underwater u(fish);
    if (!u.renderer || !u.renderer->ok()) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    for (int i = 0; i < 30; ++i) u.renderer->Render();  // buffers reach their size
    for (auto _ : state) u.renderer->Render();
    state.counters["draw_calls"] = u.renderer->stats().drawCalls;
    state.counters["meshes"] = u.renderer->stats().meshes;
    state.counters["objects"] = fish;
}
// No fish gives the fixed cost of a frame (clearing the picture, the empty UI pass).
BENCHMARK(RenderFish)->Arg(0)->Arg(kFish)->Unit(benchmark::kMicrosecond);

// The game's scene at 540 x 960 with a renderer on an offscreen context, for the benchmarks that draw it.
struct DrawnGame {
    std::unique_ptr<tide::Window> window;
    bench::GameScene game;
    std::unique_ptr<tide::GlRenderer> renderer;

    // False, with the benchmark skipped and the reason given, when there is no context or no scene.
    bool Open(benchmark::State& state) {
        tide::Log::SetConsoleLevel(tide::LogLevel::Error);
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string error;
        window = tide::Window::Open({"bench", 64, 64, true, false}, error);
        if (!window) {
            state.SkipWithError("no offscreen GL context");
            return false;
        }
        game.engine.SetScreenSize({540, 960});
        renderer = std::make_unique<tide::GlRenderer>(game.engine);
        if (const std::string loadError = game.Load(); !loadError.empty()) {
            state.SkipWithError(loadError.c_str());
            return false;
        }
        return true;
    }
};

// The game's own scene on the raft, HUD and all, drawn frame after frame while the game runs: the
// CPU time of a drawn frame and what it allocates (a frame whose labels did not change must not).
void RenderGameScene(benchmark::State& state) {
    DrawnGame drawn;
    if (!drawn.Open(state)) return;
    tide::Engine& engine = drawn.game.engine;
    tide::HeadlessDriver& driver = drawn.game.driver;
    tide::GlRenderer& renderer = *drawn.renderer;
    for (int i = 0; i < 60; ++i) {  // the game settles, the buffers reach their size
        driver.RunFrames(1);
        renderer.Render();
    }
    std::uint64_t allocations = 0, frames = 0;
    for (auto _ : state) {
        driver.RunFrames(1);
        const std::uint64_t a0 = bench::AllocationCount();
        renderer.Render();
        allocations += bench::AllocationCount() - a0;
        ++frames;
    }
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["glyphs"] = renderer.stats().glyphs;
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
    engine.Quit();
}
BENCHMARK(RenderGameScene)->Unit(benchmark::kMicrosecond);

// The busiest view of the game: under water with the first layer stocked, a hold of ten on the tail
// (every kind of the layer), the bubbles and the turbo's particles, drawn frame after frame.
void RenderUnderwaterBusy(benchmark::State& state) {
    DrawnGame drawn;
    if (!drawn.Open(state)) return;
    bench::GameScene& game = drawn.game;
    tide::Engine& engine = game.engine;
    tide::GlRenderer& renderer = *drawn.renderer;
    game.driver.RunFrames(5);
    raft::GameStateManager::Instance->Underwater();
    game.driver.RunSeconds(3);
    raft::FishManager::Instance->Createfish(0);
    game.driver.RunSeconds(10);
    // Ten fish of the layer's kinds into the hold: the tail grows one bubble per kind.
    tide::SceneObject* fish = engine.scene().Find("/Sea/Layers/Layer0/Fish");
    int added = 0;
    for (int round = 0; fish && round < 10 && added < 10; ++round)
        for (int i = 0; i < fish->transform.childCount() && added < 10; ++i)
            if (auto* item = fish->transform.GetChild(i).sceneObject().GetComponent<raft::ItemObject>()) {
                raft::InventorySystem::Instance->Add(item->itemAsset);
                ++added;
            }
    if (tide::SceneObject* turbo = engine.scene().Find("/Submarine/Body/TurboLeft")) turbo->SetActive(true);
    for (int i = 0; i < 60; ++i) {
        game.driver.RunFrames(1);
        renderer.Render();
    }
    for (auto _ : state) {
        game.driver.RunFrames(1);
        renderer.Render();
    }
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["meshes"] = renderer.stats().meshes;
    state.counters["particles"] = renderer.stats().particles;
    state.counters["fish"] = fish ? static_cast<double>(fish->transform.childCount()) : 0;
    engine.Quit();
}
BENCHMARK(RenderUnderwaterBusy)->Unit(benchmark::kMicrosecond);

// The least any renderer does: each fish's world matrix times each of its parts, into one array.
void PlainInstanceLoop(benchmark::State& state) {
    struct Instance {
        glm::mat4 model;
        glm::vec4 color;
    };
    std::vector<glm::mat4> worlds;
    for (int i = 0; i < kFish; ++i) worlds.push_back(glm::translate(glm::mat4(1), FishPlace(i)));
    std::vector<Instance> out;
    const auto& parts = tide::ModelParts(tide::MeshKind::Fish);
    for (auto _ : state) {
        out.clear();
        for (const glm::mat4& w : worlds)
            for (const tide::ModelPart& p : parts) out.push_back({w * p.local, p.color});
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["objects"] = kFish;
}
BENCHMARK(PlainInstanceLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
