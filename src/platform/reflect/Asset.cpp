/*
 * Keeps the data asset types that can be looked up at run time, in two maps filled together: one
 * by name for text, one by type id for a live object.
 */
#include "platform/reflect/Asset.h"

#include <fmt/format.h>

#include <map>

namespace tide {
namespace {

struct AssetTypes {
    std::map<std::string, const AssetTypeInfo*, std::less<>> byName;
    std::map<std::type_index, const AssetTypeInfo*> byId;
};

// A function-local static, so the maps exist when the first TIDE_ASSET registration runs during
// static initialisation.
AssetTypes& Types() {
    static AssetTypes types;
    return types;
}

}  // namespace

const AssetTypeInfo* Asset::type() const { return AssetRegistry::Find(std::type_index(typeid(*this))); }

// Stores the address, not a copy, so the info must outlive every lookup; a later type of the same
// name takes over the name.
void AssetRegistry::Add(const AssetTypeInfo& type) {
    Types().byName[type.name] = &type;
    Types().byId[type.id] = &type;
}

const AssetTypeInfo* AssetRegistry::Find(std::string_view name) {
    auto it = Types().byName.find(name);
    return it == Types().byName.end() ? nullptr : it->second;
}

const AssetTypeInfo* AssetRegistry::Find(std::type_index id) {
    auto it = Types().byId.find(id);
    return it == Types().byId.end() ? nullptr : it->second;
}

std::vector<std::string> AssetRegistry::Near(std::string_view name, int max) {
    std::vector<std::string> names;
    for (const auto& [n, t] : Types().byName) names.push_back(n);
    return NearNames(name, names, max);
}

void ThrowEmptyAsset(std::string_view typeName) {
    const auto colon = typeName.rfind("::");
    // "tide::FishAsset" becomes "FishAsset".
    if (colon != std::string_view::npos) typeName.remove_prefix(colon + 2);
    throw NullRefError(fmt::format("an empty reference to a data asset ({}) was used", typeName));
}

}  // namespace tide
