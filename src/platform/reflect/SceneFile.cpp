/*
 * Turns scene JSON into live objects and writes a scene back out as JSON. Loading parses the text
 * under fixed limits, then builds the file's objects in a separate staging scene while templates
 * and assets are collected by name. Field values are read in a second pass, so a reference may
 * point forwards, backwards or in a circle. Problems are gathered rather than thrown, and the
 * target scene gets its copies when the error list is empty; otherwise the staged content is
 * dropped. Writing walks the live tree and leaves out values that equal the loader's defaults.
 */
#include "platform/reflect/SceneFile.h"

#include <fmt/format.h>

#include <fstream>
#include <future>
#include <memory>
#include <sstream>

#include "platform/reflect/Fields.h"
#include "platform/reflect/SceneLibrary.h"
#include "platform/reflect/SceneRefs.h"
#include "platform/reflect/TreeCopy.h"
#include "platform/reflect/Value.h"
#include "platform/runtime/Threading.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/storage/UntrustedJson.h"

namespace tide {
namespace {

using json = nlohmann::json;

// Scene files are bigger and deeper than settings: a tree level costs two JSON levels.
constexpr JsonLimits kSceneLimits{16 * 1024 * 1024, 160};
// Objects a file may hold (its templates' included): a short file must not unfold into gigabytes.
constexpr std::size_t kMaxObjects = 100000;

const std::vector<std::string> kTopKeys = {"objects", "templates", "assets"};
const std::vector<std::string> kObjectKeys = {"name",     "tag",   "active",     "position",
                                              "rotation", "scale", "components", "children"};

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

std::string Shown(std::string_view text) { return UntrustedTextForLog(text, 60); }

// A reference path is split at '/' and uses ':' before a component type, so a name holding either
// could not be written in a reference.
bool ValidObjectName(const std::string& n) {
    return !n.empty() && n.find('/') == std::string::npos && n.find(':') == std::string::npos;
}

// Holds the state of a single load and is meant for one call of Run: the pending list is not
// cleared, and a commit moves the template and asset maps away. It is also the resolver that field
// reading calls back into for references.
class Loader : public RefResolver {
public:
    Loader(std::string file, Scene& target, std::filesystem::path folder)
        : file_(std::move(file)), target_(target), folder_(std::move(folder)) {}

    // The document must outlive this call, because the pending entries keep pointers into it.
    SceneLoadResult Run(const json& doc) {
        stage_ = std::make_unique<Scene>(target_.engine());
        // All root objects of the file are made as children of this holder, so its child list
        // serves as the scene root when references are resolved and when the result is copied.
        stageHolder_ = &stage_->CreateObject("@stage");
        stageHolder_->SetActive(false);  // nothing staged ever wakes up

        if (!doc.is_object()) {
            Error({}, "expected an object with \"objects\", \"templates\" and \"assets\", found " + DescribeJson(doc));
        } else {
            CheckKeys(doc, kTopKeys, {});
            // The order of these three does not matter for references, since none is resolved
            // until ApplyFields. It does set the order of the pending entries, and with it the
            // order in which field errors are reported.
            if (doc.contains("assets")) BuildAssets(doc["assets"]);
            if (doc.contains("templates")) BuildTemplates(doc["templates"]);
            if (doc.contains("objects")) BuildObjects(doc["objects"]);
            // Runs even when the build pass found errors, so one load can report bad structure and
            // bad field values together.
            ApplyFields();
            // LoadFiles is handed just the folder, so whatever else an asset needs to find its
            // content must already be in its fields. That is why this follows ApplyFields.
            LoadAssetFiles();
        }
        SceneLoadResult result;
        // A single error is enough to refuse the file; there is no partial load.
        if (errors_.empty())
            result.roots = Commit();
        else
            Discard();
        // The staged originals go after the commit has copied them and turned references to them
        // towards the copies. The holder pointer is dangling from here on.
        stage_.reset();
        result.errors = errors_.Take(file_ + ": ");
        return result;
    }

