#pragma once
// The engine: one scene, time, the routine scheduler, input, and the frame loop.
//
// Life cycle
// ----------
// | moment                      | what runs                                                              |
// |-----------------------------|------------------------------------------------------------------------|
// | scene load / template copy  | every object is created first; then, for components on active objects, |
// |                             | Awake by execution order (lower first; ties by creation), each one's   |
// |                             | OnEnable right after its Awake. Components on inactive objects wait     |
// |                             | until their object is first activated.                                 |
// | component added in play     | Awake and OnEnable inside AddComponent (if its object is active);       |
// |                             | Start before its first FixedUpdate or Update.                          |
// | each frame, in this order   | 1. input; then the systems' BeginFrame (the UI finds what a new press  |
// |                             |    landed on, so an Update can already ask)                            |
// |                             | 2. as many physics steps as 0.02 s fits into the elapsed game time;    |
// |                             |    each: FixedUpdate handlers, the physics systems, 2D then 3D         |
// |                             |    (trigger and collision handlers), then routines waiting for a step  |
// |                             | 3. Start of components not yet started, by execution order             |
// | (all Starts of a load run   | 4. Update handlers, by execution order                                 |
// |  before any Update)         | 5. routines waiting for a frame, then for seconds, then real seconds;  |
// |                             |    calls by name that are due; delayed destructions that are due       |
// |                             | 6. UI events                                                           |
// |                             | 7. deferred destruction: OnDisable then OnDestroy, objects freed       |
// |                             | 8. end of frame: tweens advance (their callbacks run), then animation  |
// |                             |    state machines and tail chains, then the view (camera glide), then  |
// |                             |    stored settings are written out if due                              |
// |                             | 9. a scene load asked for during the frame                             |
// |                             | 10. render                                                             |
// | SetActive(false)            | OnDisable on the subtree's live components; their routines end         |
// | SetEnabled(false)           | OnDisable; routines keep running                                       |
// | pause / resume              | OnApplicationPause(true / false) by execution order, the systems'      |
// |                             | ApplicationPause, the audio paused or resumed. A paused frame runs     |
// |                             | only steps 1, 6, 7, 8 (at zero game time) and 10: no physics step, no  |
// |                             | Start or Update, no routine, call or delayed destruction; game time    |
// |                             | stands still and the time away is never made up                       |
// | quit                        | OnApplicationQuit (by execution order), systems' ApplicationQuit;      |
// |                             | then, when the engine goes, every object is destroyed with handlers    |
//
// Systems take part in steps 1, 2, 6, 8 and 10 in their declared place (EngineSystem.h), not in the
// order they were made.
//
// A destruction asked for in step 8 (a tween's callback) waits for the next frame's step 7. It need
// not come sooner: the object is marked at once, so from that moment no handler of it runs, no query
// finds it, its Refs test false and the renderer leaves it out; only its OnDisable and OnDestroy wait.
//
// Passes run over snapshots: what is added during a pass starts next time, what is destroyed during
// a pass is skipped. A handler that throws (a dead Ref, an index outside a list) is logged with its
// component and handler, and the frame goes on.

#include <glm/vec2.hpp>

#include <deque>
#include <functional>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/runtime/EngineSystem.h"
#include "platform/runtime/Scheduler.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Scene.h"

namespace tide {

class Input;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine that is running (the most recently made one that still exists).
    static Engine& Current();
    static Engine* TryCurrent();

    Scene& scene() { return *scene_; }
    Scheduler& scheduler() { return scheduler_; }
    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    Input& input() { return *input_; }

    // The screen in pixels, the one size every system and component reads (renderer, UI, cameras).
    // The application sets it before the scene loads and on every resize; until then 1080 x 1920.
    // A size under one pixel is refused with an error and the old one kept.
    glm::ivec2 screenSize() const { return screenSize_; }
    void SetScreenSize(glm::ivec2 pixels);

    // Systems join the frame at their place (EngineSystem.h). One made or removed during a pass over the
    // systems (from a handler that pass called) joins from the next pass, or is skipped from then on.
    void AddSystem(EngineSystem& system);
    void RemoveSystem(EngineSystem& system);
    // The engine's own instance of a system type (physics, UI events), made on first use and kept until
    // the engine goes, after the scene: components may reach it from their destroy handlers.
    template <class T>
    T& System() {
        for (auto& [id, system] : owned_)
            if (id == typeid(T)) return static_cast<T&>(*system);
        auto owned = std::make_unique<T>(*this);
        T& ref = *owned;
        owned_.emplace_back(typeid(T), std::move(owned));
        AddSystem(ref);
        return ref;
    }
    const std::vector<EngineSystem*>& systems() const { return systems_; }
    template <class T>
    T* FindSystem() {
        for (auto& [id, system] : owned_)
            if (id == typeid(T)) return static_cast<T*>(system.get());
        return nullptr;
    }

    // Pausing: the application going to the background (the window lost focus or was minimised) and
    // coming back. FocusGained resumes at once unless resumeByTap is set (a pause screen is up and
    // resumes itself when the player taps).
    void SetPaused(bool paused);
    bool paused() const { return paused_; }
    void FocusLost() { SetPaused(true); }
    void FocusGained() {
        if (!resumeByTap) SetPaused(false);
    }
    bool resumeByTap = false;

    // One frame whose real length was `realDelta` seconds.
    void Frame(float realDelta);
    bool inFrame() const { return inFrame_; }

    // Replaces the scene: destroys every object not kept across loads, then builds the new one in a
    // batch. Inside a frame it happens at the end of that frame.
    void LoadScene(std::function<void(Scene&)> build);

    // The application quits: quit handlers, then the systems write out their state. Idempotent.
    void Quit();
    bool quitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }

private:
    void PhysicsSteps();
    void DoLoad();
    template <class F>
    void EachSystem(F&& f);

    TimeState time_;
    glm::ivec2 screenSize_{1080, 1920};
    Scheduler scheduler_;
    std::unique_ptr<Input> input_;
    std::unique_ptr<Scene> scene_;
    std::vector<EngineSystem*> systems_;
    std::deque<std::vector<EngineSystem*>> passes_;  // a snapshot per nested pass over the systems
    std::size_t passDepth_ = 0;
    std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> owned_;
    Engine* previous_ = nullptr;
    double accumulator_ = 0;
    bool inFrame_ = false;
    bool paused_ = false;
    bool quitDone_ = false;
    bool quitRequested_ = false;
    std::function<void(Scene&)> pendingLoad_;
};

// Drives an engine at a fixed frame time, without a window: deterministic.
class HeadlessDriver {
public:
    explicit HeadlessDriver(Engine& engine, float fps = 60) : engine_(engine), dt_(1.0f / fps) {}
    void RunFrames(int frames);
    // Whole frames, rounded up, covering `seconds` of game time at time scale 1. More frames than an
    // int holds (or NaN) are refused with an error.
    void RunSeconds(float seconds);
    float frameTime() const { return dt_; }

private:
    Engine& engine_;
    float dt_;
};

// Drives an engine from the wall clock (the desktop player).
class RealTimeDriver {
public:
    explicit RealTimeDriver(Engine& engine);
    // Runs one frame with the wall-clock time since the previous one.
    void Tick();

private:
    Engine& engine_;
    double last_;
};

// Free functions on the running engine, for game code.
inline Scene& ActiveScene() { return Engine::Current().scene(); }
inline void Destroy(SceneObject& o, float delay = 0) { o.scene().Destroy(o, delay); }
inline void Destroy(Component& c, float delay = 0) { c.scene().Destroy(c, delay); }

}  // namespace tide
