#pragma once
// Scene: owns the scene objects, runs their life cycle (see runtime/Engine.h for the table) and
// answers queries over the tree. One scene is loaded at a time; the Engine owns it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/HandlerList.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace tide {

class Engine;
class SceneLibrary;
class Template;
class TreeCopy;

class Scene {
public:
    explicit Scene(Engine& engine);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return *engine_; }

    // A new active object at the origin, a root or a child of `parent`.
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);

    // While a batch is open, components added are created but their creation handlers wait;
    // closing the outermost batch runs them for the whole batch by execution order (scene loads,
    // template copies).
    void BeginBatch();
    void EndBatch();
    class Batch {
    public:
        explicit Batch(Scene& s) : s_(s) { s_.BeginBatch(); }
        ~Batch() { s_.EndBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        Scene& s_;
    };

    // Destruction is deferred to the end of the frame (or after `delay` seconds of game time);
    // the target is marked at once, so Refs to it test false from the call on.
    void Destroy(SceneObject& object, float delay = 0);
    void Destroy(Component& component, float delay = 0);

    // Queries. Paths are "/Root/Child/Grandchild"; a name without '/' finds the first object of
    // that name in tree order. Inactive objects are included unless the call says otherwise.
    SceneObject* Find(std::string_view path, bool includeInactive = true) const;
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = true) const;
    template <class T>
    T* FindFirst(bool includeInactive = false) const;
    template <class F>
    void VisitAll(F&& f, bool includeInactive = true) const;
    std::size_t objectCount() const { return all_.size() - pooledObjects_; }

    const std::vector<Transform*>& roots() const { return roots_; }

    // A store of prototype trees (templates): its objects are inspectable but never take part in the
    // life cycle, so no handler of theirs ever runs.
    void SetPrototypeStore() { prototypeStore_ = true; }
    bool isPrototypeStore() const { return prototypeStore_; }

    // Templates and data assets that came with the scene's file (reflect/SceneLibrary.h). Freed after
    // the scene's objects when the scene goes.
    std::shared_ptr<SceneLibrary> library;

    // Destroys every object (except those kept across loads when keepKeptAcrossLoads), now, with their
    // disable and destroy handlers.
    void Clear(bool keepKeptAcrossLoads);

    // A pooled copy of `tmpl` (Template.h, InstantiatePooled), whose root is `proto`: one from the pool
    // reset to the template, or a new one, under `parent` or as a root, its fields left for `copy` to
    // copy. Called inside a batch.
    SceneObject& MakePooled(const Template& tmpl, const SceneObject& proto, Transform* parent, TreeCopy& copy);
    // Objects waiting in pools (objectCount leaves them out).
    std::size_t pooledCount() const { return pooledObjects_; }
    // Changes with every object or component made or destroyed and every change of a parent or of
    // sibling order: a kept copy whose template's store shows the same number still fits it.
    uint64_t structureVersion() const { return structureVersion_; }

    // Frame passes, called by the Engine.
    void RunStarts();
    void RunFixedUpdates();
    void RunUpdates();
    void RunDelayedDestroys(double now);
    void FlushDestroyed();
    void RunApplicationQuit();
    void RunApplicationPause(bool paused);

    // An object whose followed transform changed (Transform::SetFollowed), or that was destroyed while
    // followed (with its components, or one of them): `object` tests false once it is destroyed;
    // `key` is its address, to find what a system keeps for it, never to read it; `live` is the object
    // when it was still alive at the take (else null), so the taker need not look it up again.
    struct Changed {
        Ref<SceneObject> object;
        const SceneObject* key;
        SceneObject* live = nullptr;
    };
    // The objects changed since the last take, in the order they changed. `out` is replaced.
    void TakeChanged(std::vector<Changed>& out);

    // Life-cycle transitions for one component (used by SceneObject and Component).
    void ComponentAdded(Component& c);
    void SyncActivity(Component& c);
    void ComponentDeactivated(Component& c);
    void EnabledChanged(Component& c);