    // ---- references ----

    SceneObject* FindObject(std::string_view path, std::string& error) override {
        // Looks among the file's own staged objects, not in the target scene, so a file cannot
        // refer to an object that was there before it. The relative root is the one ApplyFields
        // set for the entry being read.
        return FindObjectFrom(LiveChildren(*stageHolder_), relativeRoot_, path, error);
    }

    // A template whose body turned out not to be an object is still in the map, so references to
    // it resolve and add no further errors.
    TemplateRef FindTemplate(std::string_view name, std::string& error) override {
        auto it = templates_.find(name);
        if (it != templates_.end()) return TemplateRef(it->second);
        std::vector<std::string> names;
        for (const auto& [n, t] : templates_) names.push_back(n);
        error = fmt::format("no template '{}' in the file{}", Shown(name), Near("templates", name, names));
        return {};
    }

    // An asset that failed in BuildAssets was not put in the map, so each reference to it is
    // reported here as well.
    std::shared_ptr<Asset> FindAsset(std::string_view name, std::string& error) override {
        auto it = assets_.find(name);
        if (it != assets_.end()) return it->second;
        std::vector<std::string> names;
        for (const auto& [n, a] : assets_) names.push_back(n);
        error = fmt::format("no data asset '{}' in the file{}", Shown(name), Near("assets", name, names));
        return nullptr;
    }

private:
    // One component or asset waiting for its field values. The pointers are borrowed: the owner
    // lives in the stage, a template or the asset map, and the JSON belongs to the caller of Run.
    struct PendingFields {
        // Must be the address of the Component or Asset base, since the type is lost in the void
        // pointer and the field list works out member addresses from it.
        void* owner;              // the Component or Asset base
        const FieldList* fields;  // its type's fields
        Behaviour* behaviour;     // for "enabled"; null for assets and plain components
        bool isComponent;
        const json* j;
        std::string where;           // "/Raft/Player components[0] FishCatcher"
        SceneObject* relativeRoot;  // the template root, inside a template
    };

    // Gives text to append to an error, such as "; templates near it: Tuna", or an empty string
    // when no name is close.
    static std::string Near(std::string_view what, std::string_view name, const std::vector<std::string>& names) {
        const auto near = NearNames(name, names);
        return near.empty() ? std::string() : fmt::format("; {} near it: {}", what, Join(near));
    }

    // With a place the line reads "game.json: /Raft: message"; without one it is "game.json:
    // message".
    void Error(const std::string& where, std::string_view message) {
        errors_.Add(where.empty() ? fmt::format("{}: {}", file_, message)
                                  : fmt::format("{}: {}: {}", file_, where, message));
    }

    // False, with an error, for a list past the cap every list of the format has (it is not read in part).
    bool WithinListCap(const json& list, const std::string& where, const char* key) {
        // A list of exactly kMaxListEntries entries is still accepted.
        if (list.size() <= kMaxListEntries) return true;
        Error(where, fmt::format("\"{}\" is a list of {} entries, longer than the limit of {}", key, list.size(),
                                 kMaxListEntries));
        return false;
    }

    // False, once, when the file holds more objects than a scene may.
    bool Count(const std::string& where) {
        // The counter keeps rising after the cap, and the equality makes the error appear once:
        // call 100000 returns true, call 100001 reports and returns false, and later calls return
        // false silently.
        if (++objects_ == kMaxObjects + 1)
            Error(where, fmt::format("the file holds more than {} objects; the rest are not read", kMaxObjects));
        return objects_ <= kMaxObjects;
    }

    // Expects an object, because it asks each entry for its key; the callers check that first. It
    // carries on after an unknown key, so one pass names them all.
    void CheckKeys(const json& j, const std::vector<std::string>& known, const std::string& where) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (key.starts_with("//") || std::find(known.begin(), known.end(), key) != known.end()) continue;
            const auto near = NearNames(key, known);
            Error(where, near.empty() ? fmt::format("unknown key '{}'; the keys here are: {}", Shown(key), Join(known))
                                      : fmt::format("unknown key '{}'; keys near it: {}", Shown(key), Join(near)));
        }
    }

