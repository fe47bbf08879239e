#pragma once
// Draws a mesh at its object. Its bounds are the mesh's box carried into the world.
//
// The meshes are made by the renderer, each to fit the unit cube around the object's origin (so the
// default localBounds fits them all); scale the object for other sizes:
//   Box, Sphere (diameter 1), Capsule (along y, 0.5 wide), Cylinder and Cone (along y, the cone's tip
//   up), Plane (1 x 1 across x and z, facing +y), Plank (a box with rounded edges), and the composed
//   models Fish (facing +z, a tail fin behind) and Submarine (facing +z, a glass dome on top).
// The colour tints the mesh (the composed models keep the colours of their fixed parts: eyes, glass);
// an alpha under 1 makes it transparent, drawn after the opaque meshes from back to front. Emission
// is added to the lit colour, so an emissive mesh glows in the dark.

#include "platform/reflect/Color.h"
#include "platform/reflect/Enum.h"
#include "platform/render/Renderer.h"

namespace tide {

enum class MeshKind { Box, Sphere, Capsule, Cylinder, Cone, Plane, Plank, Fish, Submarine };
TIDE_ENUM(MeshKind, Box, Sphere, Capsule, Cylinder, Cone, Plane, Plank, Fish, Submarine)

class MeshRenderer : public Renderer {
public:
    MeshKind mesh = MeshKind::Box;
    Color color;
    Color emission{0, 0, 0, 1};
    Bounds localBounds{{0, 0, 0}, {1, 1, 1}};  // the mesh's box in the object's space: a unit cube unless set

    template <class B>
    static void Describe(B& b) {
        b.Field("mesh", &MeshRenderer::mesh);
        b.Field("color", &MeshRenderer::color);
        b.Field("emission", &MeshRenderer::emission);
        b.Field("localBounds", &MeshRenderer::localBounds);
    }

    bool GetWorldBounds(Bounds& out) const override;
};

}  // namespace tide
