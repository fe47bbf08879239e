/*
 * Makes copies of prototype trees and live subtrees, fresh or from a pool. Each template owns a
 * private scene, and a process-wide map leads from that scene back to the template, so that copies
 * of its objects can be sent to the engine's scene instead. The instantiating overloads all end in
 * Copy, which picks the scene, makes the objects, places the root, fills the fields and runs the
 * set-up, in that order and inside one batch. After Release a template has no tree and root()
 * throws.
 */
#include "platform/scene/Template.h"

#include <fmt/format.h>

#include <map>
#include <optional>
#include <utility>

#include "platform/reflect/SceneLibrary.h"
#include "platform/reflect/TreeCopy.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"

namespace tide {
namespace {

// Keyed by the private scene's address. Release must erase the entry before the scene goes, or a
// later scene at the same address would pass for a template's.
std::map<const Scene*, const Template*>& Stores() {
    static std::map<const Scene*, const Template*> stores;
    return stores;
}

// A parent decides the scene. Without one, a source inside a template's store goes to the engine's
// scene, since a copy left in the store would never wake up; other sources are copied into their
// own scene.
Scene& TargetScene(const SceneObject& source, Transform* parent) {
    if (parent) {
        if (!parent->sceneObject().IsAlive())
            throw ContentError(fmt::format("cannot place a copy of {} under {}: it is being destroyed", source.name,
                                           parent->sceneObject().path()));
        return parent->sceneObject().scene();
    }
    if (const Template* t = Template::OfStore(source.scene())) return t->engine().scene();
    return source.scene();
}

// Copies share one TreeCopy, so its lists keep their capacity; a copy made while another is being
// made gets its own.
class BorrowedCopy {
public:
    // own_ must stay declared above copy_: members are initialised in that order, and copy_ may
    // bind to what emplace builds in own_. In a nested copy the spare is busy, so shared_ is false
    // and the destructor leaves the outer copy's claim alone.
    BorrowedCopy() : copy_(spareBusy_ ? own_.emplace() : spare_), shared_(&copy_ == &spare_) {
        if (shared_) spareBusy_ = true;
    }
    ~BorrowedCopy() {
        copy_.Clear();
        if (shared_) spareBusy_ = false;
    }
    BorrowedCopy(const BorrowedCopy&) = delete;
    BorrowedCopy& operator=(const BorrowedCopy&) = delete;
    TreeCopy& operator*() { return copy_; }

private:
    static inline TreeCopy spare_;
    static inline bool spareBusy_ = false;
    std::optional<TreeCopy> own_;
    TreeCopy& copy_;
    bool shared_;
};

// A copy of `source`; with `pooled` (the template whose root it is), one from that template's pool.
SceneObject& Copy(const SceneObject& source, Transform* parent, const glm::vec3* position, const glm::quat* rotation,
                  const Template* pooled = nullptr, bool inWorld = false, CopySetup setup = {}) {
    // A template's copies go to its engine's scene without a parent; its store need not be looked up.
    Scene& scene = pooled && !parent ? pooled->engine().scene() : TargetScene(source, parent);
    // Declared before `borrowed`, so destroyed after it: when this batch ends, the spare is
    // already free for copies that handlers make.
    Scene::Batch batch(scene);
    BorrowedCopy borrowed;
    TreeCopy& copy = *borrowed;
    // A pooled request whose parent lies in a prototype store falls back to a plain copy.
    SceneObject& root = pooled && !scene.isPrototypeStore() ? scene.MakePooled(*pooled, source, parent, copy)
                                                             : copy.Objects(source, scene, parent);
    // A given pose wins over inWorld. `rotation` is read whenever `position` is set, so the two
    // must be passed together.
    if (position)
        root.transform.SetPositionAndRotation(*position, *rotation);
    else if (inWorld)
        detail::KeepPoseAsWorld(root.transform);
    // Follows the making of the objects, because references inside the tree need their copied
    // targets to exist.
    copy.Fields();
    // Inside the batch: the copy's handlers wait until the set-up is done.
    if (setup) setup(root);
    return root;
}

}  // namespace

void ThrowEmptyTemplate() { throw NullRefError("an empty template reference was used"); }

Template::Template(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), store_(std::make_unique<Scene>(engine)) {
    store_->SetPrototypeStore();
    Stores()[store_.get()] = this;
}

Template::~Template() { Release(); }

// A second call finds store_ null and returns, so the destructor may follow an explicit release.
// The store moves to a local first: released() is already true while the objects are being
// destroyed.
void Template::Release() {
    if (!store_) return;
    Stores().erase(store_.get());
    // The objects go without handlers: nothing in a store ever woke up.
    std::unique_ptr<Scene> store = std::move(store_);
    store.reset();
}

const SceneObject& Template::root() const {
    if (!store_ || store_->roots().empty())
        throw NullRefError(fmt::format("template '{}' has no objects any more: its scene is gone", name_));
    return store_->roots().front()->sceneObject();
}

SceneObject& Template::root() { return const_cast<SceneObject&>(std::as_const(*this).root()); }

const Template* Template::OfStore(const Scene& store) {
    auto it = Stores().find(&store);
    return it == Stores().end() ? nullptr : it->second;
}

std::shared_ptr<Template> Template::Create(Scene& scene, std::string name) {
    std::shared_ptr<Template> t(new Template(scene.engine(), std::move(name)));
    t->store_->CreateObject(t->name_);
    LibraryOf(scene).Keep(t);
    return t;
}

// The original may itself sit in a template's store: TargetScene then gives the engine's scene,
// whose library keeps the new template.
std::shared_ptr<Template> Template::FromObject(const SceneObject& original, std::string name) {
    Scene& owner = TargetScene(original, nullptr);
    std::shared_ptr<Template> t(new Template(owner.engine(), name.empty() ? original.name : std::move(name)));
    TreeCopy copy;
    copy.Objects(original, *t->store_, nullptr);
    copy.Fields();
    LibraryOf(owner).Keep(t);
    return t;
}

SceneObject& Instantiate(const Template& tmpl, Transform* parent) {
    return Copy(tmpl.root(), parent, nullptr, nullptr);
}

SceneObject& Instantiate(const Template& tmpl, const glm::vec3& position, const glm::quat& rotation,
                         Transform* parent) {
    return Copy(tmpl.root(), parent, &position, &rotation);
}

SceneObject& Instantiate(const TemplateRef& tmpl, Transform* parent) { return Instantiate(*tmpl, parent); }

SceneObject& Instantiate(const TemplateRef& tmpl, const glm::vec3& position, const glm::quat& rotation,
                         Transform* parent) {
    return Instantiate(*tmpl, position, rotation, parent);
}

SceneObject& InstantiatePooled(const Template& tmpl, Transform* parent, CopySetup setup) {
    // Passing &tmpl is what asks for the pool; the source has to be that same template's root.
    return Copy(tmpl.root(), parent, nullptr, nullptr, &tmpl, false, setup);
}

SceneObject& InstantiatePooled(const Template& tmpl, const glm::vec3& position, const glm::quat& rotation,
                               Transform* parent) {
    return Copy(tmpl.root(), parent, &position, &rotation, &tmpl);
}

SceneObject& InstantiatePooled(const TemplateRef& tmpl, Transform* parent, CopySetup setup) {
    return InstantiatePooled(*tmpl, parent, setup);
}

SceneObject& InstantiatePooled(const TemplateRef& tmpl, const glm::vec3& position, const glm::quat& rotation,
                               Transform* parent) {
    return InstantiatePooled(*tmpl, position, rotation, parent);
}

SceneObject& InstantiateInWorld(const Template& tmpl, Transform& parent, CopySetup setup) {
    return Copy(tmpl.root(), &parent, nullptr, nullptr, nullptr, true, setup);
}

SceneObject& InstantiateInWorld(const TemplateRef& tmpl, Transform& parent, CopySetup setup) {
    return InstantiateInWorld(*tmpl, parent, setup);
}

SceneObject& InstantiatePooledInWorld(const Template& tmpl, Transform& parent, CopySetup setup) {
    // The pool and the world pose are independent choices: `true` only changes how Copy places the
    // root it was handed.
    return Copy(tmpl.root(), &parent, nullptr, nullptr, &tmpl, true, setup);
}

SceneObject& InstantiatePooledInWorld(const TemplateRef& tmpl, Transform& parent, CopySetup setup) {
    return InstantiatePooledInWorld(*tmpl, parent, setup);
}

SceneObject& Instantiate(const SceneObject& original, Transform* parent) {
    return Copy(original, parent, nullptr, nullptr);
}

SceneObject& Instantiate(const SceneObject& original, const glm::vec3& position, const glm::quat& rotation,
                         Transform* parent) {
    return Copy(original, parent, &position, &rotation);
}

}  // namespace tide
