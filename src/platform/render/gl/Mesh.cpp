/*
 * Builds shapes from formulas, about one unit in size, and lists which shapes make up a model.
 * MakePrimitive picks a builder, which adds vertices with their normals and then joins them
 * through Quad and Triangle. These read the positions and normals back to settle the winding, so a
 * vertex must be in the mesh, with its normal facing outward, before an index names it. ModelParts
 * makes no geometry: it keeps a table, filled on the first call, that places primitives to form
 * each kind of mesh.
 */
#include "platform/render/gl/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>
#include <utility>

namespace tide {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A ring of `segments` columns and rows from the profile: points (radius, y) with their normals in
// the x-y plane, turned about the y axis.
struct ProfilePoint {
    // Distance from the y axis; at 0 the whole row falls on one point.
    float radius;
    float y;
    float nr;  // normal: radial and vertical parts
    float ny;
};

// Appends to whatever the mesh already holds, with first as the offset of the new indices. The
// column at s = segments repeats the one at s = 0, so a row has segments + 1 vertices and the last
// quad closes the seam without wrapping its indices. Fewer than two rows give no faces, and
// segments must not be 0, since the angle is divided by it.
void Lathe(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
    const auto first = static_cast<std::uint32_t>(m.vertices.size());
    const auto rows = static_cast<std::uint32_t>(profile.size());
    for (const ProfilePoint& p : profile)
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const glm::vec3 dir{std::cos(a), 0, std::sin(a)};
            m.Add({dir.x * p.radius, p.y, dir.z * p.radius},
                  glm::normalize(glm::vec3(dir.x * p.nr, p.ny, dir.z * p.nr)));
        }
    const auto cols = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r + 1 < rows; ++r)
        for (std::uint32_t s = 0; s < cols - 1; ++s) {
            // a and b are neighbours in one row, c and d the same columns in the next, so the way
            // round is a, b, d, c. With 24 segments a row has 25 vertices: r = 1, s = 2 gives 27,
            // 28, 52 and 53, counted from first.
            const std::uint32_t a = first + r * cols + s, b = a + 1, c = a + cols, d = c + 1;
            m.Quad(a, b, d, c);
        }
}

// A flat disc at height y facing up or down.
void Cap(MeshData& m, float radius, float y, bool up, int segments) {
    const glm::vec3 n{0, up ? 1.0f : -1.0f, 0};
    // The cap has rim vertices of its own: the side needs a radial normal at the same points, and
    // sharing them would shade the hard edge as if it were round.
    const std::uint32_t centre = m.Add({0, y, 0}, n);
    const auto first = static_cast<std::uint32_t>(m.vertices.size());
    for (int s = 0; s <= segments; ++s) {
        const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        m.Add({std::cos(a) * radius, y, std::sin(a) * radius}, n);
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s)
        m.Triangle(centre, first + s, first + s + 1);
}

// A box of the unit cube; with a radius, its edges are rounded by carrying each point of a finely
// cut cube onto the rounded shape.
MeshData RoundedBox(float radius) {
    MeshData m;
    // Half the size of the core box that the rounding wraps, 0.5 - 0.12 = 0.38 for the plank. The
    // radius must stay within 0.5, or the bounds of the clamp below change places.
    const float inner = 0.5f - radius;
    std::vector<float> cuts;
    // The cuts rise from -0.5 to -inner, then from inner to 0.5, and crowd towards the outside:
    // for 0.12 they are -0.5, -0.491, -0.465, -0.426, -0.38 and their mirror. Ten cuts give a face
    // 100 vertices, with one wide cell across its flat middle.
    if (radius > 0) {
        for (int i = 0; i <= 4; ++i)
            cuts.push_back(-0.5f + radius * (1 - std::cos(kPi / 2 * static_cast<float>(i) / 4)));
        for (int i = 4; i >= 0; --i)
            cuts.push_back(0.5f - radius * (1 - std::cos(kPi / 2 * static_cast<float>(i) / 4)));
    } else {
        cuts = {-0.5f, 0.5f};
    }
    const auto n = static_cast<std::uint32_t>(cuts.size());
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            // Every face gets its own n * n vertices, so a box without a radius keeps its hard
            // edges, with 24 vertices in all.
            const auto first = static_cast<std::uint32_t>(m.vertices.size());
            for (std::uint32_t i = 0; i < n; ++i)
                for (std::uint32_t j = 0; j < n; ++j) {
                    glm::vec3 p{0};
                    p[axis] = 0.5f * side;
                    p[u] = cuts[i];
                    p[v] = cuts[j];
                    glm::vec3 normal{0};
                    normal[axis] = side;
                    if (radius > 0) {
                        // The nearest point of the core box gives both the normal and the place.
                        // The cube's corner (0.5, 0.5, 0.5) has its core at 0.38 on each axis and
                        // a normal of 0.577 on each, so it lands at 0.38 + 0.577 * 0.12 = 0.449.
                        // Two faces work out the same point and normal along their common edge, so
                        // no seam shows.
                        const glm::vec3 core = glm::clamp(p, glm::vec3(-inner), glm::vec3(inner));
                        const glm::vec3 out = p - core;
                        if (glm::length(out) > 1e-6f) normal = glm::normalize(out);
                        p = core + normal * radius;
                    }
                    m.Add(p, normal);
                }
            for (std::uint32_t i = 0; i + 1 < n; ++i)
                for (std::uint32_t j = 0; j + 1 < n; ++j) {
                    const std::uint32_t a = first + i * n + j;
                    m.Quad(a, a + 1, a + n + 1, a + n);
                }
        }
    return m;
}

