#pragma once
// The templates and data assets that came with a scene's file, by name, and every template made at
// run time for that scene. The scene owns its library; when the scene goes, the library releases its
// templates' trees and clears its assets' fields, so that templates and assets that name each other
// (a fish template whose component names its asset, whose prefab is the template) are freed.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/Asset.h"
#include "platform/reflect/TemplateRef.h"

namespace tide {

class Scene;
class Template;

class SceneLibrary {
public:
    SceneLibrary() = default;
    ~SceneLibrary();
    SceneLibrary(const SceneLibrary&) = delete;
    SceneLibrary& operator=(const SceneLibrary&) = delete;

    TemplateRef FindTemplate(std::string_view name) const;
    std::shared_ptr<Asset> FindAsset(std::string_view name) const;
    template <class T>
    AssetRef<T> FindAsset(std::string_view name) const {
        return AssetRef<T>(std::dynamic_pointer_cast<T>(FindAsset(name)));
    }

    using Templates = std::map<std::string, std::shared_ptr<Template>, std::less<>>;
    using Assets = std::map<std::string, std::shared_ptr<Asset>, std::less<>>;
    const Templates& templates() const { return templates_; }
    const Assets& assets() const { return assets_; }

    // The content of a newly loaded file replaces the named content; what was there before stays
    // alive for the objects that still hold it, until the scene goes.
    void Replace(Templates templates, Assets assets);
    // A template made at run time, released with the scene.
    void Keep(std::shared_ptr<Template> t);

private:
    Templates templates_;
    Assets assets_;
    std::vector<std::shared_ptr<Template>> retiredTemplates_;
    std::vector<std::shared_ptr<Asset>> retiredAssets_;
};

// The scene's library, made on first use.
SceneLibrary& LibraryOf(Scene& scene);
// The scene's library, or null when it has none.
const SceneLibrary* FindLibrary(const Scene& scene);
// Clears a data asset's fields back to its type's defaults (breaks reference cycles).
void ResetAssetFields(Asset& asset);

}  // namespace tide
