#pragma once
// Fills a TypeInfo from a component type's Describe: fields (FieldBuilder) and operations (Method).
// Included where a type is registered (TIDE_COMPONENT), and where a type with a Describe is added
// without being registered.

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
void DescribeType(TypeInfo& info) {
    static_assert(HasDescribe<T>);
    TypeBuilder<T> b(info);
    T::Describe(b);
}

}  // namespace detail

template <class T>
bool RegisterType() {
    TypeRegistry::Add(TypeOf<T>());
    // The address leaves the file, so the compiler keeps an out-of-line copy of the type's Describe even
    // where it was inlined or does nothing: the files that only declare it (TypeInfo.h) link to it.
    if constexpr (detail::HasDescribe<T>) detail::KeepDescribe(&detail::DescribeType<T>);
    return true;
}

}  // namespace tide
