#pragma once
// TailChain: a tail of bones that trails and sways behind its object (the root).
//
// Generate() (on the first frame unless generateOnStart is cleared) makes a child "TailBones" of the
// root, at its origin, carrying a SkinnedMeshRenderer, and under it a nested chain of boneCount - 1
// bones, each a child of the one before, boneSpacing apart along `direction` (in the root's space).
// So the renderer's object and its descendants are the bones, root first, in hierarchy order; the
// renderer lists them in the same order. isGenerated() reports it.
//
// Each animation pass (anim/AnimationSystem.h) the first bone stays at the root and every later bone
// eases toward its rest place behind the bone before it (stiffness: how fast, per second), is swayed
// sideways along swayAxis (root space) by a wave that runs down the chain, and is then kept exactly
// boneSpacing from the bone before. A root that moves drags the chain behind it. Hiding and showing
// the root puts the chain back in its rest shape.

#include <glm/vec3.hpp>
#include <vector>

#include "platform/anim/AnimationSystem.h"
#include "platform/scene/Ref.h"

namespace tide {

class SceneObject;
class SkinnedMeshRenderer;

class TailChain : public AnimatedBehaviour {
public:
    int boneCount = 8;  // bones in the chain, the renderer's object included; 1..256
    float boneSpacing = 0.3f;
    glm::vec3 direction{0, 0, -1};
    float stiffness = 6;
    float swayAmplitude = 0.05f;
    float swayFrequency = 1;  // waves per second
    glm::vec3 swayAxis{1, 0, 0};
    bool generateOnStart = true;

    template <class B>
    static void Describe(B& b) {
        b.Field("boneCount", &TailChain::boneCount);
        b.Field("boneSpacing", &TailChain::boneSpacing);
        b.Field("direction", &TailChain::direction);
        b.Field("stiffness", &TailChain::stiffness);
        b.Field("swayAmplitude", &TailChain::swayAmplitude);
        b.Field("swayFrequency", &TailChain::swayFrequency);
        b.Field("swayAxis", &TailChain::swayAxis);
        b.Field("generateOnStart", &TailChain::generateOnStart);
        b.Method("Generate", &TailChain::Generate);
    }

    // Makes the chain once; later calls do nothing.
    void Generate();
    bool isGenerated() const { return generated_; }
    SkinnedMeshRenderer* skin() const { return skin_.get(); }
    const std::vector<Ref<SceneObject>>& bones() const { return bones_; }

    void Start() override;
    void OnEnable() override;
    void Animate(float dt) override;

private:
    glm::vec3 RestDirection() const;
    void ResetShape();

    bool generated_ = false;
    Ref<SkinnedMeshRenderer> skin_;
    std::vector<Ref<SceneObject>> bones_;
    std::vector<glm::vec3> positions_;  // world positions kept from pass to pass
    float clock_ = 0;
};

}  // namespace tide
