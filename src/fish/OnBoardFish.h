#pragma once
// Marks the onboarding fish's model; the fish is known by its tag. With placeInView set it starts at
// showAt (a world point) instead of where the spawner put it, so the first dive finds it in view.

#include <glm/vec3.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

namespace raft {

class OnBoardFish : public tide::Behaviour {
public:
    bool placeInView = false;
    glm::vec3 showAt{0.0f};

    template <class B>
    static void Describe(B& b) {
        b.Field("placeInView", &OnBoardFish::placeInView);
        b.Field("showAt", &OnBoardFish::showAt);
    }

    void Start() override {
        if (placeInView) transform().SetPosition(showAt);
    }
};

}  // namespace raft