private:
    std::vector<Ref<Component>> AwakeWith(bool TypeInfo::*has);
    static void SortByOrder(std::vector<Ref<Component>>& list);
    friend class SceneObject;
    friend class Transform;
    void AddRoot(Transform& t) { roots_.push_back(&t); }
    void NoteStructure() { ++structureVersion_; }
    // Every move of a followed object comes here: growing the list is kept out of the way.
    void QueueChanged(SceneObject& o) {
        if (changed_.size() == changed_.capacity()) [[unlikely]]
            return QueueChangedGrowing(o);
        changed_.push_back({Ref<SceneObject>(&o), &o, nullptr});
    }
    [[gnu::noinline]] void QueueChangedGrowing(SceneObject& o);
    // A component made inside a batch: its handlers wait for the batch's end. The list mostly comes in
    // handler order (one execution order, made one after another), noted as it comes so that the end
    // need not check; kept inline, as every component of every copy comes here.
    [[gnu::always_inline]] void AddPending(Component& c) {
        const int order = c.type_->executionOrder;
        if (!batchPending_.empty() &&
            (order < lastPendingOrder_ || (order == lastPendingOrder_ && c.sequence_ < lastPendingSequence_)))
            pendingInOrder_ = false;
        lastPendingOrder_ = order;
        lastPendingSequence_ = c.sequence_;
        if (batchPending_.size() == batchPending_.capacity()) [[unlikely]]
            return AddPendingGrowing(c);
        batchPending_.push_back(Ref<Component>(&c));
    }
    [[gnu::noinline]] void AddPendingGrowing(Component& c);
    void RemoveRoot(Transform& t);
    std::vector<Transform*>& rootsMutable() { return roots_; }

    void Awaken(Component& c);
    void WakeFromBatch(Component& c);
    void Enable(Component& c);
    void Disable(Component& c);
    void QueueStart(Component& c);
    void JoinLists(Component& c);
    void LeaveLists(Component& c);
    void DestroyComponentNow(Component& c);
    void DestroyObjectNow(SceneObject& o);
    void ForgetQueued(const void* target);
    // Lists of handles for passes that run handlers, which may start the same pass again: each pass
    // borrows one and gives it back, so the lists keep their capacity from frame to frame.
    std::vector<Ref<Component>> BorrowRefs();
    void GiveBack(std::vector<Ref<Component>>& list);

    Engine* engine_;
    std::vector<std::unique_ptr<SceneObject>> all_;
    std::vector<Transform*> roots_;
    HandlerList updates_;
    HandlerList fixedUpdates_;
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<Component>> startRunning_;
    int batchDepth_ = 0;
    bool prototypeStore_ = false;
    std::vector<Ref<Component>> batchPending_;
    bool pendingInOrder_ = true;  // batchPending_ is in handler order
    int lastPendingOrder_ = 0;
    uint64_t lastPendingSequence_ = 0;
    struct Doomed {
        SceneObject* object = nullptr;
        Component* component = nullptr;
    };
    std::vector<Doomed> destroyQueue_;
    std::size_t destroyCursor_ = 0;
    bool flushing_ = false;
    struct Delayed {
        double due;
        Ref<SceneObject> object;
        Ref<Component> component;
    };
    std::vector<Delayed> delayed_;
    std::vector<std::vector<Ref<Component>>> spareRefs_;

    // Pooled copies, one pool per template, kept in all_ while they wait (marked, outside the tree).
    struct CopyPool {
        const Template* tmpl = nullptr;
        std::weak_ptr<const Template> alive;
        std::vector<SceneObject*> spare;
    };
    std::vector<CopyPool> pools_;
    std::size_t pooledObjects_ = 0;
    uint64_t structureVersion_ = 0;
    uint32_t PoolFor(const Template& tmpl);
    uint32_t FindPool(const Template& tmpl);
    const Template* LiveTemplate(uint32_t pool) const;
    bool Fits(const SceneObject& proto, const SceneObject& copy) const;
    void KeepForReuse(SceneObject& root);
    void Keep(const SceneObject& proto, SceneObject& o);
    static bool Unchanged(const SceneObject& o);
    void KeepUnchanged(SceneObject& o);
    void Revive(const SceneObject& proto, SceneObject& o, bool parentActive, TreeCopy& copy);
    static void Renew(Component& c);
    void Unlink(std::vector<SceneObject*>& tree);
    void FreePooled(SceneObject& root);
    void FreeSpare(CopyPool& pool);
    std::vector<SceneObject*> spareTree_;
    std::vector<Changed> changed_;
};

// Brings a component in line with its object's activity and its enabled flag: creation handler on
// first activation, enable handler when it becomes live. Inline: every component of a batch comes here.
inline void Scene::SyncActivity(Component& c) {
    if (prototypeStore_) return;
    if (!c.IsAlive() || !c.sceneObject().activeInHierarchy()) return;
    if (!c.awake_) return Awaken(c);
    if (c.ownEnabled_ && !c.live_) Enable(c);
}

inline void Scene::LeaveLists(Component& c) {
    // Asked of every component that goes; most were never listed.
    if (c.updateSlot_ != HandlerList::kNotListed) updates_.Remove(c);
    if (c.fixedSlot_ != HandlerList::kNotListed) fixedUpdates_.Remove(c);
}

template <class F>
void Scene::VisitAll(F&& f, bool includeInactive) const {
    for (const Transform* r : roots_) r->sceneObject().VisitTree(f, includeInactive);
}

template <class T>
std::vector<T*> Scene::FindAll(bool includeInactive) const {
    std::vector<T*> out;
    VisitAll(
        [&](SceneObject& o) {
            for (const auto& c : o.components())
                if (c->IsAlive())
                    if (auto* t = detail::As<T>(c.get())) out.push_back(t);
        },
        includeInactive);
    return out;
}

template <class T>
T* Scene::FindFirst(bool includeInactive) const {
    for (const Transform* r : roots_)
        if (T* t = r->sceneObject().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

}  // namespace tide
