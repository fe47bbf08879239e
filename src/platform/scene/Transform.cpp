/*
 * Keeps transforms linked in a tree and derives their world poses on demand. A setter writes local
 * values and marks the transform and everything below it dirty; the next read of a world value
 * recomputes it, refreshing the parents above first. The matrix lags one step further and is built
 * when asked for. A clean root without children can skip this for moves and turns, writing local
 * and world values together. Re-parenting keeps the child lists, parent pointers and flags in
 * step, and a followed transform that changes is queued once with its scene until the scene takes
 * it.
 */
#include "platform/scene/Transform.h"

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/scene/Object.h"
#include "platform/scene/Rotation.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace tide {

// Three lines: the pose a reader needs, what a move writes, the matrix.
static_assert(sizeof(void*) != 8 || sizeof(Transform) == 192);
namespace {

// Divides axis by axis and gives 0 where the divisor is within 1e-12 of zero, so a flattened axis
// yields no infinities: (6, 5, 2) by (2, 0, -1) is (3, 0, -2).
glm::vec3 SafeDivide(const glm::vec3& v, const glm::vec3& s) {
    auto d = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : 0.0f; };
    return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}

}  // namespace

// The refusals all come before the first write, so a rejected call leaves the tree as it was.
void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == parent_) return;
    if (!owner_->IsAlive()) {
        Log::Error("cannot re-parent {}: it is being destroyed", owner_->DebugName());
        return;
    }
    // Only a transform with children can have the new parent below it.
    if (parent && (parent == this || (!children_.empty() && parent->IsChildOf(*this)))) {
        Log::Error("cannot parent {} under {}: that is itself or one of its children", owner_->DebugName(),
                   parent->owner_->DebugName());
        return;
    }
    if (parent && &parent->owner_->scene() != &owner_->scene()) {
        Log::Error("cannot parent {} under {}: they belong to different scenes", owner_->DebugName(),
                   parent->owner_->DebugName());
        return;
    }
    // Read while the old parent still applies; after the detach the same calls could give another
    // pose.
    const glm::vec3 wp = position();
    const glm::quat wr = rotation();
    const glm::vec3 ws = lossyScale();
    const bool wasActive = owner_->activeInHierarchy();
    owner_->scene().NoteStructure();

    // Uses the old parent_ to find the list to leave, so it must run before the new one is stored.
    DetachFromParent();
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
        parent->ChildrenChanged();
        parent->owner_->reshaped_ = true;
    } else {
        owner_->scene().AddRoot(*this);
    }

    if (keepWorld) {
        if (parent) {
            LocalFromWorld(wp, wr, ws);
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    // Needed even when the local values stay: the world pose follows the new parent, and
    // onParent_, false since the detach, has to be worked out again.
    LocalChanged();
    owner_->HierarchyActivityChanged(wasActive);
}

// The inverse of what Recompute does under a parent. It needs parent_ set and writes only the
// local fields, so the caller must follow with LocalChanged. With an unturned parent at x = 4 and
// scale 2, world x = 10 becomes local (10 - 4) / 2 = 3.
void Transform::LocalFromWorld(const glm::vec3& wp, const glm::quat& wr, const glm::vec3& ws) {
    // Straight from the parent's world pose, its rotation inverted once.
    parent_->Refresh();
    const glm::quat inverse = glm::inverse(parent_->worldRotation_);
    localRotation_ = glm::normalize(inverse * wr);
    localPosition_ = SafeDivide(inverse * (wp - parent_->worldPosition_), parent_->worldScale_);
    localScale_ = SafeDivide(ws, parent_->worldScale_);
}

void detail::KeepPoseAsWorld(Transform& copyRoot) { copyRoot.LocalPoseAsWorld(); }

// Under an unturned, unscaled parent at x = 5, a local x of 1 becomes -4, which puts the transform
// at world x = 1.
void Transform::LocalPoseAsWorld() {
    if (!parent_) return;
    // What a root with this local pose has as its world pose (Recompute, without a parent).
    const glm::vec3 wp = localPosition_, ws = localScale_;
    const glm::quat wr = localRotation_;
    LocalFromWorld(wp, wr, ws);
    LocalChanged();
}

void Transform::DetachFromParent() {
    if (parent_) {
        auto& v = parent_->children_;
        v.erase(std::find(v.begin(), v.end(), this));
        parent_->ChildrenChanged();
        parent_->owner_->reshaped_ = true;
        parent_ = nullptr;
        // Recompute tests onParent_ before parent_, so a leftover true would make it follow a null
        // parent.
        onParent_ = false;
    } else {
        owner_->scene().RemoveRoot(*this);
    }
}

void Transform::ResetLocal(const Transform& from) {
    // An old entry on the changed list has died with its Ref. A system that still follows this memory
    // (none does today: physics lets go of a destroyed object) keeps hearing of it.
    flags_ &= ~kQueued;
    localPosition_ = from.localPosition_;
    localRotation_ = from.localRotation_;
    localScale_ = from.localScale_;
    LocalChanged();
}

Transform& Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount())
        throw ContentError(fmt::format("child index {} is outside the {} children of {}", index, childCount(),
                                       owner_->DebugName()));
    return *children_[static_cast<std::size_t>(index)];
}

