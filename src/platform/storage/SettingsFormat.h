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
// Reading is tolerant, so that one bad value never costs the rest: a value of the wrong type or range,
// a key repeated in a section or found in two, or a section that is not an object is left out (its key
// takes its default) and named in `problems`; the first of repeated keys or sections holds. Members at
// the top that this version does not know are kept as they are and written back. Only a file that is
// not a JSON object, or that declares another "format", is refused whole (`error`).
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tide {

using SettingValue = std::variant<int, float, std::string>;
using SettingMap = std::map<std::string, SettingValue, std::less<>>;
// Top-level members of the file this version does not know: name -> the member's JSON text.
using UnknownMembers = std::map<std::string, std::string, std::less<>>;

class SettingsFormat {
public:
    static constexpr int kVersion = 1;
    static constexpr std::size_t kMaxFileBytes = 64 * 1024 * 1024;

    struct ReadResult {
        SettingMap values;
        UnknownMembers unknown;
        std::vector<std::string> problems;  // what was not used as written, one line each
        std::string error;                  // the file as a whole could not be read; nothing is used
        bool ok() const { return error.empty(); }
    };

    static std::string Write(const SettingMap& values, const UnknownMembers& unknown = {});
    static ReadResult Read(std::string_view text);

    // "int", "float" or "text".
    static const char* KindName(const SettingValue& value);
    static bool IsValidUtf8(std::string_view text);
};

}  // namespace tide