    // ---- pass 1: objects, components, templates and assets, without field values ----

    void BuildAssets(const json& j) {
        if (!j.is_object()) return Error("assets", "expected an object of name -> asset, found " + DescribeJson(j));
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& name = it.key();
            if (name.starts_with("//")) continue;
            const std::string where = "asset:" + Shown(name);
            const json& a = *it;
            // Comment keys were skipped above, so an empty name here is a real entry that no
            // reference could name.
            if (name.empty()) {
                Error("assets", "an asset needs a non-empty name");
                continue;
            }
            if (!a.is_object()) {
                Error(where, "expected an object with a \"type\", found " + DescribeJson(a));
                continue;
            }
            const AssetTypeInfo* type = FindType<AssetRegistry>(a, where, "data asset type");
            if (!type) continue;
            if (!type->create) {
                Error(where, fmt::format("data asset type {} cannot be created", type->name));
                continue;
            }
            std::shared_ptr<Asset> asset = type->create();
            asset->SetName(name);
            // The raw pointer is taken before the shared pointer is moved into the map, as the
            // local one is null afterwards. The asset itself does not move, so the pending entry
            // stays valid.
            pending_.push_back({asset.get(), &type->fields, nullptr, false, &a, where + " " + type->name, nullptr});
            assets_[name] = std::move(asset);
        }
    }

    void BuildTemplates(const json& j) {
        if (!j.is_object())
            return Error("templates", "expected an object of name -> root object, found " + DescribeJson(j));
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& name = it.key();
            if (name.starts_with("//")) continue;
            if (!ValidObjectName(name)) {
                Error("templates", fmt::format("a template's name must be non-empty and without '/' or ':', found "
                                               "'{}'",
                                               Shown(name)));
                continue;
            }
            // Stops the whole loop rather than skipping one template, because with the cap reached
            // no later object could be read either.
            if (!Count("template:" + Shown(name))) return;
            // Templates are created for the target scene from the start, unlike the staged
            // objects. A commit therefore hands them over as they are, and a refused file has to
            // release them explicitly.
            std::shared_ptr<Template> t = Template::Create(target_, name);
            made_.push_back(t);
            // Entered before the body is checked, under the key from the file. A "name" inside the
            // body renames the root object below but leaves this key alone, so "@template:Tuna"
            // still finds a template whose root is called "Fish".
            templates_[name] = t;
            const std::string where = "template:" + Shown(name);
            if (!it->is_object()) {
                Error(where, "expected an object, found " + DescribeJson(*it));
                continue;
            }
            SceneObject& root = t->root();
            if (it->contains("name")) {
                const json& n = (*it)["name"];
                if (!n.is_string() || !ValidObjectName(n.get<std::string>()))
                    Error(where, "\"name\" must be a non-empty string without '/' or ':', found " + DescribeJson(n));
                else
                    root.name = n.get<std::string>();
            }
            // The root is passed as its own relative root, which gives "@." and "@./Body" their
            // meaning for all components below it.
            FillObject(root, *it, where, &root);
        }
    }

    void BuildObjects(const json& j) {
        if (!j.is_array()) return Error("objects", "expected a list of objects, found " + DescribeJson(j));
        if (!WithinListCap(j, "", "objects")) return;
        // The empty parent path makes a root's place "/Raft", and the null relative root makes a
        // "./" reference outside templates an error.
        for (std::size_t i = 0; i < j.size(); ++i)
            BuildObject(j[i], *stageHolder_, "", fmt::format("objects[{}]", i), nullptr);
    }

    // A child object: `parentPath` is "" for roots, "/Raft" or "template:Tuna/Body" below them.
    void BuildObject(const json& j, SceneObject& parent, const std::string& parentPath, const std::string& slot,
                     SceneObject* relativeRoot) {
        if (!j.is_object()) return Error(slot, "expected an object, found " + DescribeJson(j));
        if (!Count(slot)) return;
        // An object without a usable name is still built, as "?", so that its components and
        // children are checked in the same load. The error already recorded keeps it out of the
        // target scene.
        std::string name = "?";
        // Errors name the slot, such as "objects[2]", until the name is known to be valid; from
        // then on they name the path, such as "/Raft/Player".
        std::string where = slot;
        if (!j.contains("name")) {
            // The type test has to come first in the condition below, since get<std::string>()
            // throws on a value of another type.
            Error(slot, "an object needs a \"name\"");
        } else if (const json& n = j["name"]; !n.is_string() || !ValidObjectName(n.get<std::string>())) {
            Error(slot, "\"name\" must be a non-empty string without '/' or ':', found " + DescribeJson(n));
        } else {
            name = n.get<std::string>();
            where = parentPath + "/" + Shown(name);
        }
        // The object is made in its parent's scene, which is the stage for scene objects and the
        // template's own store for template children, so one function serves both.
        SceneObject& o = parent.scene().CreateObject(name, &parent);
        FillObject(o, j, where, relativeRoot);
    }

    // Applies the keys shared by scene objects and template roots; "name" is left to the callers,
    // because it is handled differently for each. A key that is absent leaves the value the object
    // was created with. The read context has no resolver, as none of these keys takes a reference.
    void FillObject(SceneObject& o, const json& j, const std::string& where, SceneObject* relativeRoot) {
        CheckKeys(j, kObjectKeys, where);
        ReadContext ctx(errors_, file_ + ": " + where, nullptr);
        if (j.contains("tag")) {
            auto s = ctx.Field("tag");
            Codec<std::string>::Read(j["tag"], o.tag, ctx);
        }
        if (j.contains("active")) {
            bool active = true;
            auto s = ctx.Field("active");
            Codec<bool>::Read(j["active"], active, ctx);
            o.SetActive(active);
        }
        // Transform values are read into a local that starts at the current value and then go
        // through the setter; the tag above is a plain member and is read in place.
        if (j.contains("position")) {
            glm::vec3 p = o.transform.localPosition();
            auto s = ctx.Field("position");
            Codec<glm::vec3>::Read(j["position"], p, ctx);
            o.transform.SetLocalPosition(p);
        }
        if (j.contains("rotation")) {
            glm::quat q = o.transform.localRotation();
            auto s = ctx.Field("rotation");
            Codec<glm::quat>::Read(j["rotation"], q, ctx);
            o.transform.SetLocalRotation(q);
        }
        if (j.contains("scale")) {
            glm::vec3 v = o.transform.localScale();
            auto s = ctx.Field("scale");
            Codec<glm::vec3>::Read(j["scale"], v, ctx);
            o.transform.SetLocalScale(v);
        }
        // An object's own components are queued before those of its children, so field errors come
        // out in the order of the tree, parents first.
        if (j.contains("components")) {
            const json& list = j["components"];
            if (!list.is_array())
                Error(where, "\"components\" must be a list, found " + DescribeJson(list));
            else if (WithinListCap(list, where, "components"))
                for (std::size_t i = 0; i < list.size(); ++i)
                    BuildComponent(list[i], o, fmt::format("{} components[{}]", where, i), relativeRoot);
        }
        // Recursion depth is bounded by the nesting limit of the parse: 160 JSON levels at two for
        // each tree level allow about 80 generations.
        if (j.contains("children")) {
            const json& list = j["children"];
            if (!list.is_array())
                Error(where, "\"children\" must be a list, found " + DescribeJson(list));
            else if (WithinListCap(list, where, "children"))
                for (std::size_t i = 0; i < list.size(); ++i)
                    BuildObject(list[i], o, where, fmt::format("{} children[{}]", where, i), relativeRoot);
        }
    }

    void BuildComponent(const json& j, SceneObject& o, const std::string& where, SceneObject* relativeRoot) {
        if (!j.is_object()) return Error(where, "expected an object with a \"type\", found " + DescribeJson(j));
        const TypeInfo* type = FindType<TypeRegistry>(j, where, "component type");
        if (!type) return;
        if (!type->create) return Error(where, fmt::format("component type {} cannot be created", type->name));
        Component& c = o.AddComponent(*type);
        // The cast gives null for a component that is not a Behaviour, which is how ApplyFields
        // later knows that an "enabled" key is an error. The reference to the added component is
        // kept as a raw pointer, so staged components must stay in place until the fields are
        // applied.
        pending_.push_back(
            {&c, &type->fields, dynamic_cast<Behaviour*>(&c), true, &j, where + " " + type->name, relativeRoot});
    }

    // The registered type named by j["type"], or null with an error.
    template <class Registry>
    auto FindType(const json& j, const std::string& where, std::string_view what) -> decltype(Registry::Find("")) {
        // The return type follows the registry's Find, so the same checks serve component types
        // and asset types. On null the error has been recorded, and callers just skip the entry.
        if (!j.contains("type")) {
            Error(where, fmt::format("needs a \"type\" (a registered {})", what));
            return nullptr;
        }
        const json& t = j["type"];
        if (!t.is_string()) {
            Error(where, fmt::format("\"type\" must be the name of a {}, found {}", what, DescribeJson(t)));
            return nullptr;
        }
        // Borrows the string inside the document instead of copying it; the type test above is
        // needed because get_ref throws on a mismatch.
        const std::string& name = t.get_ref<const std::string&>();
        if (auto* found = Registry::Find(name)) return found;
        const auto near = Registry::Near(name);
        Error(where, near.empty() ? fmt::format("unknown {} '{}'", what, Shown(name))
                                  : fmt::format("unknown {} '{}'; known types near it: {}", what, Shown(name),
                                                Join(near)));
        return nullptr;
    }

    // ---- pass 2: field values, now that every object, template and asset exists ----

    void ApplyFields() {
        for (const PendingFields& p : pending_) {
            // Set for each entry before its fields are read, because FindObject is called back
            // from inside ReadFields and has no other way to know which template, if any, it is
            // in.
            relativeRoot_ = p.relativeRoot;
            ReadContext ctx(errors_, file_ + ": " + p.where, this);
            if (!p.isComponent) {
                ReadFields(*p.fields, p.owner, *p.j, ctx, {"type"});
            } else {
                // "type" and "enabled" are not fields of the component, so they are named here as
                // keys that are dealt with outside the field list.
                ReadFields(*p.fields, p.owner, *p.j, ctx, {"type", "enabled"});
                if (p.j->contains("enabled")) {
                    auto s = ctx.Field("enabled");
                    if (!p.behaviour) {
                        ctx.Error("this component has no enabled flag (only behaviours do)");
                    } else {
                        bool enabled = true;
                        Codec<bool>::Read((*p.j)["enabled"], enabled, ctx);
                        p.behaviour->SetEnabled(enabled);
                    }
                }
            }
            // Looks for required fields still unset after reading. With a required "player",
            // leaving the key out reports it as missing and null reports it as null, while an
            // unresolved "@/Nobody" adds nothing because reading it already gave an error.
            for (const FieldInfo& f : p.fields->fields) {
                if (!f.required || f.type->isSet(f.In(p.owner))) continue;
                const bool given = p.j->contains(f.name) && !(*p.j)[f.name].is_null();
                if (given) continue;  // it failed to resolve, and said so
                auto s = ctx.Field(f.name);
                ctx.Error(p.j->contains(f.name) ? "a required reference is null" : "a required reference is missing");
            }
        }
        // Keeps a later lookup from resolving "./" against the last entry's template.
        relativeRoot_ = nullptr;
    }

    // The pictures decode side by side (they are most of a scene's load); problems are reported in
    // the assets' order all the same.
    void LoadAssetFiles() {
        // With async each asset loads as its own task, so LoadFiles of different assets may run at
        // the same time and must not share unguarded state. With deferred each load runs on this
        // thread when its result is asked for.
        const auto launch = kDefaultThreading == Threading::Background ? std::launch::async : std::launch::deferred;
        std::vector<std::future<std::string>> reads;
        reads.reserve(assets_.size());
        for (const auto& entry : assets_) {
            Asset* a = entry.second.get();
            // The plain pointer is enough because the map holds the asset until all results are
            // collected, and the folder is copied into the task.
            reads.push_back(std::async(launch, [a, folder = folder_] { return a->LoadFiles(folder); }));
        }
        std::size_t i = 0;
        // Walks the same unchanged map as the loop above, so result i belongs to the i-th asset
        // whichever task finished first. An empty string means success.
        for (const auto& [name, a] : assets_) {
            const std::string why = reads[i++].get();
            if (!why.empty())
                Error(fmt::format("asset:{} {}", Shown(name), a->type() ? a->type()->name : "?"), why);
        }
    }

    // ---- pass 3: into the scene, or nothing at all ----

    std::vector<SceneObject*> Commit() {
        std::vector<SceneObject*> roots;
        // Stays open until this function returns, so the library below is already filled when the
        // batch ends and creation handlers can find the file's templates and assets.
        Scene::Batch batch(target_);
        TreeCopy copy;
        // All trees are copied before any field: a component under "/A" may name an object under
        // "/B", whose copy has to exist by then.
        for (SceneObject* r : LiveChildren(*stageHolder_)) roots.push_back(&copy.Objects(*r, target_, nullptr));
        copy.Fields();
        // Templates and assets that named staged objects now name their copies.
        for (const auto& [name, t] : templates_)
            t->root().VisitTree([&](SceneObject& o) {
                // The template's components are changed in place; they were not copied, so they
                // would otherwise keep naming staged objects that are about to be destroyed.
                for (const auto& c : o.components()) RemapFields(c->type().fields, c.get(), copy.context());
            });
        for (const auto& [name, a] : assets_)
            if (const AssetTypeInfo* type = a->type()) RemapFields(type->fields, a.get(), copy.context());
        // Must come after the remapping, because the move takes the contents of both maps.
        LibraryOf(target_).Replace(std::move(templates_), std::move(assets_));
        return roots;
    }

    // Dropping the maps alone would not free everything: a template's component can hold an asset
    // whose field holds that template. Releasing the trees and resetting the asset fields breaks
    // such circles first.
    void Discard() {
        for (const auto& t : made_) t->Release();
        for (const auto& [name, a] : assets_) ResetAssetFields(*a);
        templates_.clear();
        assets_.clear();
    }

    std::string file_;
    Scene& target_;
    std::filesystem::path folder_;
    ErrorSink errors_;
    std::size_t objects_ = 0;
    std::unique_ptr<Scene> stage_;
    // Owned by the stage and valid only as long as it is.
    SceneObject* stageHolder_ = nullptr;
    SceneLibrary::Templates templates_;
    SceneLibrary::Assets assets_;
    // Every template created by this load, kept so that Discard can release each one.
    std::vector<std::shared_ptr<Template>> made_;
    std::vector<PendingFields> pending_;
    SceneObject* relativeRoot_ = nullptr;
};