MeshData Sphere(float radius, int rings, int segments) {
    MeshData m;
    std::vector<ProfilePoint> profile;
    // Runs from the bottom pole to the top one. On a sphere about the origin the normal is the
    // point divided by the radius, so the same cosine and sine serve both.
    for (int r = 0; r <= rings; ++r) {
        const float a = -kPi / 2 + kPi * static_cast<float>(r) / static_cast<float>(rings);
        profile.push_back({std::cos(a) * radius, std::sin(a) * radius, std::cos(a), std::sin(a)});
    }
    Lathe(m, profile, segments);
    return m;
}

// A body of revolution from a radius curve r(t), t from 0 at y0 to 1 at y1; the normals come from the
// curve's slope, and the ends close where the radius reaches zero.
template <class Radius>
MeshData Revolved(Radius radius, float y0, float y1, int rows, int segments) {
    MeshData m;
    std::vector<ProfilePoint> profile;
    const float dt = 1.0f / static_cast<float>(rows);
    for (int i = 0; i <= rows; ++i) {
        const float t = static_cast<float>(i) * dt;
        const float r = radius(t), y = y0 + (y1 - y0) * t;
        // The change of radius per unit of height, taken half a row to either side. At t = 0 and t
        // = 1 the clamps leave one side of that span, and the divisor shrinks to match. The curve
        // runs along (slope, 1), so the normal (1, -slope) is square to it: where the radius grows
        // with height, the normal leans down.
        const float slope = (radius(std::min(1.0f, t + dt * 0.5f)) - radius(std::max(0.0f, t - dt * 0.5f))) /
                            ((y1 - y0) * (std::min(1.0f, t + dt * 0.5f) - std::max(0.0f, t - dt * 0.5f)));
        glm::vec2 n{1, -slope};
        // At a closed end the surface faces along the axis.
        if (r < 1e-4f) n = {0, i == 0 ? -1.0f : 1.0f};
        n = glm::normalize(n);
        profile.push_back({r, y, n.x, n.y});
    }
    Lathe(m, profile, segments);
    return m;
}

// A flat sheet at y = 0 facing up. The inner points are what lets the vertex shader bend it into
// waves; 48 cells make 49 * 49 = 2401 vertices and 4608 triangles.
MeshData Grid(int cells) {
    MeshData m;
    const glm::vec3 up{0, 1, 0};
    const auto n = static_cast<std::uint32_t>(cells + 1);
    for (int i = 0; i <= cells; ++i)
        for (int j = 0; j <= cells; ++j)
            m.Add({-0.5f + static_cast<float>(j) / static_cast<float>(cells), 0,
                   -0.5f + static_cast<float>(i) / static_cast<float>(cells)},
                  up);
    for (std::uint32_t i = 0; i + 1 < n; ++i)
        for (std::uint32_t j = 0; j + 1 < n; ++j) {
            const std::uint32_t a = i * n + j;
            m.Quad(a, a + 1, a + n + 1, a + n);
        }
    return m;
}

