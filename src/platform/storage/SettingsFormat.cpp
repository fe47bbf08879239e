/*
 * Converts a map of typed settings to the stored JSON text and back. Write goes over the map once
 * for each section and appends the unknown members last. Read walks the parsed document in file
 * order, gathers the values of all sections in one map and notes what it could not use. Members it
 * puts in unknown survive a load and save only if the caller hands them to the next Write.
 */
#include "platform/storage/SettingsFormat.h"

#include "platform/storage/UntrustedJson.h"

#include <fmt/format.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace tide {
namespace {

// A position here is the variant index of its kind: 0 int, 1 float, 2 text. Write filters values
// by it and Read names a section from it, so a change of order here needs the same change in
// SettingValue.
constexpr std::string_view kSections[] = {"ints", "floats", "texts"};

bool NeedsEscape(char ch) {
    // As a signed char, a UTF-8 byte such as 0xc3 would be negative and pass for a control
    // character.
    const auto c = static_cast<unsigned char>(ch);
    return c < 0x20 || c == '"' || c == '\\';
}

void AppendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t i = 0;
    while (i < text.size()) {
        // Copy plain runs in one go; a saved game in a text is mostly plain.
        std::size_t run = i;
        while (run < text.size() && !NeedsEscape(text[run])) ++run;
        out.append(text.data() + i, run - i);
        if (run == text.size()) break;
        const auto c = static_cast<unsigned char>(text[run]);
        i = run + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // Only control characters below 0x20 get here, so two hex digits after the zeros
                // are enough: 0x1b adds 1 and b.
                out += "\\u00";
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0xf]);
        }
    }
    out.push_back('"');
}

// JSON has no number for NaN or the infinities, so they go out as the words ReadValue knows.
// Negative zero has its own branch because a bare -0 is read back as the integer 0 and loses its
// sign.
void AppendFloat(std::string& out, float value) {
    if (std::isnan(value))
        out += "\"nan\"";
    else if (std::isinf(value))
        out += value > 0 ? "\"inf\"" : "\"-inf\"";
    else if (value == 0.0f && std::signbit(value))
        out += "-0.0";
    else
        out += fmt::format("{}", static_cast<double>(value));
}

void AppendText(std::string& out, std::string_view text) {
    if (SettingsFormat::IsValidUtf8(text)) {
        AppendJsonString(out, text);
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    // Each byte becomes two lower-case digits, so a lone 0xc3, which is not valid UTF-8, is stored
    // as c3 and ReadValue turns it back into the same byte.
    out += "{\"hex\": \"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xf]);
    }
    out += "\"}";
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Where(std::string_view section, std::string_view key) {
    return fmt::format("{}[\"{}\"]", section, UntrustedTextForLog(key, 60));
}

// Sets `error` and returns false when the member cannot be read.
bool ReadValue(std::string_view section, const std::string& key, const nlohmann::json& v, SettingValue& out,
               std::string& error) {
    if (section == "ints") {
        JsonIntResult i = JsonToInt32(v);
        if (!i.value) {
            error = fmt::format("{}: {}", Where(section, key), i.error);
            return false;
        }
        out = *i.value;
        return true;
    }
    if (section == "floats") {
        if (v.is_string()) {
            const auto& s = v.get_ref<const std::string&>();
            if (s == "nan")
                out = std::numeric_limits<float>::quiet_NaN();
            else if (s == "inf")
                out = std::numeric_limits<float>::infinity();
            else if (s == "-inf")
                out = -std::numeric_limits<float>::infinity();
            else {
                error = fmt::format("{}: expected a number, \"nan\", \"inf\" or \"-inf\", found \"{}\"",
                                    Where(section, key), UntrustedTextForLog(s, 40));
                return false;
            }
            return true;
        }
        if (!v.is_number()) {
            error = fmt::format("{}: expected a number, found {}", Where(section, key), v.type_name());
            return false;
        }
        const double d = v.get<double>();
        // Checked before the cast, since converting a double beyond the float range is undefined:
        // 1e39 is refused, while 3.4e38 still fits.
        if (!(std::fabs(d) <= static_cast<double>(FLT_MAX))) {
            error = fmt::format("{}: {} is outside the float range", Where(section, key), d);
            return false;
        }
        out = static_cast<float>(d);
        return true;
    }
    if (v.is_string()) {
        out = v.get<std::string>();
        return true;
    }
    // contains must come before the lookup, because operator[] on a const json needs the key to
    // exist. An object with further members is refused, as AppendText writes just the one.
    if (v.is_object() && v.size() == 1 && v.contains("hex") && v["hex"].is_string()) {
        const auto& hex = v["hex"].get_ref<const std::string&>();
        std::string bytes;
        bytes.reserve(hex.size() / 2);
        // An odd length fails before the loop starts, so hex[i + 1] stays in range. The pair c3
        // gives 12 * 16 + 3 = 195.
        bool good = hex.size() % 2 == 0;
        for (std::size_t i = 0; good && i < hex.size(); i += 2) {
            const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
            good = hi >= 0 && lo >= 0;
            bytes.push_back(static_cast<char>(hi * 16 + lo));
        }
        if (good) {
            out = std::move(bytes);
            return true;
        }
        error = fmt::format("{}: \"hex\" must hold pairs of hex digits", Where(section, key));
        return false;
    }
    error = fmt::format("{}: expected a string or {{\"hex\": \"...\"}}, found {}", Where(section, key), v.type_name());
    return false;
}

}  // namespace

