#include "platform/scene/Scene.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/reflect/TreeCopy.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Guard.h"
#include "platform/scene/Template.h"

namespace tide {
// Execution order, then creation order; what died meanwhile goes last. The lists mostly arrive in
// order already (one execution order, made one after another), so that is checked first.
void Scene::SortByOrder(std::vector<Ref<Component>>& list) {
    auto less = [](const Ref<Component>& a, const Ref<Component>& b) {
        const Component* ca = a.get();
        const Component* cb = b.get();
        if (!ca || !cb) return ca != nullptr && cb == nullptr;
        // Component::OrderLess, here where it inlines.
        const int oa = ca->type().executionOrder, ob = cb->type().executionOrder;
        return oa != ob ? oa < ob : ca->sequence_ < cb->sequence_;
    };
    if (!std::is_sorted(list.begin(), list.end(), less)) std::stable_sort(list.begin(), list.end(), less);
}

Scene::Scene(Engine& engine)
    : engine_(&engine), updates_(&Component::updateSlot_), fixedUpdates_(&Component::fixedSlot_) {}

Scene::~Scene() { Clear(false); }

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
    NoteStructure();
    auto owned = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& o = *owned;
    o.sceneIndex_ = all_.size();
    all_.push_back(std::move(owned));
    roots_.push_back(&o.transform);
    if (parent) {
        o.transform.SetParent(&parent->transform, false);
        o.SetActiveInHierarchy(parent->activeInHierarchy_);
    }
    return o;
}

void Scene::RemoveRoot(Transform& t) {
    // From the back: the root that goes is most often one just made (a copy placed under a parent).
    auto it = std::find(roots_.rbegin(), roots_.rend(), &t);
    if (it != roots_.rend()) roots_.erase(std::next(it).base());
}

// ---- batches ----

void Scene::BeginBatch() { ++batchDepth_; }

void Scene::EndBatch() {
    if (--batchDepth_ > 0 || batchPending_.empty()) return;
    std::vector<Ref<Component>> pending = BorrowRefs();
    pending.swap(batchPending_);
    // Components dead since they were listed stay where they are: nothing is run for them.
    if (!pendingInOrder_) SortByOrder(pending);
    pendingInOrder_ = true;
    for (const auto& r : pending)
        if (Component* c = r.get()) WakeFromBatch(*c);
    GiveBack(pending);
}

// SyncActivity for a component at its batch's end (never in a store: its batches list nothing). A type
// with none of the handlers waking and enabling run only changes flags, as Awaken and Enable set them.
inline void Scene::WakeFromBatch(Component& c) {
    if (!c.IsAlive() || !c.sceneObject().activeInHierarchy()) return;
    const TypeInfo& t = *c.type_;
    if (c.awake_ || t.hasAwake || t.hasOnEnable || t.hasStart || t.hasUpdate || t.hasFixedUpdate)
        return SyncActivity(c);
    c.awake_ = true;
    if (c.ownEnabled_ && !c.live_) {
        c.live_ = true;
        c.started_ = true;
    }
}

std::vector<Ref<Component>> Scene::BorrowRefs() {
    if (spareRefs_.empty()) return {};
    std::vector<Ref<Component>> list = std::move(spareRefs_.back());
    spareRefs_.pop_back();
    return list;
}

void Scene::GiveBack(std::vector<Ref<Component>>& list) {
    list.clear();
    spareRefs_.push_back(std::move(list));
}

// ---- life-cycle transitions ----

void Scene::ComponentAdded(Component& c) {
    if (prototypeStore_) return;
    if (batchDepth_ > 0) return AddPending(c);
    SyncActivity(c);
}

void Scene::AddPendingGrowing(Component& c) { batchPending_.emplace_back(&c); }

void Scene::ComponentDeactivated(Component& c) {
    if (c.sceneObject().activeInHierarchy()) return;  // re-activated by an earlier handler
    if (c.live_) Disable(c);
    c.StopAllRoutines();
}

void Scene::EnabledChanged(Component& c) {
    if (prototypeStore_) return;
    if (!c.IsAlive() || !c.awake_ || !c.sceneObject().activeInHierarchy()) return;
    if (c.ownEnabled_ && !c.live_)
        Enable(c);
    else if (!c.ownEnabled_ && c.live_)
        Disable(c);
}