MeshData Cloth(int columns, int rows) {
    MeshData m;
    // Two sheets lie in the same place, one facing -z and one +z, so either side of the cloth has
    // its own normals and winding. With 12 columns and 3 rows that is 52 vertices a sheet.
    for (float side : {-1.0f, 1.0f}) {
        const auto first = static_cast<std::uint32_t>(m.vertices.size());
        const auto n = static_cast<std::uint32_t>(columns + 1);
        for (int i = 0; i <= rows; ++i)
            for (int j = 0; j <= columns; ++j)
                m.Add({-0.5f + static_cast<float>(j) / static_cast<float>(columns),
                       -0.5f + static_cast<float>(i) / static_cast<float>(rows), 0},
                      {0, 0, side});
        for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(rows); ++i)
            for (std::uint32_t j = 0; j + 1 < n; ++j) {
                const std::uint32_t a = first + i * n + j;
                m.Quad(a, a + 1, a + n + 1, a + n);
            }
    }
    return m;
}

// A twenty-sided ball cut once, each point pushed in or out by a fixed amount of its own, the base
// flattened, stretched back to the unit cube; every face keeps its own normal, so the facets show.
MeshData Rock() {
    // The golden ratio, which makes the twelve points below the corners of a regular icosahedron.
    const float t = (1 + std::sqrt(5.0f)) / 2;
    std::vector<glm::vec3> points = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                                     {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<std::array<std::uint32_t, 3>> faces = {
        {0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4}, {11, 10, 2}, {10, 7, 6},
        {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8}, {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10},
        {8, 6, 7}, {9, 8, 1}};
    for (glm::vec3& p : points) p = glm::normalize(p);
    // One cut: each edge's middle becomes a point, shared by the two faces on it.
    std::vector<std::array<std::uint32_t, 3>> cut;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> middles;
    auto middle = [&](std::uint32_t a, std::uint32_t b) {
        // The smaller index goes in the upper half, so the edge gets one key whichever face asks:
        // (11, 5) and (5, 11) both give 5 above and 11 below. Without that, the two faces would
        // get separate middles and the bumps would tear them apart.
        const std::uint64_t key = (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
        for (const auto& [k, i] : middles)
            if (k == key) return i;
        // The middle of a straight edge lies inside the unit sphere; normalizing carries it back
        // out.
        points.push_back(glm::normalize(points[a] + points[b]));
        middles.emplace_back(key, static_cast<std::uint32_t>(points.size() - 1));
        return middles.back().second;
    };
    for (const auto& f : faces) {
        const std::uint32_t ab = middle(f[0], f[1]), bc = middle(f[1], f[2]), ca = middle(f[2], f[0]);
        // Three corner triangles and the middle one replace the face: 20 faces become 80, on 12 +
        // 30 = 42 shared points.
        cut.push_back({f[0], ab, ca});
        cut.push_back({f[1], bc, ab});
        cut.push_back({f[2], ca, bc});
        cut.push_back({ab, bc, ca});
    }
    glm::vec3 lo(1e9f), hi(-1e9f);
    // The shared points move before the faces take copies of them, so neighbours stay joined. The
    // bump depends on the index alone, so reordering the points or faces above gives a different
    // rock.
    for (std::size_t i = 0; i < points.size(); ++i) {
        // A fixed bump per point: the same rock every run.
        const float bump = std::fmod(std::abs(std::sin(static_cast<float>(i) * 12.9898f + 4.1f) * 43758.545f), 1.0f);
        glm::vec3& p = points[i];
        // Scales by 0.8 up to 1.12. The two corners at y = -0.851 and the point between them at -1
        // come to -0.68 or lower even at 0.8, so the clamp below always cuts a flat base.
        p *= 0.8f + 0.32f * bump;
        p.y = std::max(p.y, -0.62f);  // sits on its base
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // On each axis the least value goes to -0.5 and the greatest to 0.5, so the base at -0.62
    // lands on -0.5. This has to come before the normals are worked out, because uneven scaling
    // tilts the faces.
    for (glm::vec3& p : points) p = (p - lo) / (hi - lo) - glm::vec3(0.5f);
    MeshData m;
    for (const auto& f : cut) {
        const glm::vec3 a = points[f[0]], b = points[f[1]], c = points[f[2]];
        glm::vec3 n = glm::cross(b - a, c - a);
        if (glm::dot(n, a + b + c) < 0) n = -n;  // outward
        n = glm::normalize(n);
        // Three new vertices a face, 240 in all, since a shared one could not hold several
        // normals. C++ does not fix the order in which the three Add calls run, but each passes on
        // the index of its own corner.
        m.Triangle(m.Add(a, n), m.Add(b, n), m.Add(c, n));
    }
    return m;
}

// A tube of radius minor around a circle of radius major in the x-z plane. The first column and
// the first side are both repeated at the end, so the surface closes in both directions without
// wrapped indices.
MeshData Torus(float major, float minor, int segments, int sides) {
    MeshData m;
    const auto first = static_cast<std::uint32_t>(m.vertices.size());
    for (int s = 0; s <= segments; ++s) {
        const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const glm::vec3 out{std::cos(a), 0, std::sin(a)};
        for (int k = 0; k <= sides; ++k) {
            const float b = 2 * kPi * static_cast<float>(k) / static_cast<float>(sides);
            const glm::vec3 n = out * std::cos(b) + glm::vec3(0, std::sin(b), 0);
            m.Add(out * major + n * minor, n);
        }
    }
    const auto cols = static_cast<std::uint32_t>(sides + 1);
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s)
        for (std::uint32_t k = 0; k < static_cast<std::uint32_t>(sides); ++k) {
            const std::uint32_t a = first + s * cols + k, b = a + 1, c = a + cols, d = c + 1;
            m.Quad(a, b, d, c);
        }
    return m;
}

}  // namespace

// Equal points are not merged: corners with different normals have to stay separate vertices.
std::uint32_t MeshData::Add(const glm::vec3& p, const glm::vec3& n) {
    vertices.push_back({p, n});
    return static_cast<std::uint32_t>(vertices.size() - 1);
}

// Callers may give the corners in either order. The triangle is stored so that it runs
// counter-clockwise seen from the side its normals point to.
void MeshData::Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const glm::vec3 pa = vertices[a].position, pb = vertices[b].position, pc = vertices[c].position;
    const glm::vec3 face = glm::cross(pb - pa, pc - pa);
    // The length of face is twice the area, so this drops triangles under about 5e-8. The limit is
    // absolute: a mesh built at a tiny scale would lose real faces too.
    if (glm::dot(face, face) < 1e-14f) return;  // a sliver at a pole draws nothing
    const glm::vec3 n = vertices[a].normal + vertices[b].normal + vertices[c].normal;
    // The plane's first half shows the swap: edges (1, 0, 0) and (1, 0, 1) have the cross product
    // (0, -1, 0), against normals that point up, so b and c change places.
    if (glm::dot(face, n) < 0) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
}

