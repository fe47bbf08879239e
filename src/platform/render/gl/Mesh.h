#pragma once
// Procedural meshes on the CPU, and the composed models built from them. No GL here: the renderer
// uploads these once.

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/render/MeshRenderer.h"

namespace tide {

struct MeshVertex {
    glm::vec3 position{0};
    glm::vec3 normal{0, 1, 0};
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles, counter-clockwise seen from outside

    // Adds a triangle wound so that its face points the way its vertex normals do.
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c);
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
    std::uint32_t Add(const glm::vec3& p, const glm::vec3& n);
};

// The shapes a GPU mesh is made for; composed models are drawn as several of them.
// Bead: a coarse sphere for small parts (eyes), where a full sphere's triangles would be wasted.
// Grid: the plane cut into many quads, so waves have vertices to move. Teardrop: a body of revolution
// along y, round at +y and tapering to -y (hulls, fish). Dome: the top half of a sphere, closed below.
// Torus: a ring in the x-z plane. Barrel: a bulging cylinder with hoops. Cloth: a sheet in the x-y
// plane with a face each way, cut into strips along x (a flag flutters along them). Rock: a lumpy
// boulder of flat facets filling the unit cube, its base flattened.
enum class Primitive {
    Box, Sphere, Capsule, Cylinder, Cone, Plane, Plank, Fin, Bead, Grid, Teardrop, Dome, Torus, Barrel, Cloth, Rock, Count
};

MeshData MakePrimitive(Primitive p);

// One piece of a model: a primitive placed in the model's space, tinted by the renderer's colour or
// with a fixed colour of its own.
struct ModelPart {
    Primitive primitive = Primitive::Box;
    glm::mat4 local{1};
    glm::vec4 color{1};  // multiplied into the renderer's colour, or used alone when fixedColor
    bool fixedColor = false;
    glm::vec3 glow{0};   // added to the renderer's emission (lamps, eyes' glints)
    float wag = 0;       // a fin that swings side to side by this much per unit behind its root
};

// The parts of a mesh kind: one for a plain primitive, several for a composed model.
const std::vector<ModelPart>& ModelParts(MeshKind kind);

}  // namespace tide
