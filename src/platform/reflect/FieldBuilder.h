#pragma once
// Collects the fields a type declares in its Describe:
//
//   template <class B> static void Describe(B& b) {
//       b.Field("fishCapacity", &FishCatcher::fishCapacity);
//       b.Field("absorbVfx", &FishCatcher::absorbVfx).Required();   // a reference the file must set
//   }
//
// The same Describe serves components (TypeBuilder adds Method), data assets (TIDE_ASSET) and nested
// records (any struct with a Describe used as a field type). A later Field of the same name replaces
// an earlier one, so a derived type may redeclare what its parent's Describe declared.

#include <memory>
#include <string>
#include <type_traits>

#include "platform/reflect/Asset.h"
#include "platform/reflect/FieldInfo.h"
#include "platform/reflect/Value.h"
#include "platform/scene/Component.h"

namespace tide {

template <class T>
class FieldBuilder {
public:
    explicit FieldBuilder(FieldList& list) : list_(list) {}

    template <class M>
    class Options {
    public:
        Options(FieldList& list, std::size_t index) : list_(list), index_(index) {}
        // Loading fails when the file leaves this reference unset.
        Options& Required() {
            static_assert(IsReference<M>, "Required() is for reference fields (Ref, TemplateRef, AssetRef)");
            list_.fields[index_].required = true;
            return *this;
        }

    private:
        FieldList& list_;
        std::size_t index_;
    };

    template <class C, class M>
    Options<M> Field(std::string name, M C::*member) {
        static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>, "the field must belong to the type or a base");
        static_assert(!std::is_const_v<M>, "a reflected field cannot be const");
        FieldInfo f;
        f.name = std::move(name);
        f.type = &ValueTypeOf<M>();
        f.address = [member](void* owner) -> void* { return &(Self(owner).*member); };
        for (std::size_t i = 0; i < list_.fields.size(); ++i)
            if (list_.fields[i].name == f.name) {
                list_.fields[i] = std::move(f);
                return Options<M>(list_, i);
            }
        list_.fields.push_back(std::move(f));
        return Options<M>(list_, list_.fields.size() - 1);
    }

    // The owner address a FieldInfo receives: the Component or Asset base, or the record itself.
    static T& Self(void* owner) {
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T&>(*static_cast<Component*>(owner));
        else if constexpr (std::is_base_of_v<Asset, T>)
            return static_cast<T&>(*static_cast<Asset*>(owner));
        else
            return *static_cast<T*>(owner);
    }

protected:
    FieldList& list_;
};

template <class R>
const FieldList& RecordOf() {
    static const FieldList list = [] {
        FieldList l;
        l.typeName = std::string(ShortTypeName<R>());
        FieldBuilder<R> b(l);
        R::Describe(b);
        return l;
    }();
    return list;
}

template <class T>
const AssetTypeInfo& AssetTypeOf() {
    static_assert(std::is_base_of_v<Asset, T>, "a data asset type derives from tide::Asset");
    static const AssetTypeInfo info = [] {
        AssetTypeInfo i;
        i.name = std::string(ShortTypeName<T>());
        i.id = typeid(T);
        i.fields.typeName = i.name;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            i.create = [] { return std::shared_ptr<Asset>(std::make_shared<T>()); };
        if constexpr (requires(FieldBuilder<T>& b) { T::Describe(b); }) {
            FieldBuilder<T> b(i.fields);
            T::Describe(b);
        }
        return i;
    }();
    return info;
}

template <class T>
bool RegisterAsset() {
    AssetRegistry::Add(AssetTypeOf<T>());
    return true;
}

}  // namespace tide

#define TIDE_ASSET(T) \
    static const bool tide_asset_registered_##T [[maybe_unused]] = ::tide::RegisterAsset<T>();