void Scene::Awaken(Component& c) {
    c.awake_ = true;
    if (c.type_->hasAwake) Guard(c, "Awake", [&] { c.Awake(); });
    if (c.IsAlive() && c.ownEnabled_ && !c.live_ && c.sceneObject().activeInHierarchy()) Enable(c);
}

void Scene::Enable(Component& c) {
    c.live_ = true;
    const TypeInfo& type = *c.type_;
    if (c.started_)
        JoinLists(c);
    else if (!type.hasStart && !type.hasUpdate && !type.hasFixedUpdate)
        c.started_ = true;  // nothing to start and no pass to join: no need to wait for the start pass
    else
        QueueStart(c);
    if (type.hasOnEnable) Guard(c, "OnEnable", [&] { c.OnEnable(); });
}

void Scene::Disable(Component& c) {
    c.live_ = false;
    LeaveLists(c);
    if (c.type_->hasOnDisable) Guard(c, "OnDisable", [&] { c.OnDisable(); });
}

void Scene::QueueStart(Component& c) {
    if (c.startQueued_) return;
    c.startQueued_ = true;
    startQueue_.emplace_back(&c);
}

void Scene::JoinLists(Component& c) {
    if (!c.IsAlive()) return;
    if (c.type().hasUpdate) updates_.Add(c);
    if (c.type().hasFixedUpdate) fixedUpdates_.Add(c);
}

// ---- frame passes ----

void Scene::RunStarts() {
    if (startQueue_.empty()) return;
    startRunning_.swap(startQueue_);
    SortByOrder(startRunning_);
    for (const auto& r : startRunning_) {
        Component* c = r.get();
        if (!c) continue;
        c->startQueued_ = false;
        // Not live any more: it starts when it is next enabled.
        if (!c->live_ || c->started_) continue;
        c->started_ = true;
        Guard(*c, "Start", [&] { c->Start(); });
        if (c->IsAlive() && c->live_) JoinLists(*c);
    }
    startRunning_.clear();
}

void Scene::RunFixedUpdates() {
    fixedUpdates_.Run([](Component& c) { Guard(c, "FixedUpdate", [&] { c.FixedUpdate(); }); });
}

void Scene::RunUpdates() {
    // Most updates move or read their object's pose: ask for it before its turn.
    updates_.Run([](Component& c) { Guard(c, "Update", [&] { c.Update(); }); },
                 [](const Component& c) {
                     const char* t = reinterpret_cast<const char*>(&c.sceneObject().transform);
                     __builtin_prefetch(t);
                     __builtin_prefetch(t + 64);
                 });
}

// Components of awake objects with the handler, by execution order; each checked again before its call.
std::vector<Ref<Component>> Scene::AwakeWith(bool TypeInfo::*has) {
    std::vector<Component*> all;
    VisitAll(
        [&](SceneObject& o) {
            for (const auto& c : o.components())
                if (c->IsAlive() && c->awake_ && c->type().*has) all.push_back(c.get());
        },
        false);
    std::stable_sort(all.begin(), all.end(), [](auto* a, auto* b) { return Component::OrderLess(*a, *b); });
    return {all.begin(), all.end()};
}

