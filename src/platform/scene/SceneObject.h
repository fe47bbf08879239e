#pragma once
// SceneObject: a node of the scene tree with a name, a tag, an own active flag, a Transform and
// an ordered list of components. Created through Scene::CreateObject (or Instantiate).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"
#include "platform/scene/TypeInfo.h"

namespace tide {

class Scene;

namespace detail {

// dynamic_cast<T*> answered by the component's class, which never changes: the real cast decides the
// first time a class is asked about, a table indexed by the class's TypeInfo::index after that. A failed
// cast walks the whole class tree, and lookups ask mostly about classes the object does not have.
template <class T>
struct CastAnswers {
    static constexpr std::size_t kSize = 256;
    int8_t answers[kSize] = {};  // 0 not asked yet, 1 is a T, -1 is not
    // Classes past the table (or described outside TypeOf), keyed by their type_info.
    static constexpr std::size_t kSpill = 32;
    struct Answer {
        const std::type_info* type = nullptr;
        bool isA = false;
    };
    Answer spill[kSpill] = {};
};
template <class T>
inline constinit CastAnswers<T> castAnswers{};

// Where the table's yes can be followed by a static_cast (a plain, unambiguous base).
template <class T>
concept StaticFromComponent = std::is_base_of_v<Component, T> && requires(Component* c) { static_cast<T*>(c); };

template <class T>
[[gnu::noinline]] T* AsSpilled(Component* c) {
    using Table = CastAnswers<std::remove_cv_t<T>>;
    typename Table::Answer* answers = castAnswers<std::remove_cv_t<T>>.spill;
    const std::type_info* type = &typeid(*c);
    std::size_t i = (reinterpret_cast<std::uintptr_t>(type) >> 4) % Table::kSpill;
    for (std::size_t probe = 0; probe < Table::kSpill; ++probe, i = (i + 1) % Table::kSpill) {
        typename Table::Answer& a = answers[i];
        if (a.type == type) return a.isA ? static_cast<T*>(c) : nullptr;
        if (!a.type) {
            T* t = dynamic_cast<T*>(c);
            a = {type, t != nullptr};
            return t;
        }
    }
    return dynamic_cast<T*>(c);  // more classes asked about than the table holds
}

template <class T>
[[gnu::noinline]] T* AsFirstTime(Component* c, int8_t& answer) {
    T* t = dynamic_cast<T*>(c);
    answer = t ? 1 : -1;
    return t;
}

template <class T>
[[gnu::always_inline]] inline T* As(Component* c) {
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Component>) {
        return c;
    } else if constexpr (!StaticFromComponent<T>) {
        return dynamic_cast<T*>(c);
    } else {
        using Table = CastAnswers<std::remove_cv_t<T>>;
        const uint32_t index = c->type().index;
        if (index - 1 >= Table::kSize) return AsSpilled<T>(c);  // 0 wraps round
        int8_t& a = castAnswers<std::remove_cv_t<T>>.answers[index - 1];
        if (a > 0) return static_cast<T*>(c);
        if (a < 0) return nullptr;
        return AsFirstTime<T>(c, a);
    }
}

}  // namespace detail

class SceneObject : public Object {
public:
    SceneObject(Scene& scene, std::string name);
    ~SceneObject() override;

    std::string name;
    std::string tag = "Untagged";
    Transform transform{*this};

    Scene& scene() const { return *scene_; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation runs creation/enable handlers on the subtree; deactivation runs disable handlers
    // and ends the subtree's routines.
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }
    // Kept when another scene is loaded.
    bool keepAcrossLoads = false;

    // "/Raft/Player": names from the root, joined with '/'.
    std::string path() const;
    std::string DebugName() const override { return path(); }

    // Components. Lookups skip components that are marked for destruction.
    template <class T>
    T& AddComponent();
    Component& AddComponent(const TypeInfo& type);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // The same into `out`, replacing what it held and keeping its storage (for lookups made often).
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // Whether a component here (live or not) has a trigger handler: physics skips pairs nobody hears.
    bool hearsTriggers() const { return triggerListeners_ > 0; }
    // How many components have a trigger handler, and an index before which none has: the physics
    // world hands a contact to them without walking the others.
    uint32_t triggerListeners() const { return triggerListeners_; }
    std::size_t firstTriggerListener() const { return firstListener_; }
    // Bumped whenever any object starts or stops hearing triggers: a system that noted who hears can
    // tell whether that still holds.
    static uint64_t hearingChanges() { return hearingChanges_; }
    // Room for `n` components, for a copy that knows how many it will get.
    void ReserveComponents(std::size_t n) { components_.reserve(n); }