// The corners must follow one another round the edge, as the split runs from a to c. The halves
// are tested separately: where a and b meet at a pole, the first is dropped and the second still
// closes the surface.
void MeshData::Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
}

// Builds the mesh afresh on every call, so the caller should keep the result.
MeshData MakePrimitive(Primitive p) {
    constexpr int kSegments = 24;
    switch (p) {
        case Primitive::Box:
            return RoundedBox(0);
        case Primitive::Plank:
            return RoundedBox(0.12f);
        case Primitive::Sphere:
            return Sphere(0.5f, 10, 20);
        case Primitive::Bead:
            // The same ball cut coarser: 5 * 9 = 45 vertices, against 11 * 21 = 231 for Sphere.
            return Sphere(0.5f, 4, 8);
        case Primitive::Capsule: {
            MeshData m;
            std::vector<ProfilePoint> profile;
            // Two half balls of radius 0.25 centred at y = -0.25 and 0.25, so the capsule is 1
            // high and 0.5 wide. The straight side has no rows of its own: it is the band Lathe
            // draws between the last row of the lower half and the first of the upper, both with
            // level normals.
            const float r = 0.25f, half = 0.25f;
            for (int i = 0; i <= 6; ++i) {
                const float a = -kPi / 2 + kPi / 2 * static_cast<float>(i) / 6;
                profile.push_back({std::cos(a) * r, -half + std::sin(a) * r, std::cos(a), std::sin(a)});
            }
            for (int i = 0; i <= 6; ++i) {
                const float a = kPi / 2 * static_cast<float>(i) / 6;
                profile.push_back({std::cos(a) * r, half + std::sin(a) * r, std::cos(a), std::sin(a)});
            }
            Lathe(m, profile, kSegments);
            return m;
        }
        case Primitive::Cylinder: {
            MeshData m;
            Lathe(m, {{0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 0}}, kSegments);
            Cap(m, 0.5f, 0.5f, true, kSegments);
            Cap(m, 0.5f, -0.5f, false, kSegments);
            return m;
        }
        case Primitive::Cone: {
            MeshData m;
            // The side's normal leans up by the slope: radius 0.5 over height 1.
            const glm::vec2 n = glm::normalize(glm::vec2(1.0f, 0.5f));
            // The tip is a row of 25 vertices on one point, each with the normal of its own
            // column, so the light still turns round the cone up to the top.
            Lathe(m, {{0.5f, -0.5f, n.x, n.y}, {0.0f, 0.5f, n.x, n.y}}, kSegments);
            Cap(m, 0.5f, -0.5f, false, kSegments);
            return m;
        }
        case Primitive::Plane: {
            MeshData m;
            const glm::vec3 up{0, 1, 0};
            m.Quad(m.Add({-0.5f, 0, -0.5f}, up), m.Add({0.5f, 0, -0.5f}, up), m.Add({0.5f, 0, 0.5f}, up),
                   m.Add({-0.5f, 0, 0.5f}, up));
            return m;
        }
        case Primitive::Fin: {
            // A thin wedge in the y-z plane: the tip at the origin, the wide edge at z = -1.
            MeshData m;
            // Half the thickness at the wide edge. The side normals point straight along x,
            // although the sides lean by 0.08 over a length of 1.
            const float w = 0.08f;
            const glm::vec3 tip{0, 0, 0}, top{0, 0.5f, -1}, bottom{0, -0.5f, -1};
            for (float side : {-1.0f, 1.0f}) {
                const glm::vec3 n{side, 0, 0};
                m.Triangle(m.Add(tip, n), m.Add(top + glm::vec3(side * w, 0, 0), n),
                           m.Add(bottom + glm::vec3(side * w, 0, 0), n));
            }
            const glm::vec3 back{0, 0, -1};
            m.Quad(m.Add(top + glm::vec3(-w, 0, 0), back), m.Add(top + glm::vec3(w, 0, 0), back),
                   m.Add(bottom + glm::vec3(w, 0, 0), back), m.Add(bottom + glm::vec3(-w, 0, 0), back));
            return m;
        }
        case Primitive::Grid:
            return Grid(48);
        case Primitive::Teardrop:
            // Round at the nose, full at a third of the way back, tapering to a narrow tail.
            return Revolved([](float t) { return 0.5f * std::pow(std::sin(kPi * std::pow(t, 1.6f)), 0.6f); }, -0.5f,
                            0.5f, 18, kSegments);
        case Primitive::Dome: {
            MeshData m;
            std::vector<ProfilePoint> profile;
            // A quarter turn from the rim to the top. The dome stands on y = 0 and is 0.5 high,
            // not centred like the sphere, so its cap lies at y = 0.
            for (int r = 0; r <= 6; ++r) {
                const float a = kPi / 2 * static_cast<float>(r) / 6;
                profile.push_back({std::cos(a) * 0.5f, std::sin(a) * 0.5f, std::cos(a), std::sin(a)});
            }
            Lathe(m, profile, kSegments);
            Cap(m, 0.5f, 0, false, kSegments);
            return m;
        }
        case Primitive::Torus:
            // 0.36 + 0.14 = 0.5 brings the outside to the edge of the unit cube; the hole has a
            // radius of 0.36 - 0.14 = 0.22.
            return Torus(0.36f, 0.14f, kSegments, 10);
        case Primitive::Barrel: {
            // Staves bulge between two hoops, drawn as small steps out of the side.
            auto r = [](float t) {
                // The rows lie 0.04 apart, so row 5 falls on t = 0.2 and row 20 on t = 0.8. There
                // the radius is 0.42 + 0.029 + 0.025 = 0.474. Fewer rows could step over the
                // hoops.
                const float hoop = (std::abs(t - 0.2f) < 0.04f || std::abs(t - 0.8f) < 0.04f) ? 0.025f : 0;
                return 0.42f + 0.05f * std::sin(kPi * t) + hoop;
            };
            MeshData m = Revolved(r, -0.5f, 0.5f, 25, kSegments);
            // The lids take their radius from the same curve, 0.42 at both ends, so they keep
            // meeting the side if the curve changes.
            Cap(m, r(1), 0.5f, true, kSegments);
            Cap(m, r(0), -0.5f, false, kSegments);
            return m;
        }
        case Primitive::Cloth:
            return Cloth(12, 3);
        case Primitive::Rock:
            return Rock();
        case Primitive::Count:
            break;
    }
    return {};
}

