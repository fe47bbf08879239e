#pragma once
// An axis-aligned box: centre and size (a negative size counts as its absolute value).

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace tide {

class Transform;

struct Bounds {
    glm::vec3 center{0};
    glm::vec3 size{0};

    glm::vec3 extents() const { return {std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f, std::fabs(size.z) * 0.5f}; }
    glm::vec3 min() const { return center - extents(); }
    glm::vec3 max() const { return center + extents(); }
    static Bounds FromMinMax(const glm::vec3& lo, const glm::vec3& hi);

    // Grows to take in a point or a box.
    void Encapsulate(const glm::vec3& point);
    void Encapsulate(const Bounds& box);
    void Expand(float amount) { size += glm::vec3(amount); }
    bool Contains(const glm::vec3& point) const;
    bool Intersects(const Bounds& box) const;
    // The axis-aligned box around this box carried through `m` (a local-to-world matrix).
    Bounds Transformed(const glm::mat4& m) const;
    // The same for a world pose (position, unit rotation, scale), without building its matrix.
    Bounds Transformed(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) const;
    // Carried by the transform's world pose.
    Bounds Transformed(const Transform& t) const;

    friend bool operator==(const Bounds&, const Bounds&) = default;

    template <class B>
    static void Describe(B& b) {
        b.Field("center", &Bounds::center);
        b.Field("size", &Bounds::size);
    }
};

}  // namespace tide