void Scene::RunApplicationQuit() {
    for (const auto& r : AwakeWith(&TypeInfo::hasQuit))
        if (Component* c = r.get()) Guard(*c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
}

void Scene::RunApplicationPause(bool paused) {
    for (const auto& r : AwakeWith(&TypeInfo::hasPause))
        if (Component* c = r.get()) Guard(*c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
}

// ---- destruction ----

void Scene::Destroy(SceneObject& o, float delay) {
    if (!o.IsAlive()) return;
    if (delay > 0) {
        delayed_.push_back({engine_->time().time + delay, Ref<SceneObject>(o), {}});
        return;
    }
    if (o.destroyQueued_) return;
    NoteStructure();
    o.MarkTreeDestroyed();
    o.destroyQueued_ = true;
    destroyQueue_.push_back({&o, nullptr});
}

void Scene::Destroy(Component& c, float delay) {
    if (!c.IsAlive()) return;
    if (delay > 0) {
        delayed_.push_back({engine_->time().time + delay, {}, Ref<Component>(c)});
        return;
    }
    if (c.destroyQueued_) return;
    NoteStructure();
    // A system following the object (physics, for a collider) hears of it at its next look.
    c.object_->transform.NoteChanged();
    c.MarkDestroyed();
    LeaveLists(c);
    c.destroyQueued_ = true;
    destroyQueue_.push_back({nullptr, &c});
}

void Scene::RunDelayedDestroys(double now) {
    if (delayed_.empty()) return;
    // Handlers cannot run here, so the list is stable while it is walked.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < delayed_.size(); ++i) {
        Delayed d = delayed_[i];
        if (d.due <= now + 1e-6) {
            if (SceneObject* o = d.object.get()) Destroy(*o);
            if (Component* c = d.component.get()) Destroy(*c);
        } else if (d.object || d.component) {
            delayed_[kept++] = d;
        }
    }
    delayed_.resize(kept);
}

void Scene::QueueChangedGrowing(SceneObject& o) { changed_.push_back({Ref<SceneObject>(&o), &o, nullptr}); }

void Scene::TakeChanged(std::vector<Changed>& out) {
    out.clear();
    out.swap(changed_);
    for (Changed& c : out) {
        c.live = c.object.get();
        if (c.live) c.live->transform.ChangeTaken();
    }
}

void Scene::FlushDestroyed() {
    if (flushing_ || destroyQueue_.empty()) return;
    flushing_ = true;
    // Handlers may queue more destruction; the loop picks it up in the same flush.
    for (destroyCursor_ = 0; destroyCursor_ < destroyQueue_.size(); ++destroyCursor_) {
        const Doomed d = destroyQueue_[destroyCursor_];
        if (d.component)
            DestroyComponentNow(*d.component);
        else if (d.object)
            DestroyObjectNow(*d.object);
    }
    destroyQueue_.clear();
    destroyCursor_ = 0;
    flushing_ = false;
}

void Scene::ForgetQueued(const void* target) {
    for (std::size_t i = destroyCursor_ + 1; i < destroyQueue_.size(); ++i) {
        Doomed& d = destroyQueue_[i];
        if (d.object == target || d.component == target) d = {};
    }
}

void Scene::DestroyComponentNow(Component& c) {
    if (c.live_) Disable(c);
    if (c.awake_ && c.type_->hasOnDestroy) Guard(c, "OnDestroy", [&] { c.OnDestroy(); });
    c.StopAllRoutines();
    c.CancelCalls();
    auto& list = c.object_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it == list.end()) return;
    // The physics world looks again at an object that stops hearing triggers.
    if (c.type().triggerHandlers != 0 && --c.object_->triggerListeners_ == 0) c.object_->HearingChanged();
    c.object_->reshaped_ = true;
    if (static_cast<std::size_t>(it - list.begin()) < c.object_->firstListener_) --c.object_->firstListener_;
    list.erase(it);  // frees `c`
    NoteStructure();
}

void Scene::DestroyObjectNow(SceneObject& root) {
    std::vector<SceneObject*> tree;
    tree.swap(spareTree_);
    root.VisitTree([&](SceneObject& o) { tree.push_back(&o); });
    const uint64_t before = structureVersion_;
    // Components cannot be added to a marked object, so these lists hold still during the handlers.
    for (SceneObject* o : tree)
        for (const auto& c : o->components_) {
            if (!c->live_) continue;
            if (c->type_->hasOnDisable) {
                Disable(*c);
            } else {
                c->live_ = false;  // Disable, with no handler to call
                LeaveLists(*c);
            }
        }
    for (SceneObject* o : tree)
        for (const auto& c : o->components_)
            if (c->awake_ && c->type_->hasOnDestroy) Guard(*c, "OnDestroy", [&] { c->OnDestroy(); });
    // Handlers may have attached new children to the dying tree; they go with it. Destroy and Clear
    // marked the whole tree, so when nothing was made, moved or destroyed meanwhile it is as it was.
    if (structureVersion_ != before) {
        tree.clear();
        root.VisitTree([&](SceneObject& o) { tree.push_back(&o); });
        root.MarkTreeDestroyed();
    }
    for (SceneObject* o : tree) {
        if (o != &root && o->destroyQueued_) ForgetQueued(o);
        for (const auto& c : o->components_) {
            // Most have neither: the scheduler is not asked.
            if (c->firstRoutine_ != 0xffffffffu) c->StopAllRoutines();
            if (c->firstCall_ != 0xffffffffu) c->CancelCalls();
            if (c->destroyQueued_) ForgetQueued(c.get());
            LeaveLists(*c);
        }
    }
    root.transform.DetachFromParent();
    for (SceneObject* o : tree)
        if (o->pool_ != 0 && o->poolState_ == 0) KeepForReuse(*o);
    Unlink(tree);
    tree.clear();
    spareTree_.swap(tree);
}

