/*
 * Keeps one Box2D fixture in step with a collider's fields and its object's pose. Enabling
 * registers the collider with the 2D world; from then on SyncBefore compares the current fields,
 * scale, body and placement with the built* copies from the last build. A difference drops the
 * fixture and builds it again, on the nearest live body or else on a static body the collider
 * keeps for itself. A static collider that only moved has that body moved instead.
 */
#include "platform/physics/Collider2D.h"

#include <box2d/box2d.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <cmath>
#include <numbers>

#include "platform/log/Log.h"
#include "platform/physics/PhysicsWorld2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/SceneObject.h"

namespace tide {
namespace {

// Box2D needs a shape with some area; a collider scaled to nothing keeps this much.
constexpr float kMinExtent = 1e-3f;
// A collider on a child of its body is re-placed when it drifts this far from where its fixture is.
constexpr float kPlaceTolerance = 1e-5f;

// An angle difference brought into [-pi, pi]: Box2D lets a body's angle run on past a full turn.
float Wrap(float angle) { return std::remainder(angle, 2 * std::numbers::pi_v<float>); }

// Turns counterclockwise for a positive angle: (1, 0) by pi/2 gives (0, 1). Callers pass a body's
// angle negated to bring a world offset into the body's frame.
glm::vec2 Rotate(const glm::vec2& v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

}  // namespace

// Throws when the collider is null, and so do transform() and tag(), which go through here.
SceneObject& Collision2D::sceneObject() const {
    if (!collider) throw NullRefError("this Collision2D holds no collider");
    return collider->sceneObject();
}

Transform& Collision2D::transform() const { return sceneObject().transform; }

const std::string& Collision2D::tag() const { return sceneObject().tag; }

Collider2D::~Collider2D() {
    if (world_) world_->ForgetCollider(*this);
}

void Collider2D::OnEnable() { scene().engine().System<PhysicsWorld2D>().AddCollider(*this); }

void Collider2D::OnDisable() {
    if (world_) world_->RemoveCollider(*this);
}

// NaN and infinity fail the first test whatever `min` is. With a `min` of 0, -2 logs an error and
// gives 0.
float Collider2D::Checked(float value, const char* field, float min) const {
    if (std::isfinite(value) && value >= min) return value;
    Log::Error("{}: {} is {}; it must be a number of at least {}, so {} is used", DebugName(), field, value, min, min);
    return min;
}

void Collider2D::SyncBefore(uint32_t bodiesVersion) {
    const Transform& t = transform();
    const uint32_t version = t.poseVersion();
    const glm::vec4 fields = ShapeFields();
    // NaN differs even from itself, so without the second test a NaN friction would rebuild the
    // fixture, and log, on every call.
    const bool frictionChanged = friction != builtFriction_ && !(std::isnan(friction) && std::isnan(builtFriction_));
    bool rebuild = !fixture_ || fields != builtFields_ || offset != builtOffset_ || frictionChanged;
    if (!rebuild && version == poseVersion_ && bodiesVersion == bodiesVersion_) return;

    // The nearest live body on this object or above it.
    Rigidbody2D* body = nullptr;
    // Starts at the collider's own object, so a body there wins over one on a parent.
    for (const Transform* at = &t; at && !body; at = at->parent())
        for (const auto& c : at->sceneObject().components())
            if (auto* r = dynamic_cast<Rigidbody2D*>(c.get()); r && r->IsAlive() && r->world_ == world_ && r->inWorld()) {
                body = r;
                break;
            }
    const glm::vec3 p = t.position();
    const float turn = PhysicsWorld2D::TurnAboutZ(t.rotation());
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(turn)) {
        if (!poseWarned_) {
            poseWarned_ = true;
            Log::Error("{}: its world pose is not a number; the collider stays where it was", DebugName());
        }
        // The versions are not recorded here, so the next call looks at the pose again;
        // poseWarned_ keeps the error to one until a good pose clears it.
        return;
    }
    poseWarned_ = false;
    const glm::vec3 s3 = t.lossyScale();
    const glm::vec2 scale(s3.x, s3.y);
    if (body != body_ || scale != builtScale_) rebuild = true;
    // A collider on the body's own object sits at place (0, 0) with turn 0, so moving that object
    // needs no new fixture.
    if (body && !rebuild && &body->sceneObject() != &sceneObject()) {
        // On a child of the body: the fixture holds where the child sits within the body.
        const b2Transform& bt = body->body_->GetTransform();
        // With the body at (2, 0) turned by pi/2 and the child at (2, 3), the world offset (0, 3)
        // becomes (3, 0) in the body's frame.
        const glm::vec2 place = Rotate(glm::vec2(p.x - bt.p.x, p.y - bt.p.y), -bt.q.GetAngle());
        if (glm::length(place - builtPlace_) > kPlaceTolerance ||
            std::fabs(Wrap(turn - bt.q.GetAngle() - builtTurn_)) > kPlaceTolerance)
            rebuild = true;
    }
    if (rebuild) {
        // Must come before the build, which overwrites the fixture_ and body_ that this reads.
        DropFixture();
        BuildFixture(body);
    } else if (staticBody_ && version != poseVersion_) {
        staticBody_->SetTransform({p.x, p.y}, turn);
    }
    poseVersion_ = version;
    bodiesVersion_ = bodiesVersion;
}

void Collider2D::DropFixture() {
    if (fixture_) {
        // Read first, as the fixture is gone after DestroyFixture.
        b2Body* owner = fixture_->GetBody();
        // Box2D ends the fixture's contacts here; the world hands the exits out afterwards.
        owner->DestroyFixture(fixture_);
        fixture_ = nullptr;
        if (body_ && body_->body_ == owner) body_->ApplyMass();
    }
    body_ = nullptr;
}

void Collider2D::BuildFixture(Rigidbody2D* body) {
    b2World& w = world_->box2d();
    const Transform& t = transform();
    const glm::vec3 p = t.position();
    const float turn = PhysicsWorld2D::TurnAboutZ(t.rotation());
    const glm::vec3 s3 = t.lossyScale();
    const glm::vec2 scale(s3.x, s3.y);

    b2Body* target = nullptr;
    glm::vec2 place(0);
    float placeTurn = 0;
    if (body) {
        if (staticBody_) {
            w.DestroyBody(staticBody_);
            staticBody_ = nullptr;
        }
        target = body->body_;
        const b2Transform& bt = target->GetTransform();
        if (&body->sceneObject() != &sceneObject()) {
            place = Rotate(glm::vec2(p.x - bt.p.x, p.y - bt.p.y), -bt.q.GetAngle());
            placeTurn = Wrap(turn - bt.q.GetAngle());
        }
    } else {
        if (!staticBody_) {
            b2BodyDef def;
            def.type = b2_staticBody;
            def.position.Set(p.x, p.y);
            def.angle = turn;
            staticBody_ = w.CreateBody(&def);
        } else {
            staticBody_->SetTransform({p.x, p.y}, turn);
        }
        target = staticBody_;
    }

    const glm::vec4 fields = ShapeFields();
    Shape shape = BuildShape(fields, scale);
    shape.extent = glm::max(shape.extent, glm::vec2(kMinExtent));
    // The offset is scaled before it is turned: offset (1, 0) at scale (2, 1) and a placeTurn of
    // pi/2 puts the centre at place + (0, 2).
    const glm::vec2 centre = place + Rotate(offset * scale, placeTurn);
    b2FixtureDef def;
    def.density = 1;
    def.friction = Checked(friction, "friction", 0);
    def.restitution = 0;
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    b2PolygonShape box;
    b2CircleShape circle;
    if (shape.kind == Shape::Kind::Box) {
        box.SetAsBox(shape.extent.x, shape.extent.y, {centre.x, centre.y}, placeTurn);
        def.shape = &box;
    } else {
        circle.m_radius = shape.extent.x;
        circle.m_p.Set(centre.x, centre.y);
        def.shape = &circle;
    }
    // Box2D clones the shape, so the local box or circle may go out of scope.
    fixture_ = target->CreateFixture(&def);
    body_ = body;
    builtFields_ = fields;
    builtOffset_ = offset;
    // The raw field is kept, not the checked value, because SyncBefore compares it with the raw
    // field.
    builtFriction_ = friction;
    builtScale_ = scale;
    builtPlace_ = place;
    builtTurn_ = placeTurn;
    if (body) body->ApplyMass();
}

}  // namespace tide
