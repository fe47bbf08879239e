#pragma once
// Collider2D: a 2D shape in the world's x/y plane, following its object's transform (x, y, the turn
// about z, and the x/y scale). It belongs to the nearest Rigidbody2D on its object or above it; with
// none it is a static collider of its own. Collisions begin and end between a dynamic body's
// colliders and anything else (Box2D's rules: static against static and kinematic against static
// never touch). When the handlers run: see PhysicsWorld2D.

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <string>

#include "platform/scene/Component.h"

class b2Body;
class b2Fixture;

namespace tide {

class PhysicsWorld2D;
class Rigidbody2D;

// What a 2D collision handler receives, seen from the side it is sent to.
struct Collision2D {
    Collider2D* collider = nullptr;       // the other side's collider
    Collider2D* otherCollider = nullptr;  // this side's collider
    Rigidbody2D* rigidbody = nullptr;     // the body of the other collider, if it has one
    glm::vec2 point{0};                   // where they touched when it began (zero at the end)
    glm::vec2 normal{0};                  // unit, from the other collider towards this one (zero at the end)

    // The other collider's object, transform and tag.
    SceneObject& sceneObject() const;
    Transform& transform() const;
    const std::string& tag() const;
};

class Collider2D : public Behaviour {
public:
    glm::vec2 offset{0};  // the shape's centre in the object's local x/y
    // How hard a surface it slides along holds it back, at least 0. Two colliders touch with the square
    // root of the product of theirs, so 0 on one side slides along anything.
    float friction = 0.4f;

    template <class B>
    static void Describe(B& b) {
        b.Field("offset", &Collider2D::offset);
        b.Field("friction", &Collider2D::friction);
    }

    ~Collider2D() override;
    void OnEnable() override;
    void OnDisable() override;

    // The body this collider belongs to now; null for a static collider.
    Rigidbody2D* attachedRigidbody() const { return body_; }
    bool inWorld() const { return index_ >= 0; }

protected:
    // Box: `extent` holds half sizes. Circle: extent.x is the radius. World units, scale applied.
    struct Shape {
        enum class Kind : uint8_t { Box, Circle };
        Kind kind = Kind::Box;
        glm::vec2 extent{0};
        bool operator==(const Shape&) const = default;
    };
    virtual glm::vec4 ShapeFields() const = 0;
    virtual Shape BuildShape(const glm::vec4& fields, const glm::vec2& scale) const = 0;
    float Checked(float value, const char* field, float min) const;

private:
    friend class PhysicsWorld2D;

    // Before a step: finds its body, builds or rebuilds the fixture when anything that shapes it
    // changed. Box2D may report ended contacts from here.
    void SyncBefore(uint32_t bodiesVersion);
    void DropFixture();
    void BuildFixture(Rigidbody2D* body);

    PhysicsWorld2D* world_ = nullptr;
    Rigidbody2D* body_ = nullptr;
    b2Body* staticBody_ = nullptr;  // own body when there is no Rigidbody2D
    b2Fixture* fixture_ = nullptr;
    int32_t index_ = -1;
    uint32_t id_ = 0;
    uint32_t contacts_ = 0;
    uint32_t poseVersion_ = 0;
    uint32_t bodiesVersion_ = 0;
    glm::vec4 builtFields_{-1};
    glm::vec2 builtOffset_{0};
    float builtFriction_ = 0.4f;
    glm::vec2 builtScale_{0};
    glm::vec2 builtPlace_{0};  // the fixture's placement within its body: position
    float builtTurn_ = 0;      // ... and angle
    bool poseWarned_ = false;
};

}  // namespace tide