// Frees the objects of `tree` (parents before children) but those kept in a pool.
void Scene::Unlink(std::vector<SceneObject*>& tree) {
    NoteStructure();
    // Free children before parents; each object leaves the table by swap-and-pop.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        SceneObject* o = *it;
        if (o->poolState_ != 0) {
            if (o->poolState_ == 1) o->transform.parent_ = nullptr;
            continue;
        }
        const std::size_t i = o->sceneIndex_;
        if (i + 1 != all_.size()) {
            std::swap(all_[i], all_.back());
            all_[i]->sceneIndex_ = i;
        }
        o->transform.parent_ = nullptr;
        o->transform.children_.clear();
        o->transform.ChildrenChanged();
        all_.pop_back();
    }
}

// ---- pooled copies ----

inline uint32_t Scene::PoolFor(const Template& tmpl) {
    // A live template found its pool here before: the pool is still its own.
    if (tmpl.poolScene_ == this && tmpl.poolIndex_ < pools_.size() && pools_[tmpl.poolIndex_].tmpl == &tmpl)
        [[likely]] return tmpl.poolIndex_;
    return FindPool(tmpl);
}

uint32_t Scene::FindPool(const Template& tmpl) {
    tmpl.poolScene_ = this;
    for (uint32_t i = 0; i < pools_.size(); ++i) {
        CopyPool& p = pools_[i];
        if (p.tmpl != &tmpl) continue;
        if (p.alive.expired()) {
            // Another template where a released one was.
            FreeSpare(p);
            p.alive = tmpl.weak_from_this();
        }
        tmpl.poolIndex_ = i;
        return i;
    }
    pools_.push_back({&tmpl, tmpl.weak_from_this(), {}});
    tmpl.poolIndex_ = static_cast<uint32_t>(pools_.size() - 1);
    return tmpl.poolIndex_;
}

const Template* Scene::LiveTemplate(uint32_t pool) const {
    const CopyPool& p = pools_[pool];
    if (p.alive.expired() || p.tmpl->released()) return nullptr;
    return p.tmpl;
}

// Whether `copy` still holds every object and component it was made with from `proto`: the template's
// components first on each object, in order, and each of the template's children below it (in any
// order, among others).
bool Scene::Fits(const SceneObject& proto, const SceneObject& copy) const {
    if (copy.prototype_ != &proto) return false;
    std::size_t j = 0;
    for (const auto& pc : proto.components_) {
        if (!pc->IsAlive()) continue;
        if (!pc->type_->rebuild || j >= copy.components_.size() || copy.components_[j]->type_ != pc->type_)
            return false;
        ++j;
    }
    const auto& kids = copy.transform.children_;
    for (const Transform* pt : proto.transform.children_) {
        const SceneObject& pc = pt->sceneObject();
        if (!pc.IsAlive()) continue;
        auto it = std::find_if(kids.begin(), kids.end(), [&](const Transform* t) { return t->sceneObject().prototype_ == &pc; });
        if (it == kids.end() || !Fits(pc, (*it)->sceneObject())) return false;
    }
    return true;
}

