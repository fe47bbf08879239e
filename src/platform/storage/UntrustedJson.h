#pragma once
// JSON read from disk is untrusted. Its size and nesting depth are checked before the parser sees it
// (deep nesting crashes recursive copies and printing), syntax errors come back with a line and column,
// and numbers are range-checked before they become an int (a plain cast turns 5000000000 into 705032704).
// Nothing here throws.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tide {

struct JsonLimits {
    std::size_t maxBytes = 16 * 1024 * 1024;
    int maxDepth = 64;  // arrays and objects inside each other
};

struct JsonParseResult {
    nlohmann::json value;  // null when the text was refused
    std::string error;     // "line 3, column 7: syntax error ..." or what limit was passed; empty when ok

    bool ok() const { return error.empty(); }
};

struct JsonIntResult {
    std::optional<std::int32_t> value;
    std::string error;  // "5000000000 is outside the int range", "expected a whole number, found string"
};

JsonParseResult ParseUntrustedJson(std::string_view text, const JsonLimits& limits = {});

// For files a player's progress lives in: a key repeated in one object keeps its FIRST value (a later
// repeat must not silently replace what was read), and each repeat is named by its path of keys
// ("texts", "entities/main/data/money"). Linear in the text: no lookups while building.
template <class Json>
struct KeyedJsonParse {
    Json value;                             // null when the text was refused
    std::string error;                      // as for ParseUntrustedJson
    std::vector<std::string> repeatedKeys;  // safe for a log line

    bool ok() const { return error.empty(); }
};
template <class Json>
KeyedJsonParse<Json> ParseUntrustedJsonKeepingFirst(std::string_view text, const JsonLimits& limits = {});
extern template KeyedJsonParse<nlohmann::json> ParseUntrustedJsonKeepingFirst(std::string_view, const JsonLimits&);
extern template KeyedJsonParse<nlohmann::ordered_json> ParseUntrustedJsonKeepingFirst(std::string_view,
                                                                                      const JsonLimits&);

// A whole number in the int32 range; floats are accepted only when they are whole (1e3 is 1000).
JsonIntResult JsonToInt32(const nlohmann::json& value);

// Text from a file, made safe to put in a log line: cut to maxBytes, control and non-ASCII bytes escaped.
std::string UntrustedTextForLog(std::string_view text, std::size_t maxBytes = 80);

}  // namespace tide
