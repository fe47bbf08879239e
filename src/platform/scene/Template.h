#pragma once
// Templates: prototype trees kept outside the frame loop. A template's objects and components exist
// with their field values (so a caller can read `tmpl->root().tag` or
// `tmpl->root().GetComponent<ItemObject>()->price` before any copy is made), but they are never
// updated, their handlers never run and scene queries never see them.
//
// Instantiate copies a template (or a live subtree) into a scene through the reflected fields:
// references that point inside the copied tree point into the copy, references to anything else
// are kept. The copy's creation and enable handlers run in one batch once every field is in place.
//
// Templates come from a scene file's "templates" (reflect/SceneFile.h) or from Create/FromObject.
// Each belongs to a scene's library and is released with that scene: a template kept alive past its
// scene keeps its name but has no tree any more, and root() then throws NullRefError.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <concepts>
#include <memory>
#include <string>
#include <type_traits>

#include "platform/reflect/TemplateRef.h"
#include "platform/scene/SceneObject.h"

namespace tide {

class Engine;
class Scene;

class Template : public std::enable_shared_from_this<Template> {
public:
    // An empty template whose root object is called `name`; it belongs to `scene`'s library.
    static std::shared_ptr<Template> Create(Scene& scene, std::string name);
    // A template holding a copy of `original`'s subtree; named after it unless `name` is given.
    static std::shared_ptr<Template> FromObject(const SceneObject& original, std::string name = {});

    ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    const std::string& name() const { return name_; }
    Engine& engine() const { return *engine_; }
    // The prototype root. Build a template by adding children (root().scene().CreateObject(n, &root()))
    // and components to it; never reparent the root itself.
    const SceneObject& root() const;
    SceneObject& root();
    bool released() const { return store_ == nullptr; }

    // Destroys the prototype tree (its scene is going away). Idempotent.
    void Release();

    // The template whose prototype tree lives in `store`, or null for an ordinary scene.
    static const Template* OfStore(const Scene& store);

private:
    Template(Engine& engine, std::string name);

    friend class Scene;
    Engine* engine_;
    std::string name_;
    // The scene whose pools hold this template's copies last asked for, and the pool's place there.
    mutable const Scene* poolScene_ = nullptr;
    mutable uint32_t poolIndex_ = 0;
    std::unique_ptr<Scene> store_;
    // An inactive object above the root: it keeps the tree's components from ever waking up.
};

// A step run on a copy once it is placed and its fields are in place, before any of its handlers: the
// copy wakes up as if its template had been so. A component switched off here gets its creation
// handler but no enable handler, as a template's disabled component does. It refers to the callable
// it is made from, which must outlive the call (a lambda written in the call does).
class CopySetup {
public:
    CopySetup() = default;
    template <class F>
        requires(!std::same_as<std::remove_cvref_t<F>, CopySetup> && std::invocable<F&, SceneObject&>)
    CopySetup(F&& f)  // NOLINT(google-explicit-constructor): written as a lambda in the call
        : target_(const_cast<void*>(static_cast<const void*>(&f))),
          call_([](void* t, SceneObject& o) { (*static_cast<std::remove_reference_t<F>*>(t))(o); }) {}
    explicit operator bool() const { return call_ != nullptr; }
    void operator()(SceneObject& o) const { call_(target_, o); }

private:
    void* target_ = nullptr;
    void (*call_)(void*, SceneObject&) = nullptr;
};

// Copies of a template. Without a pose the copy takes the template root's own local pose (relative to
// `parent`); with one, `position` and `rotation` are world values. The copy goes into `parent`'s scene,
// or the template's engine's scene when there is no parent. An empty TemplateRef throws NullRefError.
SceneObject& Instantiate(const Template& tmpl, Transform* parent = nullptr);
SceneObject& Instantiate(const Template& tmpl, const glm::vec3& position, const glm::quat& rotation,
                         Transform* parent = nullptr);
SceneObject& Instantiate(const TemplateRef& tmpl, Transform* parent = nullptr);
SceneObject& Instantiate(const TemplateRef& tmpl, const glm::vec3& position, const glm::quat& rotation,
                         Transform* parent = nullptr);

// Pooled copies, for objects made and destroyed all the time (the bubbles and fish on a tail). A copy
// made this way goes back to its template's pool when it is destroyed, after its disable and destroy
// handlers as for any copy, and a later pooled copy of the template in the same scene reuses it:
// every component is made anew in the same memory and given the template's field values (a type whose
// state is its fields, TypeInfo::stateIsFields, keeps its memory and is only reset and given the values),
// and the objects take the template's names, tags, local poses and active flags. Its handlers then run as for
// a new copy, and Refs from its earlier life stay false. What was added to the copy during its life
// goes when it is destroyed (components destroyed, other children destroyed with it or sent to
// their own pools); a copy that lost or moved one of its template's objects or components is freed
// instead. The pool lasts as long as the scene's objects (Scene::Clear frees it). `setup`, when given,
// runs on the copy before its handlers.
SceneObject& InstantiatePooled(const Template& tmpl, Transform* parent = nullptr, CopySetup setup = {});
SceneObject& InstantiatePooled(const Template& tmpl, const glm::vec3& position, const glm::quat& rotation,
                               Transform* parent = nullptr);
SceneObject& InstantiatePooled(const TemplateRef& tmpl, Transform* parent = nullptr, CopySetup setup = {});
SceneObject& InstantiatePooled(const TemplateRef& tmpl, const glm::vec3& position, const glm::quat& rotation,
                               Transform* parent = nullptr);

// Copies under `parent` that keep the template root's own pose as their world pose: where a copy made
// as a root and then moved with SetParent(parent, true) would be, to the last bit, but made there, so
// that its handlers see it under `parent` from the start and no move is paid for. `setup`, when given,
// runs on the copy before its handlers.
SceneObject& InstantiateInWorld(const Template& tmpl, Transform& parent, CopySetup setup = {});
SceneObject& InstantiateInWorld(const TemplateRef& tmpl, Transform& parent, CopySetup setup = {});
SceneObject& InstantiatePooledInWorld(const Template& tmpl, Transform& parent, CopySetup setup = {});
SceneObject& InstantiatePooledInWorld(const TemplateRef& tmpl, Transform& parent, CopySetup setup = {});

// Copies of a live object's subtree, by the same rules; the copy keeps the original's local pose and
// goes into `parent`'s scene, or the original's scene when there is no parent.
SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr);
SceneObject& Instantiate(const SceneObject& original, const glm::vec3& position, const glm::quat& rotation,
                         Transform* parent = nullptr);

}  // namespace tide
