#pragma once
// Placement of a scene object: local position, rotation (unit quaternion) and scale relative to the
// parent, the world pose derived from them (cached, recomputed on demand), and the child order.
// World = parent world * local, composed as translate * rotate * scale without shear.

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/scene/ChildList.h"

namespace tide {

class SceneObject;
class Transform;

namespace detail {
// A copy just made under a parent (Template.h, in world space): its local pose, taken from its template,
// becomes its world pose.
void KeepPoseAsWorld(Transform& copyRoot);
}  // namespace detail

class alignas(64) Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& sceneObject() const { return *owner_; }

    // Hierarchy. SetParent(nullptr) makes it a root. keepWorld keeps the world pose, otherwise the
    // local values stay and the world pose follows the new parent. Parenting under itself or a
    // descendant is refused with an error.
    Transform* parent() const { return parent_; }
    void SetParent(Transform* parent, bool keepWorld = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    // Throws ContentError (logged by the engine) for an index outside the children.
    Transform& GetChild(int index) const;
    const ChildList& children() const { return children_; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(-1); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const Transform& ancestor) const;
    Transform& root();
    // Child by name, or a path of names ("Body/Head"); null when absent.
    Transform* Find(std::string_view path) const;

    // Local pose.
    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& q);
    void SetLocalScale(const glm::vec3& s);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // World pose.
    glm::vec3 position() const {
        Refresh();
        return worldPosition_;
    }
    glm::quat rotation() const {
        Refresh();
        return worldRotation_;
    }
    glm::vec3 lossyScale() const {
        Refresh();
        return worldScale_;
    }
    // The world pose where the transform keeps it, after one freshness check: for a system that copies
    // it on every move. Valid until the transform next changes.
    struct WorldPose {
        const glm::vec3& position;
        const glm::quat& rotation;
        const glm::vec3& scale;
    };
    WorldPose worldPose() const {
        Refresh();
        return {worldPosition_, worldRotation_, worldScale_};
    }
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& q);
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);
    // The local scale that makes lossyScale() `s` under the parent, axis by axis, as re-parenting with
    // the world pose kept gives it (an axis the parent flattens to 0 gets 0).
    void SetWorldScale(const glm::vec3& s);
    // The local scale SetWorldScale(s) would set, left unset.
    glm::vec3 LocalScaleForWorld(const glm::vec3& s) const;
    // The three local setters in one: one change to hear of where they make three.
    void SetLocalPose(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;

    // Axes of the world rotation.
    glm::vec3 forward() const;
    glm::vec3 right() const;
    glm::vec3 up() const;
    // Turns so that +z points along `direction` (world up kept up).
    void SetForward(const glm::vec3& direction);
    void LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp = {0, 1, 0});
    void LookAt(const Transform& target, const glm::vec3& worldUp = {0, 1, 0});
    void Translate(const glm::vec3& worldOffset) { SetPosition(position() + worldOffset); }

    // Between local and world space.
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;  // rotation only
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;
    glm::vec3 TransformVector(const glm::vec3& local) const;  // rotation and scale
    glm::vec3 InverseTransformVector(const glm::vec3& world) const;

    // Bumped whenever this transform's world pose may have changed (own or an ancestor's change);
    // physics compares it to know what to copy into its world.
    uint32_t poseVersion() const {
        Refresh();
        return poseVersion_;
    }
    // For a system that follows this transform (the 3D physics world, for its colliders): while it is
    // followed, a change of its world pose, or NoteChanged, puts its object once on the scene's list of
    // changed objects (Scene::TakeChanged), so that the system looks only at what changed.
    void SetFollowed(bool followed) { flags_ = static_cast<uint8_t>(followed ? flags_ | kFollowed : flags_ & ~kFollowed); }
    void NoteChanged() {
        if ((flags_ & (kFollowed | kQueued)) == kFollowed) QueueChange();
    }

private:
    friend class SceneObject;
    friend class Scene;
    friend void detail::KeepPoseAsWorld(Transform& copyRoot);
    // Small enough to inline into every setter: one flags byte says both "dirty already" and "followed,
    // not yet on the list"; what a followed object or the children need is out of line.
    void MarkDirty() {
        const uint8_t f = flags_;
        if (f & kDirty) return;
        flags_ = f | kDirty;
        if ((f & (kFollowed | kQueued)) == kFollowed) QueueChange();
        if (flags_ & kParent) MarkChildrenDirty();
    }
    void MarkChildrenDirty();
    bool CleanLoneRoot() const { return !(flags_ & (kDirty | kParent)) && !parent_; }
    // After any change of the children: kParent says whether there are any.
    void ChildrenChanged() {
        flags_ = static_cast<uint8_t>(children_.empty() ? flags_ & ~kParent : flags_ | kParent);
    }
    void MoveCleanRoot(const glm::vec3& p);
    void TurnCleanRoot(const glm::quat& unit);
    void KeptWorldChanged();
    // After any change of the local pose or the parent.
    void LocalChanged();
    void SetUnitRotation(const glm::quat& q);
    void Refresh() const {
        if (flags_ & kDirty) Recompute();
    }
    void Recompute() const;
    void DetachFromParent();
    [[gnu::cold]] void QueueChange();
    void ChangeTaken() { flags_ &= ~kQueued; }
    // Takes `from`'s local pose (a pooled copy reset to its template).
    void ResetLocal(const Transform& from);
    // The local pose that puts it, under its parent, where its current local pose would put a root.
    void LocalPoseAsWorld();
    void LocalFromWorld(const glm::vec3& wp, const glm::quat& wr, const glm::vec3& ws);

    // kDirty: the world cache below is stale. Invariant: a clean transform has a clean parent, so a dirty
    // one has dirty children. kFollowed, kQueued: see SetFollowed; invariant: a followed transform is
    // clean or on its scene's changed list. kMatrixStale: the world matrix lags the world pose (most
    // poses are never asked for as a matrix). kParent: it has children (read with the other flags, so
    // that marking a child dirty does not read the child's list).
    static constexpr uint8_t kDirty = 1, kFollowed = 2, kQueued = 4, kMatrixStale = 8, kParent = 16;

    // Laid out for passes over thousands of objects: the first cache line is all a child needs to
    // take its pose from its parent and all a reader of the world pose needs; the second holds what a
    // move or a turn writes. The matrix, seldom asked for, comes last.
    mutable uint8_t flags_ = kDirty | kMatrixStale;
    // A child placed exactly on its parent (no offset, turn or scale) shares its parent's world pose.
    bool onParent_ = false;
    mutable uint32_t poseVersion_ = 0;
    Transform* parent_ = nullptr;
    mutable glm::vec3 worldPosition_{0};
    mutable glm::quat worldRotation_{1, 0, 0, 0};
    mutable glm::vec3 worldScale_{1};
    SceneObject* owner_;

    ChildList children_;
    glm::vec3 localPosition_{0};
    glm::quat localRotation_{1, 0, 0, 0};
    glm::vec3 localScale_{1};

    mutable glm::mat4 worldMatrix_{1};
};

}  // namespace tide
