#include "platform/storage/UntrustedJson.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>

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

}  // namespace

JsonParseResult ParseUntrustedJson(std::string_view text, const JsonLimits& limits) {
    JsonParseResult result;
    if (text.size() > limits.maxBytes) {
        result.error = fmt::format("the text is {} bytes, more than the limit of {}", text.size(), limits.maxBytes);
        return result;
    }
    // The parser would take a zero byte for the end of the text and report something misleading.
    if (const std::size_t zero = text.find('\0'); zero != std::string_view::npos) {
        const TextPosition p = PositionOf(text, zero);
        result.error =
            fmt::format("line {}, column {}: a zero byte; this is binary data, not JSON text", p.line, p.column);
        return result;
    }
    if (auto at = FirstTooDeep(text, limits.maxDepth)) {
        const TextPosition p = PositionOf(text, *at);
        result.error = fmt::format("line {}, column {}: nested deeper than the limit of {} arrays and objects", p.line,
                                   p.column, limits.maxDepth);
        return result;
    }
    try {
        result.value = nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // e.byte counts the bytes read, so the offending byte is the one before it.
        const TextPosition p = PositionOf(text, e.byte > 0 ? e.byte - 1 : 0);
        result.error = fmt::format("line {}, column {}: {}", p.line, p.column, ParserDetail(e.what()));
        result.value = nullptr;
    } catch (const nlohmann::json::exception& e) {
        result.error = ParserDetail(e.what());
        result.value = nullptr;
    }
    return result;
}

JsonIntResult JsonToInt32(const nlohmann::json& value) {
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    JsonIntResult result;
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
        if (c >= 0x20 && c < 0x7f)
            out.push_back(static_cast<char>(c));
        else
            out += fmt::format("\\x{:02x}", c);
    }
    if (text.size() > n) out += "...";
    return out;
}

}  // namespace tide
