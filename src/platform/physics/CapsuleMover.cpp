#include "platform/physics/CapsuleMover.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace tide {
namespace {

constexpr int kSlideIterations = 5;
constexpr int kPushOuts = 4;
constexpr float kTiny = 1e-6f;
// Normals tilted less than about 3 degrees from level count as walls for the flags.
constexpr float kLevelFlag = 0.05f;
// Below this, an approach counts as a graze for keeping the skin.
constexpr float kGrazing = 0.1f;
// However steep the slope limit, the ground probe reaches at most four skins down.
constexpr float kSteepestProbe = 0.25f;
// How far above and below a ground contact the check for the face under it looks, and how far in
// from the contact towards the capsule's axis.
constexpr float kFaceProbe = 0.05f;
constexpr float kFaceInset = 1e-3f;
// Pushed out of an overlap this much further, so the next sweep starts clear.
constexpr float kPushMargin = 1e-4f;
const glm::vec3 kUp(0, 1, 0);

enum class Pass { Up, Side, Down };

class Passes {
public:
    Passes(CapsuleMover::Space& space, const CapsuleMover::Settings& s, std::vector<CapsuleMover::Contact>& contacts)
        : space_(space), skin_(std::max(s.skinWidth, 0.0f)), contacts_(contacts) {
        const float limit = std::isfinite(s.slopeLimit) ? std::clamp(s.slopeLimit, 0.0f, 90.0f) : 45.0f;
        // Walkable: the normal's upward part reaches this (a touch above zero at 90 degrees).
        cosLimit_ = std::max(std::cos(glm::radians(limit)), 1e-4f);
        // Resting on a slope the skin is measured across it, so straight down it is longer.
        groundProbe_ = skin_ / std::max(cosLimit_, kSteepestProbe);
    }

    CollisionFlags flags = CollisionFlags::None;
    glm::vec3 ground{0};  // normal of the last surface met below, zero if none
    glm::vec3 groundPoint{0};

    bool Walkable(const glm::vec3& n) const { return n.y >= cosLimit_; }

    // Moves p along `motion`, sliding along what it meets.
    void Slide(glm::vec3& p, const glm::vec3& motion, Pass pass) {
        glm::vec3 planes[3];
        int count = 0;
        glm::vec3 remaining = motion;
        for (int i = 0; i < kSlideIterations; ++i) {
            const float len = glm::length(remaining);
            if (len < kTiny) return;
            const glm::vec3 dir = remaining / len;
            CapsuleMover::Contact hit;
            float distance = 0;
            const float probe = pass == Pass::Down ? groundProbe_ : skin_;
            if (!space_.Sweep(p, p + dir * (len + probe), hit, distance)) {
                p += remaining;
                return;
            }
            // Stop a skin short of the surface measured along its normal, not along the motion, so that
            // a slanting approach leaves as much room as a square one (within reason at a graze).
            const float facing = std::max(-glm::dot(dir, hit.normal), kGrazing);
            const float travel = std::clamp(distance - skin_ / facing, 0.0f, len);
            p += dir * travel;
            Note(hit);
            if (pass == Pass::Up) return;  // a ceiling ends the rise
            glm::vec3 n = hit.normal;
            if (pass == Pass::Down && Walkable(n)) return;  // landed
            if (pass == Pass::Side && (n.y < 0 || !Walkable(n))) {
                // Too steep to climb, or a ceiling: a wall as far as walking goes.
                const glm::vec3 flat(n.x, 0, n.z);
                const float fl = glm::length(flat);
                if (fl < kTiny) return;
                n = flat / fl;
            }
            if (count == 3) return;
            planes[count++] = n;
            glm::vec3 rest = dir * (len - travel);
            rest -= n * glm::dot(rest, n);
            for (int k = 0; k + 1 < count; ++k) {
                if (glm::dot(rest, planes[k]) >= -kTiny) continue;
                // Into an earlier plane as well: go along the crease of the two.
                glm::vec3 crease = glm::cross(planes[k], n);
                const float cl = glm::length(crease);
                if (cl < kTiny) return;
                crease /= cl;
                rest = crease * glm::dot(crease, rest);
                for (int m = 0; m + 1 < count; ++m)
                    if (m != k && glm::dot(rest, planes[m]) < -kTiny) return;  // boxed in
                break;
            }
            // Never turn back against the motion asked for: that is how corners make a capsule jitter.
            if (glm::dot(rest, motion) <= 0) return;
            remaining = rest;
        }
    }

