/*
 * Runs a particle emitter: Update passes the frame's time to Simulate, which ages, moves and drops
 * the live particles, then emits what the rate and the bursts owe. All new particles come through
 * Emit, which keeps to the cap. Ageing comes before emission, so a particle born in a step first
 * moves in the next one. playing_ can outlast emitting_ while particles are still alive.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "platform/log/Log.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Time.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace tide {
namespace {

// However large a file sets maxParticles, one system holds no more than this.
constexpr int kParticleCap = 100000;
constexpr float kTwoPi = 6.28318530718f;
// Times count as reached within this much, as routine waits do.
constexpr float kSlack = 1e-6f;

float NonNegative(float v) { return std::isfinite(v) && v > 0 ? v : 0; }

}  // namespace

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() { Stop(true); }

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::Play() {
    // After a Stop that left particles alive emitting_ is false, so Play restarts the cycle and
    // keeps those particles.
    if (playing_ && emitting_) return;
    playing_ = emitting_ = true;
    time_ = 0;
    pending_ = 0;
}

void ParticleSystem::Stop(bool clear) {
    emitting_ = false;
    if (clear) Clear();
    if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Clear() { particles_.clear(); }

float ParticleSystem::SafeDuration() {
    // NaN fails the comparison and takes the fallback too. The result is never zero, which the
    // fmod in Simulate relies on.
    if (duration >= 0.01f && std::isfinite(duration)) return duration;
    if (!warned_) {
        warned_ = true;
        Log::Warning("{}: duration {} is too short to play (needs 0.01 s or more); using 0.01", DebugName(), duration);
    }
    return 0.01f;
}

void ParticleSystem::Emit(int count) {
    const int cap = std::clamp(maxParticles, 0, kParticleCap);
    // With a cap of 1000 and 990 alive, a request for 30 gives 10. The room is negative if
    // maxParticles was lowered below the live count, and then nothing is emitted.
    count = std::min(count, cap - static_cast<int>(particles_.size()));
    if (count <= 0) return;
    Random& random = Random::Default();
    const Transform& t = transform();
    const float radius = NonNegative(shapeRadius);
    for (int i = 0; i < count; ++i) {
        glm::vec3 pos(0), dir(0, 0, 1);
        if (shape == ParticleShape::Sphere) {
            pos = random.InsideBall(radius);
            const float len = glm::length(pos);
            if (len > 1e-6f) {
                dir = pos / len;
            } else {
                // A position at the centre has no outward direction, so a random one is drawn; +z
                // remains if that is too short as well.
                const glm::vec3 d = random.InsideUnitSphere();
                if (glm::length(d) > 1e-6f) dir = glm::normalize(d);
            }
        } else {
            const float angle = glm::radians(std::clamp(std::isfinite(shapeAngle) ? shapeAngle : 0.0f, 0.0f, 180.0f));
            // Drawing the cosine evenly, not the angle, spreads directions evenly over the cap
            // instead of crowding them around +z. At 60 degrees it runs between 1 and 0.5.
            const float cosT = 1 - random.Value() * (1 - std::cos(angle));
            const float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
            const float phi = kTwoPi * random.Value();
            dir = {sinT * std::cos(phi), sinT * std::sin(phi), cosT};
            // The square root spreads starts evenly over the disc's area: a quarter of them fall
            // within half the radius.
            const float r = radius * std::sqrt(random.Value());
            const float psi = kTwoPi * random.Value();
            pos = {r * std::cos(psi), r * std::sin(psi), 0};
        }
        if (simulationSpace == SimulationSpace::World) {
            pos = t.TransformPoint(pos);
            dir = t.TransformDirection(dir);
        }
        Particle p;
        p.position = pos;
        p.velocity = dir * (std::isfinite(startSpeed) ? startSpeed : 0);
        p.lifetime = NonNegative(startLifetime);
        p.size = NonNegative(startSize);
        p.color = startColor;
        if (colorOverLifetime.enabled) {
            const Color g = colorOverLifetime.color.Evaluate(0);
            p.color = {startColor.r * g.r, startColor.g * g.g, startColor.b * g.b, startColor.a * g.a};
        }
        particles_.push_back(p);
    }
}

void ParticleSystem::EmitBursts(float from, float to) {
    // The range is half open, so a burst on the boundary between two steps fires once, in the
    // later one.
    for (const auto& b : bursts)
        if (b.time >= from && b.time < to) Emit(b.count);
}

void ParticleSystem::Simulate(float dt) {
    // The negated test catches NaN as well as negative steps.
    if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
    glm::vec3 gravity(0, -9.81f * (std::isfinite(gravityModifier) ? gravityModifier : 0), 0);
    // Local particles move in the object's space, so gravity is turned into it to keep pulling
    // toward the world's down.
    if (simulationSpace == SimulationSpace::Local) gravity = transform().InverseTransformDirection(gravity);
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        // A lifetime of 0 ends here, before the division by it below. The last particle fills the
        // slot and i stays put, so that one is still stepped; order is not kept.
        if (p.age + kSlack >= p.lifetime) {
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        p.color = startColor;
        if (colorOverLifetime.enabled) {
            const Color g = colorOverLifetime.color.Evaluate(p.age / p.lifetime);
            p.color = {startColor.r * g.r, startColor.g * g.g, startColor.b * g.b, startColor.a * g.a};
        }
        ++i;
    }
    if (emitting_) {
        const float d = SafeDuration();
        const float from = time_;
        float to = time_ + dt;
        // The rate counts only play time inside the cycle of a system that does not loop.
        const float emitTime = looping ? dt : std::max(0.0f, std::min(to, d) - from);
        pending_ += static_cast<double>(NonNegative(rateOverTime)) * emitTime;
        // The fraction carries over: a rate of 10 at dt 0.25 owes 2.5, so 2 come out and 0.5
        // waits. The small addition keeps rounding from delaying a particle by a step.
        const double whole = std::floor(pending_ + 1e-6);
        pending_ = std::max(0.0, pending_ - whole);
        Emit(static_cast<int>(std::min(whole, static_cast<double>(kParticleCap))));
        if (to + kSlack >= d) {
            if (looping) {
                EmitBursts(from, d);
                // With d = 5, from = 4.9 and dt = 0.3, bursts from 4.9 up to 5 fire, then the
                // clock wraps to 0.2 and those before 0.2 fire.
                to = std::max(0.0f, std::fmod(to - d, d));
                EmitBursts(0, to);
            } else {
                EmitBursts(from, d);
                // EmitBursts leaves out its upper end, so a burst set exactly at the duration
                // needs this pass before emission ends.
                for (const auto& b : bursts)
                    if (b.time == d) Emit(b.count);
                emitting_ = false;
                to = d;
            }
        } else {
            EmitBursts(from, to);
        }
        time_ = to;
    }
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

TIDE_COMPONENT(ParticleSystem)

}  // namespace tide
