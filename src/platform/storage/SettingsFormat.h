#pragma once
// The stored settings file: one JSON object, written by hand (no copy into a json tree first, since a
// text value may hold a whole saved game) and read back as untrusted JSON.
//
//   {
//     "format": 1,
//     "ints":   {"coins": 120},
//     "floats": {"volume": 0.80000001192092896, "bad": "nan"},
//     "texts":  {"save": "{\"raft\":3}", "raw": {"hex": "ff00"}}
//   }
//
// - Keys are UTF-8 and each appears in one section only.
// - Floats are written as the shortest decimal that reads back as the same double, which is exact for every
//   float; "-0.0" keeps the sign; "nan", "inf" and "-inf" are written as texts.
// - A text that is valid UTF-8 is a JSON string; any other bytes are written as {"hex": "..."}.
// Reading refuses anything else (unknown members, values of the wrong type, ints outside int32, floats
// outside the float range) with one error that names the member.

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace tide {

using SettingValue = std::variant<int, float, std::string>;
using SettingMap = std::map<std::string, SettingValue, std::less<>>;

class SettingsFormat {
public:
    static constexpr int kVersion = 1;
    static constexpr std::size_t kMaxFileBytes = 64 * 1024 * 1024;

    struct ReadResult {
        SettingMap values;
        std::string error;  // empty when the text was read
        bool ok() const { return error.empty(); }
    };

    static std::string Write(const SettingMap& values);
    static ReadResult Read(std::string_view text);

    // "int", "float" or "text".
    static const char* KindName(const SettingValue& value);
    static bool IsValidUtf8(std::string_view text);
};

}  // namespace tide