// ---- writing ----

json WriteObject(const SceneObject& o) {
    // The omitted values must match what the loader assumes for an absent key; changing a default
    // on one side alone would alter scenes on a round trip.
    json j = json::object();
    j["name"] = o.name;
    if (o.tag != "Untagged") j["tag"] = o.tag;
    // Uses the object's own flag, so a child that is off merely because its parent is off is not
    // written as inactive.
    if (!o.activeSelf()) j["active"] = false;
    const WriteContext none;
    const Transform& t = o.transform;
    if (t.localPosition() != glm::vec3(0)) j["position"] = Codec<glm::vec3>::Write(t.localPosition(), none);
    // Compared in written form, as three angles rather than a quaternion. JSON numbers compare by
    // value, so 0.0 equals the integer 0 here.
    const json rotation = Codec<glm::quat>::Write(t.localRotation(), none);
    if (rotation != json::array({0, 0, 0})) j["rotation"] = rotation;
    if (t.localScale() != glm::vec3(1)) j["scale"] = Codec<glm::vec3>::Write(t.localScale(), none);
    json components = json::array();
    // Components and children that are no longer alive can still be in the lists, and are left out
    // of the file.
    for (const auto& c : o.components())
        if (c->IsAlive()) components.push_back(DumpComponent(*c));
    if (!components.empty()) j["components"] = std::move(components);
    json children = json::array();
    for (const Transform* child : t.children())
        if (child->sceneObject().IsAlive()) children.push_back(WriteObject(child->sceneObject()));
    if (!children.empty()) j["children"] = std::move(children);
    return j;
}

}  // namespace

