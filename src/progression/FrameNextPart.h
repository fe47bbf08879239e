#pragma once
// A viewpoint that several unlocks share: as it is shown it takes the pose of the view of the first
// part in `parts` that is still hidden (the one about to come up), `views[i]`, or its own pose from the
// scene where that view is not set. The raft's third part is then seen rising, not the second again.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

namespace tide {
class SceneObject;
}

namespace raft {

class FrameNextPart : public tide::Behaviour {
public:
    std::vector<tide::Ref<tide::SceneObject>> parts;
    std::vector<tide::Ref<tide::SceneObject>> views;

    template <class B>
    static void Describe(B& b) {
        b.Field("parts", &FrameNextPart::parts);
        b.Field("views", &FrameNextPart::views);
    }

    void Awake() override;
    void OnEnable() override;

private:
    glm::vec3 restPosition_{0};
    glm::quat restRotation_{1, 0, 0, 0};
};

}  // namespace raft
