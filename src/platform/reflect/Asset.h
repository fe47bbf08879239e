#pragma once
// Data assets: reflected structs declared in a scene file's "assets", shared by pointer between the
// components that name them, mutable at run time. A data asset type derives from Asset, describes its
// fields like a component, and is registered by name:
//
//   struct InventoryItemAsset : tide::Asset {
//       int price = 10;
//       tide::TemplateRef prefab;
//       template <class B> static void Describe(B& b) {
//           b.Field("price", &InventoryItemAsset::price);
//           b.Field("prefab", &InventoryItemAsset::prefab);
//       }
//   };
//   TIDE_ASSET(InventoryItemAsset)   // in the .cpp (reflect/FieldBuilder.h)
//
// Fields hold them as AssetRef<T>; dereferencing an empty one throws NullRefError, which the engine logs
// for the handler that did it.
//
// An asset whose content lives in a file of its own (a picture) reads it in LoadFiles, which a scene
// load calls once the asset's fields are set (the assets' files side by side, on threads of their own);
// what it reports refuses the file like any field error.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/reflect/FieldInfo.h"
#include "platform/scene/Object.h"
#include "platform/scene/TypeInfo.h"

namespace tide {

struct AssetTypeInfo;

class Asset {
public:
    Asset() = default;
    virtual ~Asset() = default;
    Asset(const Asset&) = default;
    Asset& operator=(const Asset&) = default;

    // The asset's own name: its key in the scene file's "assets".
    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    // The registered type of this asset; null for an unregistered type.
    const AssetTypeInfo* type() const;

    // Reads what the asset keeps in files; `folder` is the scene file's own, for relative paths.
    // Returns what went wrong, naming the field, or an empty string. A scene load runs its assets'
    // LoadFiles side by side on threads of their own: read and decode, and touch nothing shared.
    virtual std::string LoadFiles(const std::filesystem::path& /*folder*/) { return {}; }

private:
    std::string name_;
};

struct AssetTypeInfo {
    std::string name;  // "InventoryItemAsset"
    std::type_index id = typeid(void);
    std::function<std::shared_ptr<Asset>()> create;
    FieldList fields;
};

class AssetRegistry {
public:
    static void Add(const AssetTypeInfo& type);
    static const AssetTypeInfo* Find(std::string_view name);
    static const AssetTypeInfo* Find(std::type_index id);
    static std::vector<std::string> Near(std::string_view name, int max = 3);
};

[[noreturn]] void ThrowEmptyAsset(std::string_view typeName);

template <class T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::nullptr_t) {}
    AssetRef(std::shared_ptr<T> p) : p_(std::move(p)) {}
    template <class U>
        requires std::derived_from<U, T> && (!std::same_as<U, T>)
    AssetRef(const AssetRef<U>& other) : p_(other.shared()) {}

    T* get() const { return p_.get(); }
    T* operator->() const { return Checked(); }
    T& operator*() const { return *Checked(); }
    explicit operator bool() const { return p_ != nullptr; }
    const std::shared_ptr<T>& shared() const { return p_; }
    void Reset() { p_.reset(); }

    friend bool operator==(const AssetRef& a, const AssetRef& b) { return a.p_ == b.p_; }
    friend bool operator==(const AssetRef& a, std::nullptr_t) { return a.p_ == nullptr; }

private:
    T* Checked() const {
        if (!p_) ThrowEmptyAsset(detail::RawTypeName<T>());
        return p_.get();
    }
    std::shared_ptr<T> p_;
};

}  // namespace tide
