/*
 * Answers time queries from the current engine's state, or from a constant default state when
 * there is no engine.
 */
#include "platform/runtime/Time.h"

#include "platform/runtime/Engine.h"

namespace tide {
namespace {
const TimeState& T() {
    static const TimeState idle;
    Engine* e = Engine::TryCurrent();
    return e ? e->time() : idle;
}
}  // namespace

float Time::deltaTime() { return T().inFixedStep ? T().fixedDeltaTime : T().deltaTime; }
float Time::unscaledDeltaTime() { return T().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return T().fixedDeltaTime; }
// Narrowing costs precision as the clock grows: at 131072 s neighbouring floats are 1/64 s apart,
// which timeAsDouble() avoids.
float Time::time() { return static_cast<float>(T().inFixedStep ? T().fixedTime : T().time); }
double Time::timeAsDouble() { return T().inFixedStep ? T().fixedTime : T().time; }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(T().realtimeSinceStartup); }
float Time::timeScale() { return T().timeScale; }
void Time::SetTimeScale(float scale) {
    // A scale of -0.5 is stored as 0; with no engine the value is dropped and timeScale() still
    // reads 1.
    if (Engine* e = Engine::TryCurrent()) e->time().timeScale = scale < 0 ? 0 : scale;
}
uint64_t Time::frameCount() { return T().frameCount; }

}  // namespace tide
