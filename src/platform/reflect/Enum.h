#pragma once
// Enum fields are written by the names of their values. Declare the names next to the enum, in the
// same namespace (found by argument-dependent lookup):
//
//   enum class ItemType { Fish, Upgrade, Drill = 7 };
//   TIDE_ENUM(ItemType, Fish, Upgrade, Drill)

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tide {

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, std::int64_t>> values;

    const std::int64_t* Find(std::string_view valueName) const;
    const std::string* NameOf(std::int64_t value) const;
    std::string Names() const;  // "Fish, Upgrade, Drill"

    // Names come from the stringified list "Fish, Upgrade, Drill", values from the enumerators.
    static EnumInfo Make(std::string_view enumName, std::string_view names, const std::vector<std::int64_t>& values);
};

template <class E>
concept DescribedEnum = std::is_enum_v<E> && requires(E e) {
    { DescribeEnum(e) } -> std::same_as<const EnumInfo&>;
};

}  // namespace tide

#define TIDE_ENUM(E, ...)                                                                           \
    [[maybe_unused]] inline const ::tide::EnumInfo& DescribeEnum(E) {                               \
        static const ::tide::EnumInfo info = [] {                                                   \
            using enum E;                                                                           \
            using U = std::underlying_type_t<E>;                                                    \
            const E all[] = {__VA_ARGS__};                                                          \
            std::vector<std::int64_t> v;                                                            \
            for (E e : all) v.push_back(static_cast<std::int64_t>(static_cast<U>(e)));              \
            return ::tide::EnumInfo::Make(#E, #__VA_ARGS__, v);                                     \
        }();                                                                                        \
        return info;                                                                                \
    }
