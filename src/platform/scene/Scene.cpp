#include "platform/scene/Scene.h"

#include <algorithm>

#include "platform/log/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Guard.h"

namespace tide {
namespace {

// Execution order, then creation order; what died meanwhile goes last. The lists mostly arrive in
// order already (one execution order, made one after another), so that is checked first.
void SortByOrder(std::vector<Ref<Component>>& list) {
    auto less = [](const Ref<Component>& a, const Ref<Component>& b) {
        const Component* ca = a.get();
        const Component* cb = b.get();
        if (!ca || !cb) return ca != nullptr && cb == nullptr;
        return Component::OrderLess(*ca, *cb);
    };
    if (!std::is_sorted(list.begin(), list.end(), less)) std::stable_sort(list.begin(), list.end(), less);
}

}  // namespace

Scene::Scene(Engine& engine)
    : engine_(&engine), updates_(&Component::updateSlot_), fixedUpdates_(&Component::fixedSlot_) {}

Scene::~Scene() { Clear(false); }

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
    auto owned = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& o = *owned;
    o.sceneIndex_ = all_.size();
    all_.push_back(std::move(owned));
    roots_.push_back(&o.transform);
    if (parent) {
        o.transform.SetParent(&parent->transform, false);
        o.activeInHierarchy_ = parent->activeInHierarchy_;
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
    SortByOrder(pending);
    for (const auto& r : pending)
        if (Component* c = r.get()) SyncActivity(*c);
    GiveBack(pending);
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
    if (batchDepth_ > 0) {
        batchPending_.emplace_back(&c);
        return;
    }
    SyncActivity(c);
}

// Brings a component in line with its object's activity and its enabled flag: creation handler on
// first activation, enable handler when it becomes live.
void Scene::SyncActivity(Component& c) {
    if (prototypeStore_) return;
    if (!c.IsAlive() || !c.sceneObject().activeInHierarchy()) return;
    if (!c.awake_) {
        Awaken(c);
        return;
    }
    if (c.ownEnabled_ && !c.live_) Enable(c);
}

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
    Guard(c, "Awake", [&] { c.Awake(); });
    if (c.IsAlive() && c.ownEnabled_ && !c.live_ && c.sceneObject().activeInHierarchy()) Enable(c);
}

void Scene::Enable(Component& c) {
    c.live_ = true;
    if (c.started_)
        JoinLists(c);
    else
        QueueStart(c);
    Guard(c, "OnEnable", [&] { c.OnEnable(); });
}

void Scene::Disable(Component& c) {
    c.live_ = false;
    LeaveLists(c);
    Guard(c, "OnDisable", [&] { c.OnDisable(); });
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

void Scene::LeaveLists(Component& c) {
    updates_.Remove(c);
    fixedUpdates_.Remove(c);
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
    updates_.Run([](Component& c) { Guard(c, "Update", [&] { c.Update(); }); });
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

void Scene::TakeChanged(std::vector<Ref<SceneObject>>& out) {
    out.clear();
    out.swap(changed_);
    for (const Ref<SceneObject>& r : out)
        if (SceneObject* o = r.get()) o->transform.changeQueued_ = false;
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
    if (c.awake_) Guard(c, "OnDestroy", [&] { c.OnDestroy(); });
    c.StopAllRoutines();
    c.CancelCalls();
    auto& list = c.object_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it == list.end()) return;
    // The physics world looks again at an object that stops hearing triggers.
    if (c.type().triggerHandlers != 0 && --c.object_->triggerListeners_ == 0) c.object_->transform.NoteChanged();
    list.erase(it);
}

void Scene::DestroyObjectNow(SceneObject& root) {
    std::vector<SceneObject*> tree;
    tree.swap(spareTree_);
    root.VisitTree([&](SceneObject& o) { tree.push_back(&o); });
    // Components cannot be added to a marked object, so these lists hold still during the handlers.
    for (SceneObject* o : tree)
        for (const auto& c : o->components_)
            if (c->live_) Disable(*c);
    for (SceneObject* o : tree)
        for (const auto& c : o->components_)
            if (c->awake_) Guard(*c, "OnDestroy", [&] { c->OnDestroy(); });
    // Handlers may have attached new children to the dying tree; they go with it.
    tree.clear();
    root.VisitTree([&](SceneObject& o) { tree.push_back(&o); });
    root.MarkTreeDestroyed();
    for (SceneObject* o : tree) {
        if (o != &root && o->destroyQueued_) ForgetQueued(o);
        for (const auto& c : o->components_) {
            c->StopAllRoutines();
            c->CancelCalls();
            if (c->destroyQueued_) ForgetQueued(c.get());
            LeaveLists(*c);
        }
    }
    root.transform.DetachFromParent();
    // Free children before parents; each object leaves the table by swap-and-pop.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        SceneObject* o = *it;
        const std::size_t i = o->sceneIndex_;
        if (i + 1 != all_.size()) {
            std::swap(all_[i], all_.back());
            all_[i]->sceneIndex_ = i;
        }
        o->transform.parent_ = nullptr;
        o->transform.children_.clear();
        all_.pop_back();
    }
    tree.clear();
    spareTree_.swap(tree);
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
