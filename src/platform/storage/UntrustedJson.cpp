/*
 * Turns text into JSON values behind a check of size, zero bytes and depth that runs before
 * nlohmann's parser. Two entry points share that check: one returns the parser's own tree, the
 * other feeds the parser's events to a builder that keeps the first value of a repeated key. Both
 * turn parser errors into a short message, with line and column where a position is known, and
 * leave the value null. The int conversion works on a value already parsed, and the log escaping
 * also serves the error messages.
 */
#include "platform/storage/UntrustedJson.h"

#include <fmt/format.h>

#include <cmath>
#include <deque>
#include <limits>
#include <unordered_set>

namespace tide {
namespace {

struct TextPosition {
    std::size_t line = 1;
    std::size_t column = 1;
};

TextPosition PositionOf(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    TextPosition p;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++p.line;
            lineStart = i + 1;
        }
    }
    p.column = offset - lineStart + 1;
    return p;
}

// Finds the first bracket that goes deeper than allowed, skipping strings. Cheap and non-recursive, so it
// is safe on any input; malformed text is left to the parser.
std::optional<std::size_t> FirstTooDeep(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // The byte after a backslash is skipped, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > maxDepth) return i;
                break;
            case ']':
            case '}':
                // Stops at zero: a stray closing bracket would otherwise make room for one more
                // level than the limit allows.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return std::nullopt;
}

// The parser's own words without its prefix and position ("syntax error while parsing value - ...").
std::string ParserDetail(const char* what) {
    std::string_view text(what);
    const std::size_t column = text.find("column ");
    const std::size_t colon = text.find(": ", column == std::string_view::npos ? 0 : column);
    if (colon != std::string_view::npos)
        text.remove_prefix(colon + 2);
    else if (const std::size_t bracket = text.find("] "); bracket != std::string_view::npos)
        text.remove_prefix(bracket + 2);
    return UntrustedTextForLog(text, 160);
}

// What the limits refuse before any parser sees the text; empty when it may be parsed.
std::string CheckLimits(std::string_view text, const JsonLimits& limits) {
    if (text.size() > limits.maxBytes)
        return fmt::format("the text is {} bytes, more than the limit of {}", text.size(), limits.maxBytes);
    // The parser would take a zero byte for the end of the text and report something misleading.
    if (const std::size_t zero = text.find('\0'); zero != std::string_view::npos) {
        const TextPosition p = PositionOf(text, zero);
        return fmt::format("line {}, column {}: a zero byte; this is binary data, not JSON text", p.line, p.column);
    }
    if (auto at = FirstTooDeep(text, limits.maxDepth)) {
        const TextPosition p = PositionOf(text, *at);
        return fmt::format("line {}, column {}: nested deeper than the limit of {} arrays and objects", p.line,
                           p.column, limits.maxDepth);
    }
    return {};
}

// Builds the tree from the parser's events. Each open container is filled at its end only, so the
// pointers on the stack stay valid; a repeated key's value is built into a scrap slot and dropped.
template <class Json>
class FirstKeyBuilder {
public:
    using Int = typename Json::number_integer_t;
    using Unsigned = typename Json::number_unsigned_t;
    using Float = typename Json::number_float_t;
    using String = typename Json::string_t;
    using Binary = typename Json::binary_t;

    Json root;
    std::vector<std::string> repeated;
    std::string error;

    explicit FirstKeyBuilder(std::string_view text) : text_(text) {}

    bool null() { return Put(nullptr); }
    bool boolean(bool v) { return Put(v); }
    bool number_integer(Int v) { return Put(v); }
    bool number_unsigned(Unsigned v) { return Put(v); }
    bool number_float(Float v, const String&) { return Put(v); }
    bool string(String& v) { return Put(std::move(v)); }
    bool binary(Binary& v) { return Put(Json::binary(std::move(v))); }
    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(String& k) {
        Frame& f = open_.back();
        // Set before PathHere() is called and before k is moved from, so a repeat's path ends in
        // its own key.
        f.key = k;
        // Keys inside a dropped value are neither recorded nor reported; the outer repeat has
        // already been named.
        if (f.scrap || !f.keys.insert(k).second) {
            if (!f.scrap) repeated.push_back(PathHere());
            slot_ = &scrap_.emplace_back();  // built and dropped, so the first value stays
            return true;
        }
        auto& members = f.node->template get_ref<typename Json::object_t&>();
        // Only the vector-backed map of ordered_json has a Container type; the std::map of
        // nlohmann::json takes the other branch.
        if constexpr (requires { typename Json::object_t::Container; }) {
            // Appended without the ordered map's linear search: the key set above has ruled out a repeat.
            auto& list = static_cast<typename Json::object_t::Container&>(members);
            slot_ = &list.emplace_back(std::move(k), Json()).second;
        } else {
            slot_ = &members.emplace_hint(members.end(), std::move(k), Json())->second;
        }
        return true;
    }
    template <class Exception>
    bool parse_error(std::size_t byte, const std::string&, const Exception& e) {
        // `byte` counts the bytes read, so the offending byte is the one before it.
        const TextPosition p = PositionOf(text_, byte > 0 ? byte - 1 : 0);
        error = fmt::format("line {}, column {}: {}", p.line, p.column, ParserDetail(e.what()));
        return false;
    }

private:
    // One open array or object. node points into root or into scrap_; keys is filled only for
    // objects outside scrap.
    struct Frame {
        Json* node;
        bool scrap;  // inside a repeated key's value
        std::unordered_set<std::string> keys;
        std::string key;
    };

