#pragma once
// The look of the scene: the background, one directional light with an ambient term, and distance
// fog (the underwater look). The renderer takes the first live RenderSettings in scene order, and
// these defaults when there is none.
//
// The toon terms read shapes on a small screen: toonBands > 0 steps the diffuse light into that many
// soft bands; rimStrength > 0 adds a rim of rimColor where a surface turns away from the eye.
//
// With depthGradient, water lies below surfaceHeight: under it the fog's colour runs from fogColor at
// the surface to depthColor depthRange lower, objects take on that colour with their depth (deeper is
// darker), and fog applies only under water (the air above stays clear).
//
// Waves: a mesh with `waves` set ripples or rides a swell of waveLength and waveSpeed (MeshRenderer.h).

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
    int toonBands = 0;
    Color rimColor{1, 1, 1, 1};
    float rimStrength = 0;
    float rimPower = 3;
    bool depthGradient = false;
    float surfaceHeight = 0;
    Color depthColor{0.01f, 0.05f, 0.14f, 1};
    float depthRange = 40;
    float waveLength = 6;
    float waveSpeed = 1.2f;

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
        b.Field("toonBands", &RenderSettings::toonBands);
        b.Field("rimColor", &RenderSettings::rimColor);
        b.Field("rimStrength", &RenderSettings::rimStrength);
        b.Field("rimPower", &RenderSettings::rimPower);
        b.Field("depthGradient", &RenderSettings::depthGradient);
        b.Field("surfaceHeight", &RenderSettings::surfaceHeight);
        b.Field("depthColor", &RenderSettings::depthColor);
        b.Field("depthRange", &RenderSettings::depthRange);
        b.Field("waveLength", &RenderSettings::waveLength);
        b.Field("waveSpeed", &RenderSettings::waveSpeed);
    }

    // The first live one in the scene, or null.
    static const RenderSettings* Find(const Scene& scene);
};

}  // namespace tide