namespace {

template <class List>
int IndexIn(const List& v, const Transform* t) {
    return static_cast<int>(std::find(v.begin(), v.end(), t) - v.begin());
}

// The index counts places after `t` has been taken out: in A, B, C, moving A to 1 gives B, A, C. A
// negative or too large index, such as the -1 of SetAsLastSibling, means the end.
template <class List>
void MoveWithin(List& v, Transform* t, int index) {
    v.erase(std::find(v.begin(), v.end(), t));
    const int n = static_cast<int>(v.size());
    const int at = index < 0 || index > n ? n : index;
    v.insert(v.begin() + at, t);
}

}  // namespace

int Transform::GetSiblingIndex() const {
    return parent_ ? IndexIn(parent_->children_, this) : IndexIn(owner_->scene().roots(), this);
}

void Transform::SetSiblingIndex(int index) {
    owner_->scene().NoteStructure();
    if (!parent_) return MoveWithin(owner_->scene().rootsMutable(), this, index);
    parent_->owner_->reshaped_ = true;
    MoveWithin(parent_->children_, this, index);
}

// The walk starts at the transform itself, so a transform counts as its own child here.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

// Takes one name per round: "Body/Head" finds Body, then Head below it. The first match in sibling
// order is final, so a second Body is not tried when the first has no Head. An empty path gives
// the transform itself.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (const Transform* c : t->children_)
            if (c->owner_->name == name) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    if (CleanLoneRoot()) return MoveCleanRoot(p);
    localPosition_ = p;
    LocalChanged();
}

void Transform::SetLocalRotation(const glm::quat& q) {
    if (CleanLoneRoot()) return TurnCleanRoot(glm::normalize(q));
    localRotation_ = glm::normalize(q);
    LocalChanged();
}

void Transform::SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    LocalChanged();
}

glm::vec3 Transform::localEulerAngles() const { return EulerFromQuat(localRotation_); }
void Transform::SetLocalEulerAngles(const glm::vec3& d) { SetLocalRotation(QuatFromEuler(d)); }

// A root's local and world positions are the same, so no conversion is needed. Under a parent the
// point is first taken into the parent's space, which refreshes the parent.
void Transform::SetPosition(const glm::vec3& p) {
    if (!parent_) {
        if (!(flags_ & (kDirty | kParent))) return MoveCleanRoot(p);
        localPosition_ = p;
        onParent_ = false;  // what LocalChanged finds for a root
        return MarkDirty();
    }
    localPosition_ = parent_->InverseTransformPoint(p);
    LocalChanged();
}

void Transform::SetRotation(const glm::quat& q) {
    if (CleanLoneRoot()) return TurnCleanRoot(glm::normalize(q));
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    LocalChanged();
}

void Transform::SetWorldScale(const glm::vec3& s) {
    localScale_ = LocalScaleForWorld(s);
    LocalChanged();
}

glm::vec3 Transform::LocalScaleForWorld(const glm::vec3& s) const {
    if (!parent_) return s;
    parent_->Refresh();
    return SafeDivide(s, parent_->worldScale_);
}

void Transform::SetLocalPose(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
    if (CleanLoneRoot()) {
        // A clean root moves and turns in place.
        SetLocalPosition(position);
        SetLocalRotation(rotation);
        // Comes last because it marks the root dirty: put first, it would send the other two down
        // the slower path.
        SetLocalScale(scale);
        return;
    }
    localPosition_ = position;
    localRotation_ = glm::normalize(rotation);
    localScale_ = scale;
    LocalChanged();
}

// For rotations already of unit length (LookRotation's): a root keeps it as it is.
void Transform::SetUnitRotation(const glm::quat& q) {
    if (CleanLoneRoot()) return TurnCleanRoot(q);
    if (parent_) {
        SetRotation(q);
        return;
    }
    // onParent_ is already false for a root, so MarkDirty alone is enough.
    localRotation_ = q;
    MarkDirty();
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    SetPosition(p);
    SetRotation(q);
}

