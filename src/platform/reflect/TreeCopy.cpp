#include "platform/reflect/TreeCopy.h"

#include <fmt/format.h>

#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace tide {
namespace {

void CheckCreatable(const SceneObject& o) {
    for (const auto& c : o.components())
        if (c->IsAlive() && !c->type().create)
            throw ContentError(fmt::format("cannot copy {}: component type {} cannot be created", o.path(),
                                           c->type().name));
    for (const Transform* child : o.transform.children())
        if (child->sceneObject().IsAlive()) CheckCreatable(child->sceneObject());
}

// Whether a value of this type can hold a reference to an object, the only thing the map from
// originals to copies is for. Records always have a remap step, so they are looked into.
bool HoldsReferences(const ValueType& t, int depth = 0) {
    if (!t.remap) return false;
    if (depth > 16) return true;  // a type that holds itself: assume it does
    if (t.kind == ValueKind::Record && t.record) {
        for (const FieldInfo& f : t.record().fields)
            if (HoldsReferences(*f.type, depth + 1)) return true;
        return false;
    }
    if (t.kind == ValueKind::List && t.element) return HoldsReferences(t.element(), depth + 1);
    return true;
}

bool HoldsReferences(const FieldList& fields) {
    if (fields.holdsReferences < 0) {
        fields.holdsReferences = 0;
        for (const FieldInfo& f : fields.fields)
            if (HoldsReferences(*f.type)) fields.holdsReferences = 1;
    }
    return fields.holdsReferences != 0;
}

}  // namespace

SceneObject& TreeCopy::Objects(const SceneObject& source, Scene& scene, Transform* parent) {
    CheckCreatable(source);
    return CopyObject(source, scene, parent);
}

SceneObject& TreeCopy::CopyObject(const SceneObject& source, Scene& scene, Transform* parent) {
    SceneObject& copy = scene.CreateObject(source.name, parent ? &parent->sceneObject() : nullptr);
    copied_.emplace_back(&source, &copy);
    copy.tag = source.tag;
    copy.transform.SetLocalPosition(source.transform.localPosition());
    copy.transform.SetLocalRotation(source.transform.localRotation());
    copy.transform.SetLocalScale(source.transform.localScale());
    // Activity first, so that nothing below an inactive copy wakes up when the batch closes.
    copy.SetActive(source.activeSelf());
    copy.ReserveComponents(source.components().size());
    for (const auto& c : source.components()) {
        if (!c->IsAlive()) continue;
        Component& made = copy.AddComponent(c->type());
        if (const auto* b = detail::As<const Behaviour>(c.get()))
            static_cast<Behaviour&>(made).SetEnabled(b->enabled());
        copied_.emplace_back(c.get(), &made);
        components_.emplace_back(c.get(), &made);
    }
    for (const Transform* child : source.transform.children())
        if (child->sceneObject().IsAlive()) CopyObject(child->sceneObject(), scene, &copy.transform);
    return copy;
}

void TreeCopy::FillMap() const {
    for (; mapped_ < copied_.size(); ++mapped_) map_[copied_[mapped_].first] = copied_[mapped_].second;
}

void TreeCopy::Fields() {
    for (const auto& [from, to] : components_) {
        const FieldList& fields = from->type().fields;
        AssignFields(fields, static_cast<const Component*>(from), static_cast<Component*>(to));
        if (!HoldsReferences(fields)) continue;
        FillMap();
        RemapFields(fields, static_cast<Component*>(to), context_);
    }
    components_.clear();
}

const CopyContext& TreeCopy::context() const {
    FillMap();
    return context_;
}

void TreeCopy::Clear() {
    copied_.clear();
    mapped_ = 0;
    if (!map_.empty()) map_.clear();  // clearing wipes every bucket, even of an empty map
    components_.clear();
}

}  // namespace tide