void Scene::KeepForReuse(SceneObject& root) {
    const Template* t = LiveTemplate(root.pool_ - 1);
    if (!t) return;
    const uint64_t version = t->store_->structureVersion();
    // A revived copy that nothing reshaped, of a template that did not change, is as it was revived
    // (most are a single object: no walk for those).
    if (root.keptAt_ == version && !root.reshaped_ && root.transform.children_.empty()) {
        root.poolState_ = 2;
        ++pooledObjects_;
    } else if (root.keptAt_ == version && Unchanged(root)) {
        KeepUnchanged(root);
    } else {
        const SceneObject& proto = t->root();
        if (!Fits(proto, root)) return;
        Keep(proto, root);
    }
    root.poolState_ = 1;
    root.keptAt_ = version;
    pools_[root.pool_ - 1].spare.push_back(&root);
}

bool Scene::Unchanged(const SceneObject& o) {
    if (o.reshaped_) return false;
    for (const Transform* t : o.transform.children_)
        if (!Unchanged(t->sceneObject())) return false;
    return true;
}

void Scene::KeepUnchanged(SceneObject& o) {
    o.poolState_ = 2;
    ++pooledObjects_;
    for (Transform* t : o.transform.children_) KeepUnchanged(t->sceneObject());
}

// Marks the template's part of a fitting copy as kept and lets go of the rest.
void Scene::Keep(const SceneObject& proto, SceneObject& o) {
    o.poolState_ = 2;
    ++pooledObjects_;
    std::size_t n = 0;
    for (const auto& pc : proto.components_) n += pc->IsAlive();
    o.components_.resize(n);  // components added during its life
    // The template's children in its order; the others are freed or go to their own pools.
    auto& kids = o.transform.children_;
    std::size_t placed = 0;
    for (const Transform* pt : proto.transform.children_) {
        const SceneObject& pc = pt->sceneObject();
        if (!pc.IsAlive()) continue;
        auto it = std::find_if(kids.begin() + static_cast<std::ptrdiff_t>(placed), kids.end(),
                               [&](const Transform* t) { return t->sceneObject().prototype_ == &pc; });
        std::iter_swap(kids.begin() + static_cast<std::ptrdiff_t>(placed), it);
        Keep(pc, kids[placed++]->sceneObject());
    }
    kids.resize(placed);
    o.transform.ChildrenChanged();
}

SceneObject& Scene::MakePooled(const Template& tmpl, const SceneObject& proto, Transform* parent, TreeCopy& copy) {
    const uint32_t pool = PoolFor(tmpl);
    const uint64_t version = tmpl.store_->structureVersion();
    std::vector<SceneObject*>& spare = pools_[pool].spare;
    while (!spare.empty()) {
        SceneObject& o = *spare.back();
        spare.pop_back();
        // Checked again only when the template's store changed since the copy was kept.
        if (o.keptAt_ != version && !Fits(proto, o)) {
            FreePooled(o);
            continue;
        }
        NoteStructure();
        o.keptAt_ = version;  // it fits now
        o.transform.parent_ = parent;
        if (parent) {
            parent->children_.push_back(&o.transform);
            parent->ChildrenChanged();
            parent->sceneObject().reshaped_ = true;
        } else {
            roots_.push_back(&o.transform);
        }
        Revive(proto, o, !parent || parent->sceneObject().activeInHierarchy_, copy);
        return o;
    }
    SceneObject& made = copy.Objects(proto, *this, parent);
    auto tag = [](auto& self, const SceneObject& p, SceneObject& o) -> void {
        o.prototype_ = &p;
        std::size_t k = 0;
        for (const Transform* pt : p.transform.children_)
            if (pt->sceneObject().IsAlive()) self(self, pt->sceneObject(), o.transform.children_[k++]->sceneObject());
    };
    tag(tag, proto, made);
    made.pool_ = pool + 1;
    return made;
}