const std::vector<ModelPart>& ModelParts(MeshKind kind) {
    using glm::mat4;
    using glm::vec3;
    using glm::vec4;
    auto place = [](vec3 at, vec3 scale, float pitch = 0, float yaw = 0, float roll = 0) {
        // A point is scaled first, then rolled, pitched, yawed and moved, the reverse of the order
        // written here. The scale therefore works along the primitive's own axes, before any turn;
        // the angles are in degrees.
        mat4 m = glm::translate(mat4(1), at);
        if (yaw != 0) m = glm::rotate(m, glm::radians(yaw), vec3(0, 1, 0));
        if (pitch != 0) m = glm::rotate(m, glm::radians(pitch), vec3(1, 0, 0));
        if (roll != 0) m = glm::rotate(m, glm::radians(roll), vec3(0, 0, 1));
        return glm::scale(m, scale);
    };
    // Stores a grey level in place of a colour, with the flag false; fixed stores a full colour of
    // its own, with the flag true, and may add a glow but no wag.
    auto tinted = [](Primitive p, const mat4& at, float shade = 1, float wag = 0) {
        return ModelPart{p, at, vec4(shade, shade, shade, 1), false, vec3(0), wag};
    };
    auto fixed = [](Primitive p, const mat4& at, vec4 color, vec3 glow = vec3(0)) {
        return ModelPart{p, at, color, true, glow, 0};
    };
    // Counts the kinds up to Rock, so Rock has to be the last one: a kind added after it needs
    // this line changed before it gets an entry below.
    constexpr auto kKinds = static_cast<std::size_t>(MeshKind::Rock) + 1;
    // Filled once, on the first call, and kept until the program ends, so the references handed
    // out stay valid. The lambda runs at once, which is why it may capture the local helpers by
    // reference.
    static const std::array<std::vector<ModelPart>, kKinds> parts = [&] {
        std::array<std::vector<ModelPart>, kKinds> p;
        // One part, with everything but the primitive left at ModelPart's defaults.
        auto plain = [&](MeshKind k, Primitive prim) { p[static_cast<std::size_t>(k)] = {{prim}}; };
        plain(MeshKind::Box, Primitive::Box);
        plain(MeshKind::Sphere, Primitive::Sphere);
        plain(MeshKind::Capsule, Primitive::Capsule);
        plain(MeshKind::Cylinder, Primitive::Cylinder);
        plain(MeshKind::Cone, Primitive::Cone);
        plain(MeshKind::Plane, Primitive::Plane);
        plain(MeshKind::Plank, Primitive::Plank);
        plain(MeshKind::Grid, Primitive::Grid);
        plain(MeshKind::Teardrop, Primitive::Teardrop);
        plain(MeshKind::Dome, Primitive::Dome);
        plain(MeshKind::Torus, Primitive::Torus);
        plain(MeshKind::Barrel, Primitive::Barrel);
        plain(MeshKind::Cloth, Primitive::Cloth);
        plain(MeshKind::Rock, Primitive::Rock);
        const vec4 white{0.98f, 0.98f, 1.0f, 1}, pupil{0.05f, 0.05f, 0.08f, 1};
        // The fish looks along +z. The body's pitch of 90 lays the teardrop's y axis along z, so
        // 0.92 is its length and 0.7 its height. The pupils reach x = 0.22 + 0.0425 = 0.2625, just
        // past the whites at 0.17 + 0.08 = 0.25; moved further in, they would sink from sight.
        // Parts off the middle come in pairs with x and yaw mirrored.
        p[static_cast<std::size_t>(MeshKind::Fish)] = {
            tinted(Primitive::Teardrop, place({0, 0, 0.08f}, {0.5f, 0.92f, 0.7f}, 90)),
            tinted(Primitive::Fin, place({0, 0, -0.3f}, {1, 0.62f, 0.34f}), 0.8f, 0.22f),
            tinted(Primitive::Fin, place({0, 0.2f, 0.16f}, {1, 0.5f, 0.34f}, -30), 0.8f),
            tinted(Primitive::Fin, place({0.2f, -0.1f, 0.12f}, {1, 0.24f, 0.22f}, 0, 40), 0.85f, 0.5f),
            tinted(Primitive::Fin, place({-0.2f, -0.1f, 0.12f}, {1, 0.24f, 0.22f}, 0, -40), 0.85f, 0.5f),
            fixed(Primitive::Bead, place({0.17f, 0.07f, 0.3f}, vec3(0.16f)), white),
            fixed(Primitive::Bead, place({-0.17f, 0.07f, 0.3f}, vec3(0.16f)), white),
            fixed(Primitive::Bead, place({0.22f, 0.08f, 0.33f}, vec3(0.085f)), pupil),
            fixed(Primitive::Bead, place({-0.22f, 0.08f, 0.33f}, vec3(0.085f)), pupil),
        };
        const vec4 steel{0.35f, 0.37f, 0.42f, 1}, lamp{1, 0.95f, 0.7f, 1}, porthole{0.2f, 0.4f, 0.55f, 1};
        // The hull is a stretched sphere, and the other parts are set to break through it. The
        // white band, a flat cylinder pitched by 90, is 0.6 wide where the hull at z = 0.22
        // measures about 0.58, so a thin rim shows. The second tail fin is the first turned by a
        // roll of 90, which makes a cross. Lamps and portholes carry a glow besides their colour.
        p[static_cast<std::size_t>(MeshKind::Submarine)] = {
            tinted(Primitive::Sphere, place({0, -0.1f, 0.06f}, {0.62f, 0.56f, 0.86f})),
            tinted(Primitive::Cone, place({0, -0.1f, -0.38f}, {0.34f, 0.3f, 0.3f}, -90), 0.85f),
            fixed(Primitive::Cylinder, place({0, -0.1f, 0.22f}, {0.6f, 0.07f, 0.55f}, 90), white),
            tinted(Primitive::Fin, place({0, 0.0f, -0.3f}, {1, 0.5f, 0.2f}), 0.75f),
            tinted(Primitive::Fin, place({0, -0.1f, -0.3f}, {1, 0.66f, 0.2f}, 0, 0, 90), 0.75f),
            fixed(Primitive::Torus, place({0, -0.1f, -0.5f}, {0.42f, 0.5f, 0.42f}, 90), steel),
            fixed(Primitive::Bead, place({0.16f, -0.06f, 0.47f}, vec3(0.1f)), lamp, {0.9f, 0.8f, 0.45f}),
            fixed(Primitive::Bead, place({-0.16f, -0.06f, 0.47f}, vec3(0.1f)), lamp, {0.9f, 0.8f, 0.45f}),
            fixed(Primitive::Bead, place({0.3f, -0.06f, 0.04f}, {0.06f, 0.13f, 0.13f}), porthole, {0.1f, 0.25f, 0.35f}),
            fixed(Primitive::Bead, place({-0.3f, -0.06f, 0.04f}, {0.06f, 0.13f, 0.13f}), porthole, {0.1f, 0.25f, 0.35f}),
            tinted(Primitive::Plank, place({0.32f, -0.26f, -0.05f}, {0.24f, 0.04f, 0.22f}), 0.75f),
            tinted(Primitive::Plank, place({-0.32f, -0.26f, -0.05f}, {0.24f, 0.04f, 0.22f}), 0.75f),
        };
        return p;
    }();
    const auto i = static_cast<std::size_t>(kind);
    // A value beyond the table gets the first entry, so the caller always has a valid reference.
    return i < parts.size() ? parts[i] : parts[0];
}

}  // namespace tide
