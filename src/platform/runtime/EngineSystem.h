#pragma once
// A subsystem the frame loop calls at fixed points (physics, UI events, rendering, stored
// settings). Systems run in the order they were added.

namespace tide {

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void BeginFrame() {}
    // One fixed step of the simulation, after the per-step handlers; hand out contacts here.
    virtual void PhysicsStep(float /*step*/) {}
    virtual void UiEvents() {}
    virtual void EndFrame() {}
    virtual void Render() {}
    // The application is quitting, after the quit handlers: write out what must survive.
    virtual void ApplicationQuit() {}
};

}  // namespace tide