    // Finds where the next value belongs: root when nothing is open, a new element in an array, or
    // the slot the last key() chose in an object.
    Json* Target() {
        if (open_.empty()) return &root;
        Frame& f = open_.back();
        if (f.node->is_array()) {
            // Elements of a dropped array get slots of their own, so the array itself stays empty.
            if (f.scrap) return &scrap_.emplace_back();
            f.node->push_back(Json());
            return &f.node->back();
        }
        return slot_;
    }
    template <class V>
    bool Put(V&& v) {
        *Target() = Json(std::forward<V>(v));
        return true;
    }
    bool Open(Json empty) {
        // The is_object() test matters because slot_ keeps its last value after an object closes.
        // In [{"a":1,"a":2},[3]] it still points at the scrap slot of the second "a" when [3]
        // opens; without the test, [3] would be taken for scrap and lose its 3.
        const bool inScrap =
            !open_.empty() && (open_.back().scrap || (open_.back().node->is_object() && IsScrap(slot_)));
        Json* at = Target();
        *at = std::move(empty);
        open_.push_back(Frame{at, inScrap, {}, {}});
        return true;
    }
    bool Close() {
        open_.pop_back();
        return true;
    }
    bool IsScrap(const Json* at) const { return !scrap_.empty() && at == &scrap_.back(); }
    std::string PathHere() const {
        std::string path;
        // For {"a":[{"b":1,"b":2}]} the repeat is named "a/[]/b".
        for (const Frame& f : open_) {
            if (!path.empty()) path += '/';
            path += f.node->is_array() ? std::string("[]") : UntrustedTextForLog(f.key, 60);
        }
        return path;
    }

    std::string_view text_;
    std::vector<Frame> open_;
    std::deque<Json> scrap_;  // addresses stay put while later slots are added
    Json* slot_ = nullptr;
};

}  // namespace

template <class Json>
KeyedJsonParse<Json> ParseUntrustedJsonKeepingFirst(std::string_view text, const JsonLimits& limits) {
    KeyedJsonParse<Json> result;
    result.error = CheckLimits(text, limits);
    if (!result.ok()) return result;
    FirstKeyBuilder<Json> builder(text);
    try {
        Json::sax_parse(text.begin(), text.end(), &builder);
    } catch (const nlohmann::json::exception& e) {
        builder.error = ParserDetail(e.what());
    }
    // A half-built root stays behind in the builder, so the result's value is still null.
    if (!builder.error.empty()) {
        result.error = std::move(builder.error);
        return result;
    }
    result.value = std::move(builder.root);
    result.repeatedKeys = std::move(builder.repeated);
    return result;
}

// The builder is local to this file, so each Json type that callers use needs a line here and an
// extern one in the header.
template KeyedJsonParse<nlohmann::json> ParseUntrustedJsonKeepingFirst(std::string_view, const JsonLimits&);
template KeyedJsonParse<nlohmann::ordered_json> ParseUntrustedJsonKeepingFirst(std::string_view, const JsonLimits&);

JsonParseResult ParseUntrustedJson(std::string_view text, const JsonLimits& limits) {
    JsonParseResult result;
    result.error = CheckLimits(text, limits);
    if (!result.ok()) return result;
    try {
        // Here a repeated key ends up with its last value, unlike in the function above.
        result.value = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte counts the bytes read, so the offending byte is the one before it.
        const TextPosition p = PositionOf(text, e.byte > 0 ? e.byte - 1 : 0);
        result.error = fmt::format("line {}, column {}: {}", p.line, p.column, ParserDetail(e.what()));
        result.value = nullptr;
    } catch (const nlohmann::json::exception& e) {
        // Reached by errors that carry no byte offset, such as the number overflow from 1e999.
        result.error = ParserDetail(e.what());
        result.value = nullptr;
    }
    return result;
}

JsonIntResult JsonToInt32(const nlohmann::json& value) {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    JsonIntResult result;
    // Tested first because is_number_integer() is true for unsigned numbers as well. Read as 64
    // bits, 5000000000 is compared as it is and refused.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(kMax))
            result.value = static_cast<std::int32_t>(v);
        else
            result.error = fmt::format("{} is outside the int range ({} to {})", v, kMin, kMax);
    } else if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v >= kMin && v <= kMax)
            result.value = static_cast<std::int32_t>(v);
        else
            result.error = fmt::format("{} is outside the int range ({} to {})", v, kMin, kMax);
    } else if (value.is_number_float()) {
        const double v = value.get<double>();
        // Both limits are exact as doubles. The test must come before the cast, which is undefined
        // for values out of range; 1.5 passes here and is refused by the next test.
        if (!std::isfinite(v) || v < static_cast<double>(kMin) || v > static_cast<double>(kMax))
            result.error = fmt::format("{} is outside the int range ({} to {})", v, kMin, kMax);
        else if (v != std::trunc(v))
            result.error = fmt::format("{} is not a whole number", v);
        else
            result.value = static_cast<std::int32_t>(v);
    } else {
        result.error = fmt::format("expected a whole number, found {}", value.type_name());
    }
    return result;
}

std::string UntrustedTextForLog(std::string_view text, std::size_t maxBytes) {
    std::string out;
    const std::size_t n = std::min(text.size(), maxBytes);
    out.reserve(n + 8);
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A newline becomes \x0a, so one text stays on one log line. c is unsigned so that byte
        // 0xe9 prints as \xe9 and not as a negative number.
        if (c >= 0x20 && c < 0x7f)
            out.push_back(static_cast<char>(c));
        else
            out += fmt::format("\\x{:02x}", c);
    }
    // maxBytes limits the bytes read, not the result: an escaped byte takes four characters, so 80
    // bytes can give 320 plus the dots.
    if (text.size() > n) out += "...";
    return out;
}

}  // namespace tide
