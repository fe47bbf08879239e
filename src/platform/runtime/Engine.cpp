#include "platform/runtime/Engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/services/Audio.h"

namespace tide {
namespace {
Engine* g_current = nullptr;
// A long stall runs at most this many physics steps in one frame, so the game catches up
// instead of spiralling.
constexpr int kMaxStepsPerFrame = 8;
}  // namespace

Engine::Engine() : scheduler_(time_), input_(std::make_unique<Input>()) {
    previous_ = g_current;
    g_current = this;
    Scheduler::SetCurrent(&scheduler_);
    Input::SetCurrent(input_.get());
    scene_ = std::make_unique<Scene>(*this);
}

Engine::~Engine() {
    // Objects go first, with their handlers, while the scheduler and input still stand.
    scene_.reset();
    owned_.clear();
    Input::SetCurrent(previous_ ? previous_->input_.get() : nullptr);
    Scheduler::SetCurrent(previous_ ? &previous_->scheduler_ : nullptr);
    g_current = previous_;
}

Engine& Engine::Current() {
    if (!g_current) throw ContentError("no engine is running");
    return *g_current;
}

Engine* Engine::TryCurrent() { return g_current; }

void Engine::SetScreenSize(glm::ivec2 pixels) {
    if (pixels.x < 1 || pixels.y < 1) {
        Log::Error("screen size {} x {} refused: it needs at least 1 x 1 pixels; keeping {} x {}", pixels.x, pixels.y,
                   screenSize_.x, screenSize_.y);
        return;
    }
    screenSize_ = pixels;
}

void Engine::AddSystem(EngineSystem& system) {
    const auto at = std::upper_bound(systems_.begin(), systems_.end(), system.place(),
                                     [](SystemPlace p, const EngineSystem* s) { return p < s->place(); });
    systems_.insert(at, &system);
}

template <class F>
void Engine::EachSystem(F&& f) {
    // A pass runs over a snapshot: a system made during it (a component's first use of one, from a
    // handler the pass called) joins from the next pass, and one removed meanwhile is skipped.
    if (passDepth_ == passes_.size()) passes_.emplace_back();
    std::vector<EngineSystem*>& pass = passes_[passDepth_++];
    pass.assign(systems_.begin(), systems_.end());
    struct Leave {
        std::size_t& depth;
        ~Leave() { --depth; }
    } leave{passDepth_};
    for (EngineSystem* s : pass)
        if (std::find(systems_.begin(), systems_.end(), s) != systems_.end()) f(*s);
}

void Engine::RemoveSystem(EngineSystem& system) {
    systems_.erase(std::remove(systems_.begin(), systems_.end(), &system), systems_.end());
}

void Engine::Frame(float realDelta) {
    if (!(realDelta >= 0) || !std::isfinite(realDelta)) realDelta = 0;
    inFrame_ = true;
    TimeState& t = time_;
    ++t.frameCount;
    t.realtimeSinceStartup += realDelta;
    // Paused: the game stands still; only the UI (the pause screen) and the end of frame run.
    t.unscaledDeltaTime = paused_ ? 0 : std::min(realDelta, t.maximumDeltaTime);
    t.deltaTime = t.unscaledDeltaTime * t.timeScale;
    t.unscaledTime += t.unscaledDeltaTime;
    t.time += t.deltaTime;

    const bool running = !paused_;
    if (running) scheduler_.BeginFrame();
    input_->BeginFrame();
    EachSystem([](EngineSystem& s) { s.BeginFrame(); });
    if (running) {
        PhysicsSteps();
        scene_->RunStarts();
        scene_->RunUpdates();
        scheduler_.RunFrameWaiters();
        scheduler_.RunCalls();
        scene_->RunDelayedDestroys(t.time);
    }
    EachSystem([](EngineSystem& s) { s.UiEvents(); });
    scene_->FlushDestroyed();
    EachSystem([](EngineSystem& s) { s.EndFrame(); });
    inFrame_ = false;
    if (pendingLoad_) DoLoad();
    EachSystem([](EngineSystem& s) { s.Render(); });
}

void Engine::PhysicsSteps() {
    TimeState& t = time_;
    accumulator_ += t.deltaTime;
    int steps = 0;
    // Forgive rounding so that 0.02 s of frames gives exactly one step.
    while (accumulator_ + 1e-7 >= t.fixedDeltaTime) {
        accumulator_ -= t.fixedDeltaTime;
        if (++steps > kMaxStepsPerFrame) {
            accumulator_ = 0;
            break;
        }
        ++t.physicsStepCount;
        scheduler_.BeginPhysicsStep();
        t.fixedTime += t.fixedDeltaTime;
        t.inFixedStep = true;
        scene_->RunFixedUpdates();
        EachSystem([&t](EngineSystem& s) { s.PhysicsStep(t.fixedDeltaTime); });
        scheduler_.RunPhysicsWaiters();
        t.inFixedStep = false;
    }
    if (accumulator_ < 0) accumulator_ = 0;
}

void Engine::LoadScene(std::function<void(Scene&)> build) {
    pendingLoad_ = std::move(build);
    if (!inFrame_) DoLoad();
}

void Engine::DoLoad() {
    auto build = std::move(pendingLoad_);
    pendingLoad_ = nullptr;
    scene_->Clear(true);
    Scene::Batch batch(*scene_);
    if (build) build(*scene_);
}

void Engine::SetPaused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    scene_->RunApplicationPause(paused);
    EachSystem([paused](EngineSystem& s) { s.ApplicationPause(paused); });
    Audio::Current().SetPaused(paused);
    Log::Info(paused ? "paused" : "resumed");
}

void Engine::Quit() {
    if (quitDone_) return;
    quitDone_ = true;
    quitRequested_ = true;
    scene_->RunApplicationQuit();
    EachSystem([](EngineSystem& s) { s.ApplicationQuit(); });
}

void HeadlessDriver::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) engine_.Frame(dt_);
}

void HeadlessDriver::RunSeconds(float seconds) {
    const double frames = std::ceil(static_cast<double>(seconds) / dt_ - 1e-4);
    // Checked before the cast: one past the int range would be undefined, and NaN runs nothing.
    if (!(frames <= std::numeric_limits<int>::max())) {
        Log::Error("headless run of {} seconds refused: more than {} frames", seconds, std::numeric_limits<int>::max());
        return;
    }
    RunFrames(std::max(static_cast<int>(frames), 0));
}

namespace {
double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

RealTimeDriver::RealTimeDriver(Engine& engine) : engine_(engine), last_(Now()) {}

void RealTimeDriver::Tick() {
    const double now = Now();
    const float dt = static_cast<float>(now - last_);
    last_ = now;
    engine_.Frame(dt);
}

}  // namespace tide
