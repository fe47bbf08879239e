#include "platform/render/gl/Mesh.h"

#include <array>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <numbers>

namespace tide {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A ring of `segments` columns and rows from the profile: points (radius, y) with their normals in
// the x-y plane, turned about the y axis.
struct ProfilePoint {
    float radius;
    float y;
    float nr;  // normal: radial and vertical parts
    float ny;
};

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
            const std::uint32_t a = first + r * cols + s, b = a + 1, c = a + cols, d = c + 1;
            m.Quad(a, b, d, c);
        }
}

// A flat disc at height y facing up or down.
void Cap(MeshData& m, float radius, float y, bool up, int segments) {
    const glm::vec3 n{0, up ? 1.0f : -1.0f, 0};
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
    const float inner = 0.5f - radius;
    std::vector<float> cuts;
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
    for (int r = 0; r <= rings; ++r) {
        const float a = -kPi / 2 + kPi * static_cast<float>(r) / static_cast<float>(rings);
        profile.push_back({std::cos(a) * radius, std::sin(a) * radius, std::cos(a), std::sin(a)});
    }
    Lathe(m, profile, segments);
    return m;
}

}  // namespace

std::uint32_t MeshData::Add(const glm::vec3& p, const glm::vec3& n) {
    vertices.push_back({p, n});
    return static_cast<std::uint32_t>(vertices.size() - 1);
}

void MeshData::Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    const glm::vec3 pa = vertices[a].position, pb = vertices[b].position, pc = vertices[c].position;
    const glm::vec3 face = glm::cross(pb - pa, pc - pa);
    if (glm::dot(face, face) < 1e-14f) return;  // a sliver at a pole draws nothing
    const glm::vec3 n = vertices[a].normal + vertices[b].normal + vertices[c].normal;
    if (glm::dot(face, n) < 0) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
}

void MeshData::Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
}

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
            return Sphere(0.5f, 4, 8);
        case Primitive::Capsule: {
            MeshData m;
            std::vector<ProfilePoint> profile;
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
        case Primitive::Count:
            break;
    }
    return {};
}

const std::vector<ModelPart>& ModelParts(MeshKind kind) {
    using glm::mat4;
    using glm::vec3;
    auto place = [](vec3 at, vec3 scale, float pitchDegrees = 0) {
        mat4 m = glm::translate(mat4(1), at);
        if (pitchDegrees != 0) m = glm::rotate(m, glm::radians(pitchDegrees), vec3(1, 0, 0));
        return glm::scale(m, scale);
    };
    static const std::array<std::vector<ModelPart>, 9> parts = [&] {
        std::array<std::vector<ModelPart>, 9> p;
        p[static_cast<int>(MeshKind::Box)] = {{Primitive::Box}};
        p[static_cast<int>(MeshKind::Sphere)] = {{Primitive::Sphere}};
        p[static_cast<int>(MeshKind::Capsule)] = {{Primitive::Capsule}};
        p[static_cast<int>(MeshKind::Cylinder)] = {{Primitive::Cylinder}};
        p[static_cast<int>(MeshKind::Cone)] = {{Primitive::Cone}};
        p[static_cast<int>(MeshKind::Plane)] = {{Primitive::Plane}};
        p[static_cast<int>(MeshKind::Plank)] = {{Primitive::Plank}};
        const vec3 dark{0.06f, 0.06f, 0.08f};
        p[static_cast<int>(MeshKind::Fish)] = {
            {Primitive::Sphere, place({0, 0, 0.12f}, {0.42f, 0.62f, 0.76f})},
            {Primitive::Fin, place({0, 0, -0.2f}, {1, 0.55f, 0.3f}), glm::vec4(0.85f, 0.85f, 0.85f, 1)},
            {Primitive::Bead, place({0.16f, 0.09f, 0.34f}, vec3(0.09f)), glm::vec4(dark, 1), true},
            {Primitive::Bead, place({-0.16f, 0.09f, 0.34f}, vec3(0.09f)), glm::vec4(dark, 1), true},
        };
        p[static_cast<int>(MeshKind::Submarine)] = {
            {Primitive::Capsule, place({0, -0.12f, 0}, {1.6f, 1.0f, 1.4f}, 90)},
            {Primitive::Cylinder, place({0, -0.12f, -0.47f}, {0.12f, 0.06f, 0.12f}, 90),
             glm::vec4(0.3f, 0.3f, 0.35f, 1), true},
            {Primitive::Fin, place({0, -0.12f, -0.28f}, {1, 0.35f, 0.16f}), glm::vec4(0.8f, 0.8f, 0.8f, 1)},
            {Primitive::Sphere, place({0, 0.2f, 0.06f}, {0.36f, 0.32f, 0.4f}), glm::vec4(0.75f, 0.92f, 1.0f, 0.4f),
             true},
        };
        return p;
    }();
    const auto i = static_cast<std::size_t>(kind);
    return i < parts.size() ? parts[i] : parts[0];
}

}  // namespace tide