    // The falling part of a move; with nothing to fall, probes the skin below for ground.
    void Fall(glm::vec3& p, float fall) {
        if (fall > kTiny) {
            Slide(p, -kUp * fall, Pass::Down);
            return;
        }
        CapsuleMover::Contact hit;
        float distance = 0;
        if (groundProbe_ > 0 && space_.Sweep(p, p - kUp * groundProbe_, hit, distance)) Note(hit);
    }

private:
    void Note(const CapsuleMover::Contact& c) {
        contacts_.push_back(c);
        if (c.normal.y > kLevelFlag) {
            flags = flags | CollisionFlags::Below;
            ground = c.normal;
            groundPoint = c.point;
        } else if (c.normal.y < -kLevelFlag) {
            flags = flags | CollisionFlags::Above;
        } else {
            flags = flags | CollisionFlags::Sides;
        }
    }

    CapsuleMover::Space& space_;
    float skin_;
    float groundProbe_;
    float cosLimit_;
    std::vector<CapsuleMover::Contact>& contacts_;
};

glm::vec3 Attempt(Passes& passes, const CapsuleMover::Settings& s, glm::vec3 p, const glm::vec3& motion, bool step) {
    const float offset = step ? s.stepOffset : 0.0f;
    const float jump = std::max(motion.y, 0.0f);
    float lifted = 0;
    if (jump + offset > 0) {
        const float before = p.y;
        passes.Slide(p, kUp * (jump + offset), Pass::Up);
        lifted = std::clamp(p.y - before - jump, 0.0f, offset);
    }
    passes.Slide(p, glm::vec3(motion.x, 0, motion.z), Pass::Side);
    if (motion.y <= 0)
        passes.Fall(p, lifted - motion.y);
    else if (lifted > 0)
        passes.Slide(p, -kUp * lifted, Pass::Down);
    return p;
}

}  // namespace

CapsuleMover::Result CapsuleMover::Move(Space& space, const Settings& settings, const glm::vec3& position,
                                        const glm::vec3& motion, bool grounded, std::vector<Contact>& contacts) {
    contacts.clear();
    glm::vec3 start = position;
    for (int i = 0; i < kPushOuts; ++i) {
        glm::vec3 push(0);
        if (!space.Overlap(start, push)) break;
        const float depth = glm::length(push);
        if (!(depth > 0)) break;
        start += push + push / depth * kPushMargin;
    }

    const bool step = grounded && settings.stepOffset > 0 && std::isfinite(settings.stepOffset) &&
                      glm::length(glm::vec3(motion.x, 0, motion.z)) > kTiny;
    Passes passes(space, settings, contacts);
    glm::vec3 end = Attempt(passes, settings, start, motion, step);
    bool climbedSteep = step && end.y > start.y + kTiny && Has(passes.flags, CollisionFlags::Below) &&
                        !passes.Walkable(passes.ground);
    if (climbedSteep) {
        // On an edge the contact normal is the capsule's roundness; the face under the contact tells
        // a step (flat top) from a slope.
        glm::vec3 in(end.x - passes.groundPoint.x, 0, end.z - passes.groundPoint.z);
        const float inLength = glm::length(in);
        if (inLength > kTiny) in *= kFaceInset / inLength;
        const glm::vec3 at = passes.groundPoint + in;
        Contact face;
        if (space.Ray(at + kUp * kFaceProbe, at - kUp * kFaceProbe, face)) climbedSteep = !passes.Walkable(face.normal);
    }
    if (climbedSteep) {
        // The step carried the capsule up onto a slope it may not climb: move again without it.
        contacts.clear();
        Passes again(space, settings, contacts);
        end = Attempt(again, settings, start, motion, false);
        return {end, again.flags};
    }
    return {end, passes.flags};
}

}  // namespace tide
