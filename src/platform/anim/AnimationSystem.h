#pragma once
// The animation pass: state machines and tail chains advance once per frame, in this system's
// end-of-frame hook (after the per-frame handlers, routines, UI events and deferred destruction;
// before render), by the frame's scaled time. So parameters set in any Update or routine of a frame
// take effect in that same frame's pose, and what follows a moving object sees where it ended up.
// Components live in the pass while they are enabled on an active object; the pass runs over a
// snapshot like the engine's own passes.

#include <vector>

#include "platform/runtime/EngineSystem.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tide {

class Engine;

class AnimatedBehaviour : public Behaviour {
public:
    // One step of `dt` seconds of game time.
    virtual void Animate(float dt) = 0;
    // Joining and leaving the pass; a type that overrides these calls them.
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AnimationSystem;
    bool listed_ = false;
    bool wanted_ = false;
};

class AnimationSystem : public EngineSystem {
public:
    explicit AnimationSystem(Engine& engine) : EngineSystem(SystemPlace::Animation), engine_(engine) {}
    void EndFrame() override;
    void Advance(float dt);
    void Add(AnimatedBehaviour& b);
    std::size_t size() const { return items_.size(); }

private:
    Engine& engine_;
    std::vector<Ref<AnimatedBehaviour>> items_;
};

}  // namespace tide
