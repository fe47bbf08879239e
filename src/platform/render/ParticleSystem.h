#pragma once
// ParticleSystem: emits, moves and ages particles; ParticleRenderer (render/ParticleRenderer.h) gives
// them bounds and draws them.
//
// Playing runs `duration` seconds of emission (then again, when looping): `rateOverTime` particles a
// second, plus each burst's count when the play time passes the burst's time. A particle starts at the
// emitter's shape with startSpeed along the shape's direction, startSize, startColor and startLifetime,
// falls with gravityModifier x 9.81 downward, and dies at the end of its lifetime. With the colour over
// lifetime turned on, its colour is startColor times the gradient at age / lifetime; the gradient may
// be replaced while playing, and particles alive take it from their next step.
//
// It steps in its per-frame handler by the frame's scaled time. Becoming live plays it when
// playOnAwake is set; deactivation stops it and clears its particles. Stop() ends the emission and lets
// the particles alive run out; Stop(true) clears them too.

#include <cstdint>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/reflect/Color.h"
#include "platform/reflect/Enum.h"
#include "platform/scene/Component.h"

namespace tide {

enum class ParticleShape { Cone, Sphere };
TIDE_ENUM(ParticleShape, Cone, Sphere)

enum class SimulationSpace { Local, World };
TIDE_ENUM(SimulationSpace, Local, World)

struct ParticleBurst {
    float time = 0;  // seconds into each play cycle
    int count = 30;
    template <class B>
    static void Describe(B& b) {
        b.Field("time", &ParticleBurst::time);
        b.Field("count", &ParticleBurst::count);
    }
};

struct ColorOverLifetime {
    bool enabled = false;
    Gradient color;
    template <class B>
    static void Describe(B& b) {
        b.Field("enabled", &ColorOverLifetime::enabled);
        b.Field("color", &ColorOverLifetime::color);
    }
};

struct Particle {
    glm::vec3 position{0};  // in the simulation space
    glm::vec3 velocity{0};
    float age = 0;
    float lifetime = 1;
    float size = 1;
    Color color;
};

class ParticleSystem : public Behaviour {
public:
    float duration = 5;
    bool looping = true;
    bool playOnAwake = true;
    float startLifetime = 5;
    float startSpeed = 5;
    float startSize = 1;
    Color startColor;
    float gravityModifier = 0;
    int maxParticles = 1000;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;
    // Cone: from a disc of shapeRadius across +z, within shapeAngle degrees of +z. Sphere: from inside
    // a ball of shapeRadius, outward.
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25;
    float shapeRadius = 1;
    ColorOverLifetime colorOverLifetime;

    template <class B>
    static void Describe(B& b) {
        b.Field("duration", &ParticleSystem::duration);
        b.Field("looping", &ParticleSystem::looping);
        b.Field("playOnAwake", &ParticleSystem::playOnAwake);
        b.Field("startLifetime", &ParticleSystem::startLifetime);
        b.Field("startSpeed", &ParticleSystem::startSpeed);
        b.Field("startSize", &ParticleSystem::startSize);
        b.Field("startColor", &ParticleSystem::startColor);
        b.Field("gravityModifier", &ParticleSystem::gravityModifier);
        b.Field("maxParticles", &ParticleSystem::maxParticles);
        b.Field("simulationSpace", &ParticleSystem::simulationSpace);
        b.Field("rateOverTime", &ParticleSystem::rateOverTime);
        b.Field("bursts", &ParticleSystem::bursts);
        b.Field("shape", &ParticleSystem::shape);
        b.Field("shapeAngle", &ParticleSystem::shapeAngle);
        b.Field("shapeRadius", &ParticleSystem::shapeRadius);
        b.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
    }

    // Starts a play cycle from the top (a no-op while already playing).
    void Play();
    void Stop(bool clear = false);
    void Clear();
    // Emits `count` particles now, playing or not.
    void Emit(int count);
    // One step of `dt` seconds.
    void Simulate(float dt);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    float time() const { return time_; }
    std::size_t particleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void EmitBursts(float from, float to);
    float SafeDuration();

    std::vector<Particle> particles_;
    float time_ = 0;
    double pending_ = 0;  // fractional particles owed by the rate
    bool playing_ = false;
    bool emitting_ = false;
    bool warned_ = false;
};

}  // namespace tide