std::string SceneLoadResult::Report() const {
    std::string out;
    for (const auto& e : errors) out += (out.empty() ? "" : "\n") + e;
    return out;
}

// A parse failure returns a single error before a Loader exists, so the scene is untouched. The
// parsed document is a local that lives until Run returns, as the Loader requires.
SceneLoadResult SceneFile::LoadText(std::string_view text, Scene& scene, std::string_view source,
                                   const std::filesystem::path& folder) {
    const std::string file = UntrustedTextForLog(source, 200);
    JsonParseResult parsed = ParseUntrustedJson(text, kSceneLimits);
    if (!parsed.ok()) {
        SceneLoadResult r;
        r.errors.push_back(fmt::format("{}: {}", file, parsed.error));
        return r;
    }
    return Loader(file, scene, folder).Run(parsed.value);
}

SceneLoadResult SceneFile::Load(const std::filesystem::path& path, Scene& scene) {
    const std::string file = path.string();
    std::error_code ec;
    // The error_code form turns a missing or unreadable path into an error line instead of an
    // exception.
    const auto size = std::filesystem::file_size(path, ec);
    SceneLoadResult r;
    if (ec) {
        r.errors.push_back(fmt::format("{}: cannot be read ({})", UntrustedTextForLog(file, 200), ec.message()));
        return r;
    }
    // Checked before reading, so an oversized file is not pulled into memory first. A file of
    // exactly 16777216 bytes passes.
    if (size > kSceneLimits.maxBytes) {
        r.errors.push_back(fmt::format("{}: the file is {} bytes, more than the limit of {}",
                                       UntrustedTextForLog(file, 200), size, kSceneLimits.maxBytes));
        return r;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in) {
        r.errors.push_back(fmt::format("{}: cannot be read", UntrustedTextForLog(file, 200)));
        return r;
    }
    // The scene file's own folder is passed on, so asset files are found beside it whatever the
    // working directory is.
    return LoadText(text.str(), scene, file, path.parent_path());
}

// "objects" is written even when empty, while "templates" and "assets" appear only with content.
// Content retired by a later load is not written, as the library lists just the current names.
json SceneFile::Write(const Scene& scene) {
    json out = json::object();
    json objects = json::array();
    for (SceneObject* o : LiveRoots(scene)) objects.push_back(WriteObject(*o));
    out["objects"] = std::move(objects);
    if (const SceneLibrary* lib = FindLibrary(scene)) {
        json templates = json::object();
        for (const auto& [name, t] : lib->templates()) {
            if (!t || t->released()) continue;
            json root = WriteObject(t->root());
            // The loader names a template's root after its key, so the name is kept only when it
            // differs.
            if (root["name"] == name) root.erase("name");
            templates[name] = std::move(root);
        }
        if (!templates.empty()) out["templates"] = std::move(templates);
        json assets = json::object();
        // An asset without a type is skipped, since the loader could not recreate it without
        // "type".
        for (const auto& [name, a] : lib->assets())
            if (a && a->type()) assets[name] = DumpAsset(*a);
        if (!assets.empty()) out["assets"] = std::move(assets);
    }
    return out;
}

}  // namespace tide
