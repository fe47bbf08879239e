#pragma once
// A subsystem the frame loop calls at fixed points (physics, UI events, rendering, stored
// settings). Each system has a declared place in the frame: in every phase, systems run by place,
// lower first, whatever order they were made in; systems of one place run in the order they were added.

namespace tide {

enum class SystemPlace : int {
    Physics2D = 10,  // 2D bodies step first: volumes on objects they move are tested where they ended
    Physics3D = 20,
    UiEvents = 30,
    Tweens = 40,     // end of frame: tweens, then animation (which sees what the tweens moved),
    Animation = 50,  // then the view (cameras where they ended up), then settings writes
    View = 60,
    Settings = 70,
    Renderer = 80,
    Other = 100,
};

class EngineSystem {
public:
    explicit EngineSystem(SystemPlace place = SystemPlace::Other) : place_(place) {}
    virtual ~EngineSystem() = default;
    SystemPlace place() const { return place_; }

    virtual void BeginFrame() {}
    // One fixed step of the simulation, after the per-step handlers; hand out contacts here.
    virtual void PhysicsStep(float /*step*/) {}
    virtual void UiEvents() {}
    virtual void EndFrame() {}
    virtual void Render() {}
    // The game pauses (the window lost focus, the app went to the background) or resumes, after the
    // pause handlers: write out what must survive being killed in the background.
    virtual void ApplicationPause(bool /*paused*/) {}
    // The application is quitting, after the quit handlers: write out what must survive.
    virtual void ApplicationQuit() {}

private:
    SystemPlace place_;
};

}  // namespace tide