glm::vec3 Transform::eulerAngles() const { return EulerFromQuat(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& d) { SetRotation(QuatFromEuler(d)); }

const glm::mat4& Transform::localToWorldMatrix() const {
    Refresh();
    // Tested after Refresh, since recomputing the pose sets this flag.
    if (flags_ & kMatrixStale) {
        // translate * rotate * scale, written column by column.
        const glm::mat3 r = glm::mat3_cast(worldRotation_);
        worldMatrix_[0] = glm::vec4(r[0] * worldScale_.x, 0);
        worldMatrix_[1] = glm::vec4(r[1] * worldScale_.y, 0);
        worldMatrix_[2] = glm::vec4(r[2] * worldScale_.z, 0);
        worldMatrix_[3] = glm::vec4(worldPosition_, 1);
        flags_ &= ~kMatrixStale;
    }
    return worldMatrix_;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

// The rotated axes are columns of the rotation matrix: the same sums as rotating the axis, without the
// products by zero.
glm::vec3 Transform::forward() const {
    // The comma refreshes before the rotation is read. A quarter turn about y (y = w = 0.7071)
    // gives x = 2 * 0.5 = 1 and z = 1 - 2 * 0.5 = 0, so forward is (1, 0, 0).
    const glm::quat& q = (Refresh(), worldRotation_);
    return {(q.y * q.w + q.x * q.z) * 2.0f, (q.y * q.z - q.x * q.w) * 2.0f, 1.0f - (q.x * q.x + q.y * q.y) * 2.0f};
}

glm::vec3 Transform::right() const {
    const glm::quat& q = (Refresh(), worldRotation_);
    return {1.0f - (q.y * q.y + q.z * q.z) * 2.0f, (q.z * q.w + q.x * q.y) * 2.0f, (q.x * q.z - q.y * q.w) * 2.0f};
}

glm::vec3 Transform::up() const {
    const glm::quat& q = (Refresh(), worldRotation_);
    return {(q.x * q.y - q.z * q.w) * 2.0f, 1.0f - (q.x * q.x + q.z * q.z) * 2.0f, (q.x * q.w + q.y * q.z) * 2.0f};
}

void Transform::SetForward(const glm::vec3& direction) { SetUnitRotation(LookRotation(direction, {0, 1, 0})); }

void Transform::LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp) {
    const glm::vec3 d = worldPoint - position();
    if (glm::length(d) < 1e-7f) return;
    SetUnitRotation(LookRotation(d, worldUp));
}

void Transform::LookAt(const Transform& target, const glm::vec3& worldUp) { LookAt(target.position(), worldUp); }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    Refresh();
    return worldPosition_ + worldRotation_ * (worldScale_ * p);
}

// Undoes TransformPoint in reverse order: offset, rotation, scale. An axis of zero world scale
// comes back as 0.
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    Refresh();
    return SafeDivide(glm::inverse(worldRotation_) * (p - worldPosition_), worldScale_);
}

glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }
glm::vec3 Transform::TransformVector(const glm::vec3& v) const {
    Refresh();
    return worldRotation_ * (worldScale_ * v);
}
glm::vec3 Transform::InverseTransformVector(const glm::vec3& v) const {
    Refresh();
    return SafeDivide(glm::inverse(worldRotation_) * v, worldScale_);
}

// A root's world pose is its local pose, so a clean one without children that moves or turns writes
// both and leaves nothing to recompute: what MarkDirty and Recompute would do, in one go. (With
// children, marking them once for a move and a turn together costs less.)
void Transform::MoveCleanRoot(const glm::vec3& p) {
    localPosition_ = p;
    worldPosition_ = p;
    KeptWorldChanged();
}

void Transform::TurnCleanRoot(const glm::quat& unit) {
    localRotation_ = unit;
    worldRotation_ = unit;
    KeptWorldChanged();
}

// kDirty stays clear, so Recompute will not run for this change; the stale matrix and the new
// version are recorded here instead. The mask test passes only for a transform that is followed
// and not yet queued.
void Transform::KeptWorldChanged() {
    flags_ |= kMatrixStale;
    ++poseVersion_;
    if ((flags_ & (kFollowed | kQueued)) == kFollowed) QueueChange();
}

// Reaches the whole subtree through MarkDirty, which stops at a child already dirty because
// everything below that one is dirty too.
void Transform::MarkChildrenDirty() {
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::QueueChange() {
    flags_ |= kQueued;
    owner_->scene().QueueChanged(*owner_);
}

void Transform::LocalChanged() {
    // Compared exactly, so a pose that is merely close to identity takes the full computation. The
    // result is stored even when the transform is already dirty and MarkDirty returns at once.
    onParent_ = parent_ && localPosition_ == glm::vec3(0) && localRotation_ == glm::quat(1, 0, 0, 0) &&
                localScale_ == glm::vec3(1);
    MarkDirty();
}

void Transform::Recompute() const {
    if (onParent_) {
        parent_->Refresh();
        worldRotation_ = parent_->worldRotation_;
        worldScale_ = parent_->worldScale_;
        worldPosition_ = parent_->worldPosition_;
    } else if (parent_) {
        // Recurses up to the nearest clean ancestor, so no transform turns clean under a dirty
        // parent.
        parent_->Refresh();
        worldRotation_ = glm::normalize(parent_->worldRotation_ * localRotation_);
        worldScale_ = parent_->worldScale_ * localScale_;
        // Scale, then turn, then offset: local (1, 0, 0) under a parent at (10, 0, 0), scaled by 2
        // and turned 90 degrees about z, goes through (2, 0, 0) and (0, 2, 0) to (10, 2, 0).
        worldPosition_ = parent_->worldPosition_ + parent_->worldRotation_ * (parent_->worldScale_ * localPosition_);
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        worldPosition_ = localPosition_;
    }
    // Several changes before one read pass through here once and so raise the version by one.
    ++poseVersion_;
    flags_ = (flags_ & ~kDirty) | kMatrixStale;
}

}  // namespace tide