    // Visits this object and its descendants depth-first in child order.
    template <class F>
    void VisitTree(F&& f, bool includeInactive = true) const;

private:
    template <class T>
    void AppendComponents(std::vector<T*>& out) const;
    template <class T>
    void AppendComponentsInChildren(std::vector<T*>& out, bool includeInactive) const;

    friend class Scene;
    friend class Transform;
    friend class Component;

    Component& Attach(std::unique_ptr<Component> c, const TypeInfo& type);
    void AppendPath(std::string& out) const;
    // Recomputes active-in-hierarchy below a change and runs the handlers it implies.
    void HierarchyActivityChanged(bool wasActive);
    // Sets activeInHierarchy here and in each component's copy of it.
    void SetActiveInHierarchy(bool active) {
        activeInHierarchy_ = active;
        for (const auto& c : components_) c->objectActive_ = active;
    }
    // Marks the subtree for destruction; its dead names are kept relative to this object's path.
    void MarkTreeDestroyed();
    bool TreeMarked() const;
    void MarkTree(DeadNames& names, uint32_t entry, std::vector<DeadNames::Member>& members);

    Scene* scene_;
    std::vector<std::unique_ptr<Component>> components_;
    uint32_t triggerListeners_ = 0;  // components whose type has a trigger handler
    uint32_t firstListener_ = 0;     // no component before this index has one
    static inline uint64_t hearingChanges_ = 0;
    // It started or stopped hearing triggers: counted, and whoever follows it looks again.
    void HearingChanged() {
        ++hearingChanges_;
        transform.NoteChanged();
    }
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyQueued_ = false;
    std::size_t sceneIndex_ = 0;  // position in the scene's table of all objects
    // Pooled copies (Template.h): the template object this one copies, the copy root's pool (index + 1),
    // and while it waits in the pool whether it is the copy's root (1) or below it (2).
    const SceneObject* prototype_ = nullptr;
    uint32_t pool_ = 0;
    uint8_t poolState_ = 0;
    // The template store's structureVersion when the copy was last known to fit its template (kept, or
    // revived from its pool).
    uint64_t keptAt_ = 0;
    // Its components or children changed since it was revived from a pool (or it never was): only a
    // copy none of whose objects changed shape can skip the check that it still fits its template.
    bool reshaped_ = true;
    static uint64_t NextSequence() { return ++sequence_; }
    static inline uint64_t sequence_ = 0;
};

// ---- templates ----

template <class T>
T& SceneObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
    return static_cast<T&>(Attach(std::unique_ptr<Component>(new T()), TypeOf<T>()));
}

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : components_)
        if (c->IsAlive())
            if (auto* t = detail::As<T>(c.get())) return t;
    return nullptr;
}

template <class T>
void SceneObject::AppendComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
        if (c->IsAlive())
            if (auto* t = detail::As<T>(c.get())) out.push_back(t);
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    AppendComponents(out);
    return out;
}

template <class F>
void SceneObject::VisitTree(F&& f, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    f(const_cast<SceneObject&>(*this));
    for (const Transform* child : transform.children()) child->sceneObject().VisitTree(f, includeInactive);
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const Transform* child : transform.children())
        if (T* t = child->sceneObject().template GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void SceneObject::AppendComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    AppendComponents(out);
    for (const Transform* child : transform.children())
        child->sceneObject().AppendComponentsInChildren(out, includeInactive);
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    AppendComponentsInChildren(out, includeInactive);
    return out;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    out.clear();
    AppendComponentsInChildren(out, includeInactive);
}

template <class T>
T* SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = &transform; t; t = t->parent()) {
        const SceneObject& o = t->sceneObject();
        if (!includeInactive && !o.activeInHierarchy_) continue;
        if (T* c = o.GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInParent(bool includeInactive) const {
    std::vector<T*> out;
    for (const Transform* t = &transform; t; t = t->parent()) {
        const SceneObject& o = t->sceneObject();
        if (!includeInactive && !o.activeInHierarchy_) continue;
        o.AppendComponents(out);
    }
    return out;
}

template <class T>
T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return object_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return object_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return object_->GetComponentInParent<T>(includeInactive);
}

}  // namespace tide
