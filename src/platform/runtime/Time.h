#pragma once
// Frame and physics time. Game code reads it through the static accessors while the engine runs.
// Inside a physics step, deltaTime() is the fixed step, as handlers of that step expect.

#include <cstdint>

namespace tide {

struct TimeState {
    double time = 0;                  // scaled game time at the start of this frame's passes
    double unscaledTime = 0;          // the same without the time scale
    double realtimeSinceStartup = 0;  // wall clock (the headless driver advances it by the frame time)
    double fixedTime = 0;             // scaled time of the current or last physics step
    float deltaTime = 0;              // scaled length of this frame
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f;  // a long stall runs at most this much game time
    uint64_t frameCount = 0;
    uint64_t physicsStepCount = 0;
    bool inFixedStep = false;
};

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static float timeScale();
    static void SetTimeScale(float scale);
    static uint64_t frameCount();
};

}  // namespace tide
