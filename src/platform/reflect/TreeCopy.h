#pragma once
// Copies object trees through the reflected fields, for template copies and scene loads. Objects and
// components are made first (Objects, once per tree), then every field is copied (Fields), so a
// reference anywhere in the copied trees can be pointed at its copy. Open a batch on the target scene
// around both steps so the copies' handlers wait for their fields.

#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/reflect/Value.h"

namespace tide {

class Component;
class Scene;
class SceneObject;
class Transform;

class TreeCopy {
public:
    // The copy of `source`'s subtree (without field values yet), under `parent` or as a root of
    // `scene`. Throws ContentError, before making anything, when a component type cannot be created.
    SceneObject& Objects(const SceneObject& source, Scene& scene, Transform* parent);
    // Counts `copy` as made from `original` (a pooled copy reused in place of a new one): references to
    // the original point at the copy, and a component's fields are copied by Fields.
    // Inline: every object and component of every reused copy comes here.
    [[gnu::always_inline]] void Adopt(const Object& original, Object& copy) {
        copied_.emplace_back(&original, &copy);
    }
    [[gnu::always_inline]] void Adopt(const Component& original, Component& copy) {
        copied_.emplace_back(&original, &copy);
        components_.emplace_back(&original, &copy);
    }
    // Copies every field of every component copied so far.
    void Fields();
    // The copies of the originals, for pointing other references at them.
    const CopyContext& context() const;
    // Forgets everything copied so far, keeping the lists' capacity for the next copy.
    void Clear();

private:
    SceneObject& CopyObject(const SceneObject& source, Scene& scene, Transform* parent);
    void FillMap() const;

    // Every original and its copy, in the order made. The map from one to the other is only filled
    // when a reference needs it: most copied trees hold none.
    std::vector<std::pair<const Object*, Object*>> copied_;
    mutable std::size_t mapped_ = 0;
    mutable std::unordered_map<const Object*, Object*> map_;
    CopyContext context_{&map_};
    // Components whose fields are still to copy.
    std::vector<std::pair<const Component*, Component*>> components_;
};

}  // namespace tide