std::string SettingsFormat::Write(const SettingMap& values, const UnknownMembers& unknown) {
    std::string out;
    // A rough size that saves reallocations: 32 bytes an entry for number and punctuation, and an
    // eighth more of each text for escapes. A low guess costs only time.
    std::size_t guess = 64;
    for (const auto& [key, value] : values) {
        guess += key.size() + 32;
        if (const auto* s = std::get_if<std::string>(&value)) guess += s->size() + s->size() / 8;
    }
    out.reserve(guess);

    out += fmt::format("{{\n  \"format\": {}", kVersion);
    for (std::size_t section = 0; section < 3; ++section) {
        out += ",\n  \"";
        out += kSections[section];
        out += "\": {";
        // Stays true for a section with no values, which then closes on the same line as it
        // opened.
        bool first = true;
        for (const auto& [key, value] : values) {
            if (value.index() != section) continue;
            out += first ? "\n    " : ",\n    ";
            first = false;
            AppendJsonString(out, key);
            out += ": ";
            if (const int* i = std::get_if<int>(&value))
                out += fmt::format("{}", *i);
            else if (const float* f = std::get_if<float>(&value))
                AppendFloat(out, *f);
            else
                AppendText(out, std::get<std::string>(value));
        }
        out += first ? "}" : "\n  }";
    }
    // The stored text goes in as it is, so it must be valid JSON. The name must not be format or a
    // section's name, or that member would appear twice.
    for (const auto& [name, json] : unknown) {
        out += ",\n  ";
        AppendJsonString(out, name);
        out += ": ";
        out += json;
    }
    out += "\n}\n";
    return out;
}

SettingsFormat::ReadResult SettingsFormat::Read(std::string_view text) {
    ReadResult result;
    // In file order, so that the first of two sections holding one key is the one kept.
    auto parsed = ParseUntrustedJsonKeepingFirst<nlohmann::ordered_json>(text, {kMaxFileBytes, 16});
    if (!parsed.ok()) {
        result.error = std::move(parsed.error);
        return result;
    }
    const nlohmann::ordered_json& doc = parsed.value;
    if (!doc.is_object()) {
        result.error = fmt::format("expected an object at the top, found {}", doc.type_name());
        return result;
    }
    for (const std::string& path : parsed.repeatedKeys)
        result.problems.push_back(fmt::format("\"{}\" appears twice; the first is kept", path));
    for (const auto& [member, value] : doc.items()) {
        if (member == "format") {
            JsonIntResult version = JsonToInt32(value);
            // A version that is not a readable integer holds no value, which also differs from
            // kVersion.
            if (version.value != kVersion) {
                result.error = fmt::format("\"format\" must be {}; this file has {}", kVersion,
                                           UntrustedTextForLog(value.dump(), 40));
                // Sections that stand before format in the file have already been read, so they
                // are dropped along with their problems. A file with no format member does not
                // reach this and is read as usual.
                result.values.clear();
                result.unknown.clear();
                result.problems.clear();
                return result;
            }
            continue;
        }
        // Stays null when the member is not a section; its JSON text then goes to unknown.
        const std::string_view* section = nullptr;
        for (const std::string_view& name : kSections)
            if (member == name) section = &name;
        if (!section) {
            result.unknown.emplace(member, value.dump());
            continue;
        }
        if (!value.is_object()) {
            result.problems.push_back(fmt::format("\"{}\" must be an object, found {}", member, value.type_name()));
            continue;
        }
        for (const auto& [key, v] : value.items()) {
            SettingValue read;
            std::string problem;
            if (!ReadValue(*section, key, v, read, problem)) {
                result.problems.push_back(std::move(problem));
                continue;
            }
            // emplace leaves an existing key alone. If coins stands in ints and then in floats,
            // the second is dropped, and index 0 of the kept value names ints in the message.
            auto [it, added] = result.values.emplace(key, std::move(read));
            if (!added)
                result.problems.push_back(fmt::format("{}: the key is also in \"{}\", which is kept", Where(*section, key),
                                                      kSections[it->second.index()]));
        }
    }
    return result;
}

const char* SettingsFormat::KindName(const SettingValue& value) {
    switch (value.index()) {
        case 0: return "int";
        case 1: return "float";
        default: return "text";
    }
}

// The lead byte fixes the length of each character and i jumps past it: e2 82 ac passes as one
// step of three bytes. Stray continuation bytes, c0, c1 and f5 to ff match no branch and are
// refused.
bool SettingsFormat::IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    // False past the end, so a sequence cut short by the end of the text is refused and nothing
    // beyond it is read.
    auto cont = [&](std::size_t at) { return at < n && (static_cast<unsigned char>(text[at]) & 0xc0) == 0x80; };
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        const auto c1 = i + 1 < n ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c >= 0xc2 && c <= 0xdf) {
            if (!cont(i + 1)) return false;
            i += 2;
        } else if (c >= 0xe0 && c <= 0xef) {
            // No overlong forms (E0 80..9F) and no surrogates (ED A0..BF).
            if (!cont(i + 1) || !cont(i + 2)) return false;
            if ((c == 0xe0 && c1 < 0xa0) || (c == 0xed && c1 > 0x9f)) return false;
            i += 3;
        } else if (c >= 0xf0 && c <= 0xf4) {
            // No overlong forms (F0 80..8F) and nothing past U+10FFFF (F4 90..).
            if (!cont(i + 1) || !cont(i + 2) || !cont(i + 3)) return false;
            if ((c == 0xf0 && c1 < 0x90) || (c == 0xf4 && c1 > 0x8f)) return false;
            i += 4;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace tide
