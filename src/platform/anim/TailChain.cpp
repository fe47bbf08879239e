/*
 * Simulates a chain of bones in world space. positions_ carries each bone's place from one pass to
 * the next, so when the owner moves, the later bones are still where they were and get pulled
 * along. Generate has to build the bones before Animate does anything; Animate then solves from
 * root to tip and writes the results to the transforms.
 */
#include "platform/anim/TailChain.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <string>

#include "platform/log/Log.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace tide {
namespace {

constexpr int kMaxBones = 256;
constexpr float kTwoPi = 6.28318530718f;
// How far down the chain the sway wave has travelled per bone, in radians.
constexpr float kSwayPhasePerBone = 0.6f;

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

void TailChain::Start() {
    if (generateOnStart) Generate();
}

void TailChain::OnEnable() {
    AnimatedBehaviour::OnEnable();
    if (generated_) ResetShape();
}

glm::vec3 TailChain::RestDirection() const {
    const float len = glm::length(direction);
    // A direction too short or not finite is replaced by local -Z, which avoids dividing by zero.
    const glm::vec3 local = len > 1e-6f && std::isfinite(len) ? direction / len : glm::vec3(0, 0, -1);
    return glm::normalize(transform().rotation() * local);
}

void TailChain::Generate() {
    if (generated_) return;
    int count = boneCount;
    if (count < 1 || count > kMaxBones) {
        count = std::clamp(count, 1, kMaxBones);
        Log::Error("{}: boneCount {} is outside 1..{}; making {} bones", DebugName(), boneCount, kMaxBones, count);
    }
    const float spacing = std::max(Finite(boneSpacing, 0.3f), 0.0f);
    const float len = glm::length(direction);
    const glm::vec3 step = (len > 1e-6f && std::isfinite(len) ? direction / len : glm::vec3(0, 0, -1)) * spacing;

    Scene& s = scene();
    SceneObject& first = s.CreateObject("TailBones", &sceneObject());
    bones_.clear();
    bones_.emplace_back(&first);
    SceneObject* parent = &first;
    for (int i = 1; i < count; ++i) {
        SceneObject& bone = s.CreateObject("Bone" + std::to_string(i), parent);
        bone.transform.SetLocalPosition(step);
        bones_.emplace_back(&bone);
        parent = &bone;
    }
    auto& skin = first.AddComponent<SkinnedMeshRenderer>();
    skin.bones = bones_;
    skin.rootBone = Ref<SceneObject>(&first);
    skin.localBounds = {glm::vec3(0), glm::vec3(std::max(spacing, 0.1f))};
    skin_ = Ref<SkinnedMeshRenderer>(&skin);
    generated_ = true;
    // Runs once bones_ is full, because it sizes positions_ to match and Animate indexes both with
    // the same i.
    ResetShape();
}

void TailChain::ResetShape() {
    positions_.resize(bones_.size());
    for (std::size_t i = 0; i < bones_.size(); ++i)
        if (SceneObject* b = bones_[i].get()) positions_[i] = b->transform.position();
}

void TailChain::Animate(float dt) {
    if (!generated_ || bones_.empty()) return;
    // With dt at 0 the clock and the easing stand still, but the spacing below is still enforced.
    if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
    clock_ += dt;
    SceneObject* first = bones_[0].get();
    if (!first) return;
    positions_[0] = first->transform.position();

    const float spacing = std::max(Finite(boneSpacing, 0.3f), 0.0f);
    const glm::vec3 rest = RestDirection();
    glm::vec3 side = transform().rotation() * swayAxis;
    const float sideLen = glm::length(side);
    side = sideLen > 1e-6f && std::isfinite(sideLen) ? side / sideLen : glm::vec3(0);
    // Frame-rate independent easing toward the rest shape.
    const float pull = 1 - std::exp(-std::max(Finite(stiffness, 0), 0.0f) * dt);
    const float amplitude = Finite(swayAmplitude, 0);
    const float wave = kTwoPi * Finite(swayFrequency, 0) * clock_;
    const std::size_t n = bones_.size();

    for (std::size_t i = 1; i < n; ++i) {
        // The loop body needs n >= 2, so n - 1 is not zero. With 5 bones the factor runs 0.25,
        // 0.5, 0.75, 1, giving the tip the full sway.
        const float along = static_cast<float>(i) / static_cast<float>(n - 1);
        const float sway = amplitude * along * std::sin(wave - kSwayPhasePerBone * static_cast<float>(i));
        // Uses the previous bone's position from this same pass, which is why the loop must run
        // root to tip.
        const glm::vec3 target = positions_[i - 1] + rest * spacing + side * sway;
        // With stiffness 6 and dt 1/60, pull is 1 - exp(-0.1), about 0.095, so the bone closes
        // some 9.5 % of the gap.
        glm::vec3 p = positions_[i] + (target - positions_[i]) * pull;
        glm::vec3 d = p - positions_[i - 1];
        const float len = glm::length(d);
        // A bone that lands on the one before it has no direction to scale, so it takes the rest
        // direction.
        d = len > 1e-6f ? d * (spacing / len) : rest * spacing;
        positions_[i] = positions_[i - 1] + d;
    }
    // Root to tip, so each bone is placed after the parent it hangs from.
    for (std::size_t i = 1; i < n; ++i) {
        SceneObject* b = bones_[i].get();
        // The bones after a missing one were created beneath it, so the pass ends here.
        if (!b) break;
        b->transform.SetPosition(positions_[i]);
    }
}

TIDE_COMPONENT(TailChain)

}  // namespace tide
