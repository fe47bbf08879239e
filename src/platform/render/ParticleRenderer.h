#pragma once
// Draws the particles of the ParticleSystem on its object. Its bounds are the box around the live
// particles, each grown by half its size; with no particles it draws nothing and is not visible.

#include "platform/render/Renderer.h"

namespace tide {

class ParticleRenderer : public Renderer {
public:
    bool GetWorldBounds(Bounds& out) const override;
};

}  // namespace tide
