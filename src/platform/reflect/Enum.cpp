/*
 * Maps enum values to their names and back by scanning one list kept in declaration order. Make
 * builds that list from the text and the values that TIDE_ENUM takes from the same arguments.
 */
#include "platform/reflect/Enum.h"

namespace tide {

const std::int64_t* EnumInfo::Find(std::string_view valueName) const {
    for (const auto& [n, v] : values)
        if (n == valueName) return &v;
    return nullptr;
}

// When two names share a value, the one listed first is returned.
const std::string* EnumInfo::NameOf(std::int64_t value) const {
    for (const auto& [n, v] : values)
        if (v == value) return &n;
    return nullptr;
}

std::string EnumInfo::Names() const {
    std::string out;
    for (const auto& [n, v] : values) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

EnumInfo EnumInfo::Make(std::string_view enumName, std::string_view names, const std::vector<std::int64_t>& values) {
    EnumInfo info;
    info.name = std::string(enumName);
    std::size_t k = 0;
    // Pairs the k-th name with the k-th value and stops when either list runs out.
    while (!names.empty() && k < values.size()) {
        const std::size_t comma = names.find(',');
        // Stringified names keep the space after each comma, so " Upgrade" is trimmed to "Upgrade"
        // below.
        std::string_view n = names.substr(0, comma);
        while (!n.empty() && (n.front() == ' ' || n.front() == '\n' || n.front() == '\t')) n.remove_prefix(1);
        while (!n.empty() && (n.back() == ' ' || n.back() == '\n' || n.back() == '\t')) n.remove_suffix(1);
        info.values.emplace_back(std::string(n), values[k++]);
        if (comma == std::string_view::npos) break;
        names.remove_prefix(comma + 1);
    }
    return info;
}

}  // namespace tide
