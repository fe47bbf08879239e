#pragma once
// Collider: a 3D shape on a scene object. It follows the object's world pose (position, rotation and
// scale, through its parents) and takes part in physics while it is live (enabled, on an active
// object). A trigger collider (isTrigger) reports whatever overlaps it; a solid one stops the
// character controller and ray casts, and sets off triggers. When the handlers run and what a
// disabled or destroyed collider does to its contacts: see PhysicsWorld3D.
//
// Shape fields (size, radius, center, isTrigger, ...) may change at any time and take effect at the
// next physics step (they are ShapeFields: a write tells the world); queries see a move of the
// transform at once, and the fields of a collider that was enabled since the last step. A bad value (negative, not a number) is logged once and clamped,
// and the collider goes on with the clamped shape.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>

#include "platform/physics/PlacedShape.h"
#include "platform/physics/ShapeField.h"
#include "platform/scene/Component.h"

class btCollisionObject;
class btCollisionShape;
struct btDbvtNode;

namespace tide {

class PhysicsWorld3D;

namespace detail {

// The shape in world units. Box: `extent` holds half extents. Sphere: extent.x is the radius.
// Capsule: extent.x is the radius, extent.y the whole height (caps included), `axis` its axis.
struct ColliderShape {
    enum class Kind : uint8_t { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    int axis = 1;  // 0 x, 1 y, 2 z
    glm::vec3 extent{0};
    bool operator==(const ColliderShape&) const = default;
};

// A collider's physics state, kept apart from its public fields.
struct ColliderState {
    PlacedShape placed_;  // the built shape where Bullet's pose puts it, as the pair test reads it
    std::unique_ptr<btCollisionObject> bullet_;
    std::unique_ptr<btCollisionShape> shape_;
    PhysicsWorld3D* world_ = nullptr;
    ColliderShape built_;
    glm::vec4 builtFields_{-1};
    glm::vec3 builtCenter_{0};
    glm::vec3 builtScale_{0};
    glm::quat builtRotation_{1, 0, 0, 0};  // the rotation the Bullet pose holds
    uint32_t poseVersion_ = 0;
    uint32_t id_ = 0;         // unique among the colliders the world has seen
    int32_t worldIndex_ = -1;  // position in the world's list, or -1
    uint32_t contacts_ = 0;   // contacts in the world's table that name this collider
    uint32_t firstContact_ = 0xffffffffu;  // the head of their list through the world's slots
    btDbvtNode* leaf_ = nullptr;  // in its object's tree in the world, while handed to Bullet
    bool builtTrigger_ = false;
    bool synced_ = false;
    bool poseWarned_ = false;
    bool centred_ = false;  // synced, placed by its transform's pose alone: no own pose, no centre offset
};

}  // namespace detail

class Collider : public Behaviour, private detail::ColliderState {
public:
    ShapeField<glm::vec3> center{this, glm::vec3(0)};  // the shape's centre in the object's local space
    ShapeField<bool> isTrigger{this, false};

    template <class B>
    static void Describe(B& b) {
        b.Field("center", &Collider::center);
        b.Field("isTrigger", &Collider::isTrigger);
    }

    Collider();
    ~Collider() override;

    void OnEnable() override;
    void OnDisable() override;

    // Out of the physics world with nothing left there (contacts, events, built shape), as a new
    // collider is, for a pooled copy that keeps this one: a derived type whose other state is its
    // fields may then say so (`using StateIsFields`).
    void ResetForReuse();

    // In a physics world now (live, and not destroyed since).
    bool inWorld() const { return worldIndex_ >= 0; }
    // Whether a world point lies inside the shape as the world last placed it (false outside a world).
    bool Contains(const glm::vec3& worldPoint) const;

protected:
    // For a type that overrides ShapePose: its shape is placed through it on every move.
    struct OwnPose {};
    explicit Collider(OwnPose);

    using Shape = detail::ColliderShape;
    // The derived type's shape fields, packed, so that a change is seen by comparing them.
    virtual glm::vec4 ShapeFields() const = 0;
    // The shape from those fields and the object's world scale; bad values logged through Checked.
    virtual Shape BuildShape(const glm::vec4& fields, const glm::vec3& scale) const = 0;
    // Where the shape sits in the world. By default the object's pose, with `center` in local space.
    virtual void ShapePose(glm::vec3& origin, glm::quat& rotation) const;
    // A trigger only when isTrigger says so; the character controller is always solid.
    virtual bool triggerShape() const { return isTrigger; }

    // `value` when it is a number of at least `min`; otherwise logs an error naming `field` and gives `min`.
    float Checked(float value, const char* field, float min) const;

    btCollisionObject* bulletObject() const { return bullet_.get(); }
    PhysicsWorld3D* world() const { return world_; }

private:
    friend class PhysicsWorld3D;
    friend void detail::ShapeFieldWritten(Collider&);

    // Brings the Bullet shape and pose in line with the fields and the transform. Returns true when
    // the world must refresh the bounds; sets `filterChanged` when the trigger flag flipped. The fields
    // are read only when one was written since the last sync (or it never synced).
    // Inline (ColliderPlacing.h) for what only moved; the rest goes through SyncShape.
    inline bool Sync(const Transform& t, bool& filterChanged, bool fieldsWritten);
    bool SyncShape(const Transform& t, bool& filterChanged, bool fieldsWritten);
    // Puts the built shape at `origin` turned by `rotation` (Bullet's pose and the placed record); a pose
    // that is not a number is logged once and the collider stays where it was.
    inline void PlaceAt(const glm::vec3& origin, const glm::quat& rotation);
    [[gnu::cold]] void PoseNotANumber();
    void RebuildShape(const glm::vec4& fields, const glm::vec3& scale);

    bool ownPose_ = false;  // the type places its shape itself (ShapePose overridden); kept on reuse
};

}  // namespace tide
