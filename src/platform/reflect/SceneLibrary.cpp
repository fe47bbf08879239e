/*
 * Keeps a scene's templates and data assets findable by name and takes them apart when the library
 * is destroyed. Replaced content moves to retired lists, where it can no longer be looked up but
 * is still held for cleanup.
 */
#include "platform/reflect/SceneLibrary.h"

#include "platform/reflect/Value.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"

namespace tide {

// Retired content needs the same treatment as current content, because shared pointers that form a
// circle would not free themselves.
SceneLibrary::~SceneLibrary() {
    auto release = [](const std::shared_ptr<Template>& t) {
        if (t) t->Release();
    };
    for (const auto& [name, t] : templates_) release(t);
    for (const auto& t : retiredTemplates_) release(t);
    for (const auto& [name, a] : assets_)
        if (a) ResetAssetFields(*a);
    for (const auto& a : retiredAssets_)
        if (a) ResetAssetFields(*a);
}

TemplateRef SceneLibrary::FindTemplate(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? TemplateRef() : TemplateRef(it->second);
}

std::shared_ptr<Asset> SceneLibrary::FindAsset(std::string_view name) const {
    auto it = assets_.find(name);
    return it == assets_.end() ? nullptr : it->second;
}

// All old entries retire, including names the new content does not contain.
void SceneLibrary::Replace(Templates templates, Assets assets) {
    for (auto& [name, t] : templates_) retiredTemplates_.push_back(std::move(t));
    for (auto& [name, a] : assets_) retiredAssets_.push_back(std::move(a));
    templates_ = std::move(templates);
    assets_ = std::move(assets);
}

void SceneLibrary::Keep(std::shared_ptr<Template> t) { retiredTemplates_.push_back(std::move(t)); }

SceneLibrary& LibraryOf(Scene& scene) {
    if (!scene.library) scene.library = std::make_shared<SceneLibrary>();
    return *scene.library;
}

const SceneLibrary* FindLibrary(const Scene& scene) { return scene.library.get(); }

// Copies the fields of a newly made instance over the asset; a type that cannot be created is left
// unchanged.
void ResetAssetFields(Asset& asset) {
    const AssetTypeInfo* type = asset.type();
    if (!type || !type->create) return;
    const std::shared_ptr<Asset> fresh = type->create();
    AssignFields(type->fields, fresh.get(), &asset);
}

}  // namespace tide
