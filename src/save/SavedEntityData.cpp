/*
 * Typed reads from one entity's key/value bag. Each GetValue looks its key up through Find: a
 * missing key quietly gives the default, a fitting value is converted, and the rest go to
 * Unusable, which logs them and raises a failure count. That count is shared by all bags, so older
 * failures stay in it until it is taken.
 */
#include "save/SavedEntityData.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/log/Log.h"
#include "platform/storage/UntrustedJson.h"

namespace SaveManager {
namespace {

int g_failures = 0;

void Unusable(std::string_view key, const nlohmann::ordered_json& v, const char* wanted) {
    ++g_failures;
    tide::Log::Warning("saved value '{}' is {} where {} was expected; using the default", tide::UntrustedTextForLog(key),
                       tide::UntrustedTextForLog(v.dump(), 80), wanted);
}

}  // namespace

// Reads and resets in one step, so each failure is handed out once.
int SavedEntityData::TakeConversionFailures() { return std::exchange(g_failures, 0); }
void SavedEntityData::ReportUnused() { ++g_failures; }

const nlohmann::ordered_json* SavedEntityData::Find(std::string_view key) const {
    if (!data.is_object()) return nullptr;
    auto it = data.find(key);
    return it == data.end() ? nullptr : &*it;
}

bool SavedEntityData::GetValue(std::string_view key, bool defaultValue) const {
    const auto* v = Find(key);
    if (!v) return defaultValue;
    if (v->is_boolean()) return v->get<bool>();
    // Any integer but 0 reads as true; a fraction such as 1.0 is refused.
    if (v->is_number_integer()) return v->get<int64_t>() != 0;
    Unusable(key, *v, "true or false");
    return defaultValue;
}

int32_t SavedEntityData::GetValue(std::string_view key, int32_t defaultValue) const {
    const auto* v = Find(key);
    if (!v) return defaultValue;
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // Unsigned comes first because the JSON library's is_number_integer also accepts unsigned
    // values: 18446744073709551615 read as int64_t would turn into -1 and pass the range check.
    if (v->is_number_unsigned()) {
        const uint64_t u = v->get<uint64_t>();
        if (u <= static_cast<uint64_t>(hi)) return static_cast<int32_t>(u);
    } else if (v->is_number_integer()) {
        const int64_t i = v->get<int64_t>();
        if (i >= lo && i <= hi) return static_cast<int32_t>(i);
    } else if (v->is_number_float()) {
        // A whole number written with a fraction or exponent (1e3) still counts.
        const double d = v->get<double>();
        // The range is checked before the cast, which is undefined for a double that does not fit.
        // 2.5 fails the floor test and gives the default.
        if (std::isfinite(d) && d == std::floor(d) && d >= lo && d <= hi) return static_cast<int32_t>(d);
    } else if (v->is_boolean()) {
        return v->get<bool>() ? 1 : 0;
    } else if (v->is_string()) {
        const std::string& s = v->get_ref<const std::string&>();
        int32_t out = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        // The whole text must be the number: "42" gives 42, while "42x", an empty text or an
        // overflowing number falls through to the default.
        if (ec == std::errc() && end == s.data() + s.size()) return out;
    }
    Unusable(key, *v, "a whole number in the 32-bit range");
    return defaultValue;
}

double SavedEntityData::GetValue(std::string_view key, double defaultValue) const {
    const auto* v = Find(key);
    if (!v) return defaultValue;
    if (v->is_number()) return v->get<double>();
    Unusable(key, *v, "a number");
    return defaultValue;
}

std::string SavedEntityData::GetValue(std::string_view key, std::string_view defaultValue) const {
    const auto* v = Find(key);
    if (!v) return std::string(defaultValue);
    if (v->is_string()) return v->get<std::string>();
    if (v->is_null()) return {};  // a stored null reads as an empty text, not the default
    if (v->is_number() || v->is_boolean()) return v->dump();
    Unusable(key, *v, "a text");
    return std::string(defaultValue);
}

}  // namespace SaveManager
