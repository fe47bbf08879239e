#include "platform/scene/SceneObject.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/scene/Scene.h"
#include "platform/scene/ShortCopy.h"

namespace tide {

SceneObject::SceneObject(Scene& scene, std::string n) : name(std::move(n)), scene_(&scene) {}

SceneObject::~SceneObject() = default;

std::string SceneObject::path() const {
    std::string p;
    AppendPath(p);
    return p;
}

void SceneObject::AppendPath(std::string& out) const {
    // Sized first, then filled from the end: one allocation at most, however deep the object is.
    std::size_t n = 0;
    for (const Transform* t = &transform; t; t = t->parent()) n += 1 + t->sceneObject().name.size();
    std::size_t end = out.size() + n;
    out.resize(end, '/');
    char* const text = out.data();
    for (const Transform* t = &transform; t; t = t->parent()) {
        const std::string& part = t->sceneObject().name;
        end -= part.size();
        CopyShort(text + end, part.data(), part.size());  // names are short
        --end;
    }
}

Component& SceneObject::AddComponent(const TypeInfo& type) {
    if (!type.create) throw ContentError(fmt::format("component type {} cannot be created", type.name));
    return Attach(type.create(), type);
}

Component& SceneObject::Attach(std::unique_ptr<Component> c, const TypeInfo& type) {
    if (!IsAlive())
        throw ContentError(fmt::format("cannot add {} to {}: the object is being destroyed", type.name, path()));
    c->object_ = this;
    c->type_ = &type;
    c->sequence_ = NextSequence();
    c->objectActive_ = activeInHierarchy_;
    scene_->NoteStructure();
    Component& ref = *c;
    components_.push_back(std::move(c));
    reshaped_ = true;
    // ... and at one that starts hearing them.
    if (type.triggerHandlers != 0 && triggerListeners_++ == 0) {
        firstListener_ = static_cast<uint32_t>(components_.size() - 1);
        HearingChanged();
    }
    scene_->ComponentAdded(ref);
    return ref;
}

void SceneObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    const bool was = activeInHierarchy_;
    activeSelf_ = active;
    HierarchyActivityChanged(was);
}

void SceneObject::HierarchyActivityChanged(bool wasActive) {
    const Transform* p = transform.parent();
    const bool now = activeSelf_ && (!p || p->sceneObject().activeInHierarchy_);
    if (now == wasActive) {
        SetActiveInHierarchy(now);
        return;
    }
    // Flags first, for the whole subtree, so handlers see a consistent tree. Components marked for
    // destruction get no handler, so they are not collected.
    std::vector<Ref<Component>> affected = scene_->BorrowRefs();
    // Depth first in child order, with a stack of its own rather than a call per object (the shown
    // tail is walked twice a rebuild). The walk runs no handler, so one stack serves every call.
    static std::vector<SceneObject*>& stack = *new std::vector<SceneObject*>;
    const bool rootParentActive = p ? p->sceneObject().activeInHierarchy_ : true;
    stack.push_back(this);
    while (!stack.empty()) {
        SceneObject& o = *stack.back();
        stack.pop_back();
        // A child is only reached from a parent that changed, whose flag is already its new one.
        const bool parentActive = &o == this ? rootParentActive : o.transform.parent()->sceneObject().activeInHierarchy_;
        const bool a = o.activeSelf_ && parentActive;
        if (a == o.activeInHierarchy_ && &o != this) continue;
        o.activeInHierarchy_ = a;
        for (const auto& c : o.components_) {
            c->objectActive_ = a;
            if (c->IsAlive()) affected.emplace_back(c.get());
        }
        const auto& children = o.transform.children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(&(*it)->sceneObject());
    }
    for (const auto& r : affected)
        if (Component* c = r.get()) {
            if (now)
                scene_->SyncActivity(*c);
            else
                scene_->ComponentDeactivated(*c);
        }
    scene_->GiveBack(affected);
}

bool SceneObject::TreeMarked() const {
    if (IsAlive()) return false;
    for (const auto& c : components_)
        if (c->IsAlive()) return false;
    for (const Transform* child : transform.children())
        if (!child->sceneObject().TreeMarked()) return false;
    return true;
}

void SceneObject::MarkTreeDestroyed() {
    // Marked components have left the lists already and never join them again.
    if (TreeMarked()) return;
    // Marking runs no handler, so one text serves every call (never freed: scenes can go at exit).
    static std::string& rootPath = *new std::string;
    rootPath.clear();
    AppendPath(rootPath);
    DeadNames names(rootPath);
    // The whole tree is listed, then marked in one pass.
    static std::vector<DeadNames::Member>& members = *new std::vector<DeadNames::Member>;
    MarkTree(names, DeadNames::kRoot, members);
    names.Mark(members);
    members.clear();
}

void SceneObject::MarkTree(DeadNames& names, uint32_t entry, std::vector<DeadNames::Member>& members) {
    transform.NoteChanged();  // while it is still alive to be named
    static const std::string& unknown = *new std::string("?");  // never freed: dead names outlive scenes
    for (const auto& c : components_) {
        if (!c->IsAlive()) continue;
        // A component's dead name is its object's and its type's: no entry of its own.
        members.push_back({c.get(), entry, c->type_ ? &c->type_->name : &unknown});
        scene_->LeaveLists(*c);
    }
    members.push_back({this, entry, nullptr});
    for (const Transform* child : transform.children()) {
        SceneObject& o = child->sceneObject();
        o.MarkTree(names, names.Add(entry, '/', o.name), members);
    }
}

}  // namespace tide
