/*
 * Resolves reference paths to objects and produces such paths from objects. A path is first sorted
 * into scene-root or template-root form, then walked one name at a time through live objects, with
 * failures described in an error string next to a null result. The file loader supplies its own
 * root list to this walk, while LiveResolver supplies the roots of a running scene and looks up
 * templates and assets in that scene's library.
 */
#include "platform/reflect/SceneRefs.h"

#include <fmt/format.h>

#include "platform/reflect/SceneLibrary.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/storage/UntrustedJson.h"

namespace tide {
namespace {

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

std::string NearSuffix(std::string_view what, std::string_view name, const std::vector<std::string>& candidates) {
    const auto near = NearNames(name, candidates);
    return near.empty() ? std::string() : fmt::format("; {} near it: {}", what, Join(near));
}

}  // namespace

// Objects that are no longer alive are left out, so they neither match a name nor make one
// ambiguous.
std::vector<SceneObject*> LiveRoots(const Scene& scene) {
    std::vector<SceneObject*> out;
    for (Transform* t : scene.roots())
        if (t->sceneObject().IsAlive()) out.push_back(&t->sceneObject());
    return out;
}

std::vector<SceneObject*> LiveChildren(const SceneObject& o) {
    std::vector<SceneObject*> out;
    for (Transform* t : o.transform.children())
        if (t->sceneObject().IsAlive()) out.push_back(&t->sceneObject());
    return out;
}

// Walks "Raft/Player" with base "/" by finding Raft in the given level, then Player among Raft's
// children. The base must end in '/' because it is extended and trimmed for error texts.
SceneObject* FollowPath(const std::vector<SceneObject*>& level, std::string_view path, std::string_view base,
                        std::string& error) {
    std::vector<SceneObject*> candidates = level;
    std::string walked(base);  // "/Raft/" or "./Body/"
    SceneObject* current = nullptr;
    while (true) {
        // Without a further slash this is npos, and substr then takes the whole rest as the last
        // name. A trailing slash, as in "Raft/", leaves an empty name for the next round and is an
        // error.
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        if (name.empty()) {
            error = "names nothing: the path has an empty name in it";
            return nullptr;
        }
        std::vector<SceneObject*> matches;
        for (SceneObject* o : candidates)
            if (o->name == name) matches.push_back(o);
        // Drops the final slash for display, so "/Raft/" is shown as "/Raft".
        const std::string under = walked == "/"    ? "the scene root"
                                  : walked == "./" ? "the template root"
                                                   : walked.substr(0, walked.size() - 1);
        if (matches.empty()) {
            std::vector<std::string> names;
            for (SceneObject* o : candidates) names.push_back(o->name);
            error = fmt::format("names nothing: no object '{}' under {}{}", UntrustedTextForLog(name), under,
                                NearSuffix("objects", name, names));
            return nullptr;
        }
        // Refuses to choose between siblings of the same name, because the first match would
        // depend on their order.
        if (matches.size() > 1) {
            error = fmt::format("is ambiguous: {} objects are called '{}' under {}; give them distinct names",
                                matches.size(), UntrustedTextForLog(name), under);
            return nullptr;
        }
        current = matches.front();
        if (slash == std::string_view::npos) return current;
        walked += std::string(name) + "/";
        path.remove_prefix(slash + 1);
        candidates = LiveChildren(*current);
    }
}

// Takes the path without its '@'. "." is the template root itself, "./Body" starts at that root's
// children, and "/Raft" starts at the given roots; a lone "/" or "./" fails on its empty name.
SceneObject* FindObjectFrom(const std::vector<SceneObject*>& roots, SceneObject* relativeRoot, std::string_view path,
                            std::string& error) {
    if (path == "." || path.starts_with("./")) {
        if (!relativeRoot) {
            error = "is relative to a template root, and this is not inside a template: write a path from the scene "
                    "root, \"@/...\"";
            return nullptr;
        }
        if (path == ".") return relativeRoot;
        return FollowPath(LiveChildren(*relativeRoot), path.substr(2), "./", error);
    }
    if (path.starts_with("/")) return FollowPath(roots, path.substr(1), "/", error);
    error = "is not a path: it starts with \"/\" (from the scene root) or \"./\" (from the template root)";
    return nullptr;
}

// Returns an empty string when no reference can be written, as for an object inside a template
// other than the home one.
std::string HomeNamer::NameObject(const SceneObject& o) const {
    const Template* t = Template::OfStore(o.scene());
    if (!t) return "@" + o.path();
    if (t != home_) return {};
    const SceneObject& root = t->root();
    std::string rel;
    // Climbs from the object to the template root, putting each name in front: Head, then Body,
    // gives "@./Body/Head". The root itself takes no step and gives "@.".
    for (const SceneObject* x = &o; x != &root;) {
        const Transform* parent = x->transform.parent();
        if (!parent) return {};  // not below the root
        rel.insert(0, "/" + x->name);
        x = &parent->sceneObject();
    }
    return "@." + rel;
}

// For a scene that is a template's store, "/" paths look in the engine's scene and "./" paths
// start at the template's root. With no scene at all, lookups fail with an error.
LiveResolver::LiveResolver(const Scene* scene) {
    if (!scene) return;
    if (const Template* t = Template::OfStore(*scene)) {
        main_ = &t->engine().scene();
        relativeRoot_ = &const_cast<Template*>(t)->root();
    } else {
        main_ = scene;
    }
}

SceneObject* LiveResolver::FindObject(std::string_view path, std::string& error) {
    if (!main_) {
        error = "names nothing: there is no scene to look in";
        return nullptr;
    }
    return FindObjectFrom(LiveRoots(*main_), relativeRoot_, path, error);
}

// A scene without a library is treated like one with no templates, and the error then has no
// suggestions.
TemplateRef LiveResolver::FindTemplate(std::string_view name, std::string& error) {
    const SceneLibrary* lib = main_ ? FindLibrary(*main_) : nullptr;
    TemplateRef t = lib ? lib->FindTemplate(name) : TemplateRef();
    if (!t) {
        std::vector<std::string> names;
        if (lib)
            for (const auto& [n, x] : lib->templates()) names.push_back(n);
        error = fmt::format("no template '{}'{}", UntrustedTextForLog(name), NearSuffix("templates", name, names));
    }
    return t;
}

std::shared_ptr<Asset> LiveResolver::FindAsset(std::string_view name, std::string& error) {
    const SceneLibrary* lib = main_ ? FindLibrary(*main_) : nullptr;
    std::shared_ptr<Asset> a = lib ? lib->FindAsset(name) : nullptr;
    if (!a) {
        std::vector<std::string> names;
        if (lib)
            for (const auto& [n, x] : lib->assets()) names.push_back(n);
        error = fmt::format("no data asset '{}'{}", UntrustedTextForLog(name), NearSuffix("assets", name, names));
    }
    return a;
}

}  // namespace tide
