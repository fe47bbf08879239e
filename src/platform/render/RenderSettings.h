#pragma once
// The look of the scene: the background, one directional light with an ambient term, and distance
// fog (the underwater look). The renderer takes the first live RenderSettings in scene order, and
// these defaults when there is none.

#include <glm/vec3.hpp>

#include "platform/reflect/Color.h"
#include "platform/scene/Component.h"

namespace tide {

class Scene;

class RenderSettings : public Behaviour {
public:
    Color backgroundColor{0.45f, 0.78f, 0.95f, 1};
    Color ambientColor{0.42f, 0.45f, 0.5f, 1};
    Color lightColor{1.0f, 0.96f, 0.88f, 1};
    glm::vec3 lightDirection{-0.35f, -1.0f, 0.45f};  // the way the light travels, world space
    bool fog = false;
    Color fogColor{0.04f, 0.22f, 0.38f, 1};
    float fogStart = 8;  // distance from the camera where fog begins, and where it hides all
    float fogEnd = 60;

    template <class B>
    static void Describe(B& b) {
        b.Field("backgroundColor", &RenderSettings::backgroundColor);
        b.Field("ambientColor", &RenderSettings::ambientColor);
        b.Field("lightColor", &RenderSettings::lightColor);
        b.Field("lightDirection", &RenderSettings::lightDirection);
        b.Field("fog", &RenderSettings::fog);
        b.Field("fogColor", &RenderSettings::fogColor);
        b.Field("fogStart", &RenderSettings::fogStart);
        b.Field("fogEnd", &RenderSettings::fogEnd);
    }

    // The first live one in the scene, or null.
    static const RenderSettings* Find(const Scene& scene);
};

}  // namespace tide