// A kept copy made new in place, as TreeCopy makes one: objects, then each one's components, then its
// children; creation handlers wait for the caller's batch.
void Scene::Revive(const SceneObject& proto, SceneObject& o, bool parentActive, TreeCopy& copy) {
    o.Revive();
    o.reshaped_ = false;
    o.poolState_ = 0;
    --pooledObjects_;
    o.destroyQueued_ = false;
    o.name = proto.name;
    if (o.tag != proto.tag) o.tag = proto.tag;  // mostly the same: a compare is cheaper than a copy
    o.keepAcrossLoads = false;
    o.activeSelf_ = proto.activeSelf_;
    o.SetActiveInHierarchy(o.activeSelf_ && parentActive);
    o.transform.ResetLocal(proto.transform);
    copy.Adopt(proto, o);
    const bool heard = o.hearsTriggers();
    o.triggerListeners_ = 0;
    std::size_t j = 0;
    for (const auto& pc : proto.components_) {
        if (!pc->IsAlive()) continue;
        Component& c = *o.components_[j++];
        const TypeInfo& type = *pc->type_;
        if (type.stateIsFields) {
            Renew(c);
            if (type.resetForReuse) type.resetForReuse(c);
        } else
            type.rebuild(c);
        c.object_ = &o;
        c.objectActive_ = o.activeInHierarchy_;
        c.type_ = &type;
        c.sequence_ = SceneObject::NextSequence();
        if (type.triggerHandlers != 0 && o.triggerListeners_++ == 0) o.firstListener_ = static_cast<uint32_t>(j - 1);
        if (!prototypeStore_) AddPending(c);  // inside the caller's batch
        c.ownEnabled_ = pc->ownEnabled_;  // nothing is awake yet, as for a copy's SetEnabled
        copy.Adopt(*pc, c);
    }
    // As when a listener is added or destroyed: whoever follows the object looks at its hearing again.
    if (o.hearsTriggers() != heard) o.HearingChanged();
    std::size_t k = 0;
    for (const Transform* pt : proto.transform.children_)
        if (pt->sceneObject().IsAlive())
            Revive(pt->sceneObject(), o.transform.children_[k++]->sceneObject(), o.activeInHierarchy_, copy);
}

// A component whose state is all fields, made new without remaking it: alive again under a new
// generation, with the engine's part as a new one has it; the copy gives it the template's fields.
// Its routines and calls ended when it was destroyed.
void Scene::Renew(Component& c) {
    c.Revive();
    c.awake_ = false;
    c.live_ = false;
    c.started_ = false;
    c.startQueued_ = false;
    c.destroyQueued_ = false;
    c.updateSlot_ = HandlerList::kNotListed;
    c.fixedSlot_ = HandlerList::kNotListed;
}

void Scene::FreePooled(SceneObject& root) {
    std::vector<SceneObject*> tree;
    root.VisitTree([&](SceneObject& o) {
        o.poolState_ = 0;
        --pooledObjects_;
        tree.push_back(&o);
    });
    Unlink(tree);
}

void Scene::FreeSpare(CopyPool& pool) {
    for (SceneObject* o : pool.spare) FreePooled(*o);
    pool.spare.clear();
}

void Scene::Clear(bool keepKeptAcrossLoads) {
    std::vector<Transform*> doomed;
    for (Transform* r : roots_)
        if (!keepKeptAcrossLoads || !r->sceneObject().keepAcrossLoads) doomed.push_back(r);
    for (Transform* r : doomed) {
        SceneObject& o = r->sceneObject();
        if (!o.destroyQueued_) {
            o.MarkTreeDestroyed();
            o.destroyQueued_ = true;
            destroyQueue_.push_back({&o, nullptr});
        }
    }
    FlushDestroyed();
    for (CopyPool& p : pools_) FreeSpare(p);
    if (!keepKeptAcrossLoads) {
        startQueue_.clear();
        delayed_.clear();
    }
}

// ---- queries ----

SceneObject* Scene::Find(std::string_view path, bool includeInactive) const {
    auto usable = [&](const SceneObject& o) { return o.IsAlive() && (includeInactive || o.activeInHierarchy()); };
    if (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
        const auto slash = path.find('/');
        const std::string_view rootName = path.substr(0, slash);
        const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        for (const Transform* r : roots_) {
            if (r->sceneObject().name != rootName) continue;
            if (Transform* t = r->Find(rest))
                if (usable(t->sceneObject())) return &t->sceneObject();
        }
        return nullptr;
    }
    SceneObject* found = nullptr;
    for (const Transform* r : roots_) {
        r->sceneObject().VisitTree(
            [&](SceneObject& o) {
                if (!found && o.name == path && usable(o)) found = &o;
            },
            includeInactive);
        if (found) break;
    }
    return found;
}

}  // namespace tide
