#pragma once
// Fills a TypeInfo from a component type's Describe: fields (FieldBuilder) and operations (Method).
// Included where TypeOf<T> is instantiated.

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <concepts>
#include <tuple>
#include <type_traits>

#include "platform/reflect/FieldBuilder.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/scene/TypeInfo.h"

namespace tide {

template <class T>
class TypeBuilder : public FieldBuilder<T> {
public:
    explicit TypeBuilder(TypeInfo& info) : FieldBuilder<T>(info.fields), info_(info) {}

    // A public operation: void or Routine result, arguments convertible from JSON.
    template <class C, class R, class... A>
    TypeBuilder& Method(std::string name, R (C::*method)(A...)) {
        static_assert(std::is_base_of_v<C, T>, "the method must belong to the type or a base");
        MethodInfo m;
        m.name = name;
        m.arity = sizeof...(A);
        auto invoke = [method, name](Component& c, MethodArgs args) -> R {
            if (args.size() != sizeof...(A))
                throw ContentError(fmt::format("{} takes {} argument(s), got {}", name, sizeof...(A), args.size()));
            T& self = static_cast<T&>(c);
            return Apply(self, method, args, std::index_sequence_for<A...>{}, name);
        };
        if constexpr (std::is_same_v<R, Routine>)
            m.routine = invoke;
        else
            m.call = [invoke](Component& c, MethodArgs args) { (void)invoke(c, args); };
        for (auto& existing : info_.methods)
            if (existing.name == m.name) {
                existing = std::move(m);  // a derived type's Describe overrides its parent's
                return *this;
            }
        info_.methods.push_back(std::move(m));
        return *this;
    }

    TypeInfo& info() { return info_; }

private:
    template <class C, class R, class... A, std::size_t... I>
    static R Apply(T& self, R (C::*method)(A...), [[maybe_unused]] MethodArgs args, std::index_sequence<I...>, const std::string& name) {
        try {
            return (self.*method)(args[I].template get<std::decay_t<A>>()...);
        } catch (const nlohmann::json::exception& e) {
            throw ContentError(fmt::format("{}: an argument has the wrong type ({})", name, e.what()));
        }
    }
    TypeInfo& info_;
};

namespace detail {

template <class T>
concept HasDescribe = requires(TypeBuilder<T>& b) { T::Describe(b); };
template <class T>
concept HasOrder = requires { T::ExecutionOrder; };

template <class T>
void FillTypeInfo(TypeInfo& info) {
    std::string_view raw = RawTypeName<T>();
    info.fullName = std::string(raw);
    const auto colon = raw.rfind("::");
    info.name = std::string(colon == std::string_view::npos ? raw : raw.substr(colon + 2));
    info.fields.typeName = info.name;
    info.id = typeid(T);
    if constexpr (HasOrder<T>) info.executionOrder = T::ExecutionOrder;
    info.hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    info.hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
    info.hasQuit = !std::is_same_v<decltype(&T::OnApplicationQuit), void (Component::*)()>;
    info.hasPause = !std::is_same_v<decltype(&T::OnApplicationPause), void (Component::*)(bool)>;
    using TriggerHandler = void (Component::*)(Collider&);
    info.triggerHandlers =
        static_cast<uint8_t>((std::is_same_v<decltype(&T::OnTriggerEnter), TriggerHandler> ? 0 : TypeInfo::TriggerEnter) |
                             (std::is_same_v<decltype(&T::OnTriggerStay), TriggerHandler> ? 0 : TypeInfo::TriggerStay) |
                             (std::is_same_v<decltype(&T::OnTriggerExit), TriggerHandler> ? 0 : TypeInfo::TriggerExit));
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        info.create = [] { return std::unique_ptr<Component>(new T()); };
        if constexpr (requires(Component* c) { static_cast<T*>(c); })
            info.rebuild = [](Component& c) {
                T* t = static_cast<T*>(&c);
                t->~T();
                ::new (static_cast<void*>(t)) T();
            };
    }
    if constexpr (HasDescribe<T>) {
        TypeBuilder<T> b(info);
        T::Describe(b);
    }
}

}  // namespace detail
}  // namespace tide
