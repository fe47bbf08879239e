#pragma once
// Draws a mesh at its object. Its bounds are the mesh's box carried into the world.
//
// The meshes are made by the renderer, each to fit the unit cube around the object's origin (so the
// default localBounds fits them all); scale the object for other sizes:
//   Box, Sphere (diameter 1), Capsule (along y, 0.5 wide), Cylinder and Cone (along y, the cone's tip
//   up), Plane (1 x 1 across x and z, facing +y), Plank (a box with rounded edges), Grid (a Plane of
//   many quads, for waves), Teardrop (along y, round at the top, tapering down), Dome (a half sphere,
//   flat side down), Torus (a ring lying in x-z), Barrel (a bulging cylinder with hoops), and the
//   composed models Fish (facing +z, a wagging tail fin behind, fins and eyes) and Submarine (facing
//   +z, a rounded hull with a white band, fins, a propeller ring, portholes and lamps; the glass dome
//   is the scene's, so that it can open), and Cloth (a sheet in x-y seen from both sides, cut into
//   strips along x, for flags), and Rock (a lumpy boulder of flat facets, with a flattish base).
// The colour tints the mesh (the composed models keep the colours of their fixed parts: eyes, glass);
// an alpha under 1 makes it transparent, drawn after the opaque meshes from back to front. Emission
// is added to the lit colour, so an emissive mesh glows in the dark.
//
// waves > 0 makes the mesh's vertices ripple up and down by that much (a sea of Grid; a plain Plane has
// too few vertices to show it); waves < 0 makes the whole mesh ride the swell by -waves at its origin
// (a raft that bobs). The swell's length and speed are the scene's (RenderSettings).
//
// flutter > 0 makes the mesh flap like a flag hung from its x = -0.5 edge: a wave runs out along x and
// swings the vertices along the mesh's z, the free edge by `flutter` (in the mesh's own units). A
// Cloth has the vertices to show it.

#include "platform/reflect/Color.h"
#include "platform/reflect/Enum.h"
#include "platform/render/Renderer.h"

namespace tide {

enum class MeshKind {
    Box, Sphere, Capsule, Cylinder, Cone, Plane, Plank, Fish, Submarine, Grid, Teardrop, Dome, Torus, Barrel, Cloth, Rock
};
TIDE_ENUM(MeshKind, Box, Sphere, Capsule, Cylinder, Cone, Plane, Plank, Fish, Submarine, Grid, Teardrop, Dome, Torus,
          Barrel, Cloth, Rock)

class MeshRenderer : public Renderer {
public:
    MeshKind mesh = MeshKind::Box;
    Color color;
    Color emission{0, 0, 0, 1};
    float waves = 0;
    float flutter = 0;
    Bounds localBounds{{0, 0, 0}, {1, 1, 1}};  // the mesh's box in the object's space: a unit cube unless set
    // Nothing but its fields (the render system Renderer finds is the engine's, the same for any copy):
    // a pooled copy is given the template's values again, not remade.
    using StateIsFields = MeshRenderer;

    template <class B>
    static void Describe(B& b) {
        b.Field("mesh", &MeshRenderer::mesh);
        b.Field("color", &MeshRenderer::color);
        b.Field("emission", &MeshRenderer::emission);
        b.Field("waves", &MeshRenderer::waves);
        b.Field("flutter", &MeshRenderer::flutter);
        b.Field("localBounds", &MeshRenderer::localBounds);
    }

    bool GetWorldBounds(Bounds& out) const override;
};

}  // namespace tide
