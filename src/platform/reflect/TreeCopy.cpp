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
        if (child->gameObject().IsAlive()) CheckCreatable(child->gameObject());
}

}  // namespace

SceneObject& TreeCopy::Objects(const SceneObject& source, Scene& scene, Transform* parent) {
    CheckCreatable(source);
    return CopyObject(source, scene, parent);
}

SceneObject& TreeCopy::CopyObject(const SceneObject& source, Scene& scene, Transform* parent) {
    SceneObject& copy = scene.CreateObject(source.name, parent ? &parent->gameObject() : nullptr);
    map_[&source] = &copy;
    copy.tag = source.tag;
    copy.transform.SetLocalPosition(source.transform.localPosition());
    copy.transform.SetLocalRotation(source.transform.localRotation());
    copy.transform.SetLocalScale(source.transform.localScale());
    // Activity first, so that nothing below an inactive copy wakes up when the batch closes.
    copy.SetActive(source.activeSelf());
    for (const auto& c : source.components()) {
        if (!c->IsAlive()) continue;
        Component& made = copy.AddComponent(c->type());
        if (const auto* b = detail::As<const Behaviour>(c.get()))
            static_cast<Behaviour&>(made).SetEnabled(b->enabled());
        map_[c.get()] = &made;
        components_.emplace_back(c.get(), &made);
    }
    for (const Transform* child : source.transform.children())
        if (child->gameObject().IsAlive()) CopyObject(child->gameObject(), scene, &copy.transform);
    return copy;
}

void TreeCopy::Fields() {
    for (const auto& [from, to] : components_) {
        const FieldList& fields = from->type().fields;
        AssignFields(fields, static_cast<const Component*>(from), static_cast<Component*>(to));
        RemapFields(fields, static_cast<Component*>(to), context_);
    }
    components_.clear();
}

}  // namespace tide
