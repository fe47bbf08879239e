/*
 * Computes the bounds afresh on each call, in one pass over the particles of the system beside it.
 */
#include "platform/render/ParticleRenderer.h"

#include "platform/render/ParticleSystem.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/TypeBuilder.h"

namespace tide {

bool ParticleRenderer::GetWorldBounds(Bounds& out) const {
    const ParticleSystem* system = GetComponent<ParticleSystem>();
    if (!system || system->particles().empty()) return false;
    const bool local = system->simulationSpace == SimulationSpace::Local;
    const Transform& t = transform();
    bool first = true;
    for (const Particle& p : system->particles()) {
        // Only the centre goes through the transform; p.size is used as it is, so the object's
        // scale spreads local particles without growing their boxes.
        const glm::vec3 c = local ? t.TransformPoint(p.position) : p.position;
        Bounds b{c, glm::vec3(p.size)};
        if (first)
            out = b;
        else
            out.Encapsulate(b);
        first = false;
    }
    return true;
}

TIDE_COMPONENT(ParticleRenderer)

}  // namespace tide
