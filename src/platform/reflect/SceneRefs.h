#pragma once
// Reference text for live scenes and templates: how "@/Raft/Player" and "@./Body" find their
// targets, and how a target is named from where a value lives.

#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/Value.h"

namespace tide {

class Scene;
class SceneObject;
class Template;

// Follows "A/B/C" down from `level` (the roots, or a template root's children). Each name must be
// unique among its siblings, or the path is ambiguous. `base` is "/" or "./" for messages.
SceneObject* FollowPath(const std::vector<SceneObject*>& level, std::string_view path, std::string_view base,
                        std::string& error);

// The live objects among a scene's roots or a transform's children.
std::vector<SceneObject*> LiveRoots(const Scene& scene);
std::vector<SceneObject*> LiveChildren(const SceneObject& o);

// Names objects from inside `home` (a template, or null for a scene): "@./Body" for objects of the
// same template, "@/Raft/Player" for scene objects, nothing for objects of other templates.
class HomeNamer : public RefNamer {
public:
    explicit HomeNamer(const Template* home) : home_(home) {}
    std::string NameObject(const SceneObject& o) const override;

private:
    const Template* home_;
};

// Resolves references for a value that lives in `scene` (a template store or an ordinary scene).
class LiveResolver : public RefResolver {
public:
    explicit LiveResolver(const Scene* scene);
    SceneObject* FindObject(std::string_view path, std::string& error) override;
    TemplateRef FindTemplate(std::string_view name, std::string& error) override;
    std::shared_ptr<Asset> FindAsset(std::string_view name, std::string& error) override;

private:
    const Scene* main_ = nullptr;
    SceneObject* relativeRoot_ = nullptr;
};

// Shared by the resolvers: "." and "./..." against a template root, "/..." against the roots.
SceneObject* FindObjectFrom(const std::vector<SceneObject*>& roots, SceneObject* relativeRoot, std::string_view path,
                            std::string& error);

}  // namespace tide
