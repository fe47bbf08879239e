/*
 * Turns script text into a list of checked commands, one per line, without running them.
 * ParseScript takes the verb off each line and lets the verb decide how the rest is read: as
 * numbers, as words, as JSON values or as plain text to the end of the line. The first bad line
 * ends the parse with an error and no commands. The small readers work on views into the line, so
 * what a command keeps is copied into strings.
 */
#include "app/Script.h"

#include <fmt/format.h>

#include <charconv>

#include "platform/text/Numbers.h"
#include <cmath>
#include <sstream>

#include "platform/storage/UntrustedJson.h"

namespace raft::app {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Next whitespace-separated word; advances `s`.
std::string_view Word(std::string_view& s) {
    // At the end of the text this leaves an empty word, which the callers take as a missing
    // argument.
    s = Trim(s);
    std::size_t n = 0;
    while (n < s.size() && !std::isspace(static_cast<unsigned char>(s[n]))) ++n;
    std::string_view w = s.substr(0, n);
    s.remove_prefix(n);
    return w;
}

bool Number(std::string_view w, double& out) {
    if (w.empty()) return false;
    const auto [end, ec] = tide::FromChars(w.data(), w.data() + w.size(), out);
    // Refuses trailing characters such as "1.5s", and also infinity and NaN, which would slip
    // through range checks or break them.
    return ec == std::errc() && end == w.data() + w.size() && std::isfinite(out);
}

// Reads exactly `count` numbers and nothing more.
bool Numbers(std::string_view rest, int count, std::vector<double>& out) {
    // `rest` is this function's own copy, so the caller's view does not move. On failure `out` may
    // already hold the earlier numbers.
    for (int i = 0; i < count; ++i) {
        double v;
        if (!Number(Word(rest), v)) return false;
        out.push_back(v);
    }
    return Trim(rest).empty();
}

std::string TooLong(double asked, double most, const char* unit) {
    return fmt::format("{} {} is longer than one command may run (at most {} {}; split a longer run over several "
                       "lines)",
                       asked, unit, most, unit);
}

}  // namespace

// Cuts the text at whitespace outside strings and brackets, then has each piece parsed: `1 [2, 3]
// "a b"` gives three values. The scan only finds the ends and leaves judging the JSON to the
// parser. Blank text succeeds with no values; on failure, values read before the bad one stay in
// `out`.
bool SplitJsonValues(std::string_view text, std::vector<nlohmann::json>& out, std::string& error) {
    std::size_t i = 0;
    while (true) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i >= text.size()) return true;
        const std::size_t start = i;
        int depth = 0;
        bool inString = false;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (inString) {
                // Skips the escaped character, so \" does not end the string. A backslash at the
                // very end takes i one past the size; substr cuts the length to fit, and the test
                // above uses >= for this.
                if (c == '\\')
                    ++i;
                else if (c == '"')
                    inString = false;
                continue;
            }
            if (c == '"')
                inString = true;
            else if (c == '[' || c == '{')
                ++depth;
            else if (c == ']' || c == '}')
                --depth;
            else if (depth <= 0 && std::isspace(static_cast<unsigned char>(c)))
                break;
        }
        const std::string_view token = text.substr(start, i - start);
        tide::JsonParseResult value = tide::ParseUntrustedJson(token);
        if (!value.ok()) {
            // A bare word such as hello is a syntax error, hence the hint about quotes.
            const bool syntax = value.error.find("syntax error") != std::string::npos;
            error = fmt::format("'{}' is not a JSON value ({}{})", tide::UntrustedTextForLog(token, 120), value.error,
                                syntax ? "; texts need double quotes" : "");
            return false;
        }
        out.push_back(std::move(value.value));
    }
}

ParsedScript ParseScript(std::string_view text, std::string_view name) {
    ParsedScript result;
    std::istringstream in{std::string(text)};
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        result.error = fmt::format("{}:{}: {}", name, lineNo, why);
        // An error never comes with half a script: the commands read so far are dropped.
        result.commands.clear();
        return result;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        // Measured before trimming, so surrounding blanks count too.
        if (raw.size() > kMaxLineBytes)
            return fail(fmt::format("the line has {} bytes; a script line holds at most {}", raw.size(), kMaxLineBytes));
        // Also removes the carriage return that Windows line ends leave behind.
        std::string_view line = Trim(raw);
        // A # further along the line is not a comment but part of the command.
        if (line.empty() || line.front() == '#') continue;
        ScriptCommand c;
        c.line = lineNo;
        c.text = std::string(line);
        std::string_view rest = line;
        const std::string verb(Word(rest));
        c.verb = verb;
        if (verb == "wait") {
            // Numbers goes first: numbers[0] exists only once it has succeeded.
            if (!Numbers(rest, 1, c.numbers) || c.numbers[0] < 0) return fail("wait needs seconds: wait 1.5");
            if (c.numbers[0] > kMaxWaitSeconds) return fail(TooLong(c.numbers[0], kMaxWaitSeconds, "seconds"));
        } else if (verb == "frames") {
            // 0 and 3.0 pass, 2.5 and -1 do not.
            if (!Numbers(rest, 1, c.numbers) || c.numbers[0] < 0 || c.numbers[0] != std::floor(c.numbers[0]))
                return fail("frames needs a whole number: frames 10");
            if (c.numbers[0] > kMaxWaitFrames) return fail(TooLong(c.numbers[0], kMaxWaitFrames, "frames"));
        } else if (verb == "touch") {
            const std::string what(Word(rest));
            // The second word is folded into the verb, so "touch down" can be told from the verb
            // alone. Key and focus do the same.
            c.verb = "touch " + what;
            if (what == "down" || what == "move") {
                if (!Numbers(rest, 2, c.numbers)) return fail(fmt::format("touch {} needs X Y in pixels", what));
            } else if (what == "up") {
                if (!Trim(rest).empty()) return fail("touch up takes nothing more");
            } else {
                return fail("touch needs down, move or up");
            }
        } else if (verb == "hold") {
            // The first four numbers may be negative; only the seconds are limited.
            if (!Numbers(rest, 5, c.numbers) || c.numbers[4] < 0) return fail("hold needs X1 Y1 X2 Y2 SECONDS");
            if (c.numbers[4] > kMaxWaitSeconds) return fail(TooLong(c.numbers[4], kMaxWaitSeconds, "seconds"));
        } else if (verb == "key") {
            const std::string what(Word(rest));
            c.verb = "key " + what;
            c.address = std::string(Word(rest));
            if ((what != "down" && what != "up") || c.address.empty() || !Trim(rest).empty())
                return fail("key needs down or up and one name: key down Jump");
        } else if (verb == "get" || verb == "count") {
            c.address = std::string(Word(rest));
            if (c.address.empty() || !Trim(rest).empty()) return fail(verb + " needs one address");
        } else if (verb == "set" || verb == "call" || verb == "expect") {
            c.address = std::string(Word(rest));
            if (c.address.empty()) return fail(verb + " needs an address");
            if (verb == "expect") {
                // The operator must stand apart: `==5` is read as one word and refused.
                c.op = std::string(Word(rest));
                if (c.op != "==" && c.op != "!=" && c.op != "<" && c.op != "<=" && c.op != ">" && c.op != ">=")
                    return fail("expect needs one of == != < <= > >= after the address");
            }
            std::string error;
            if (!SplitJsonValues(rest, c.json, error)) return fail(error);
            // A call may have several values or none, so only set and expect are held to one.
            if ((verb == "set" || verb == "expect") && c.json.size() != 1)
                return fail(verb + " needs exactly one JSON value after the address");
        } else if (verb == "teleport") {
            c.address = std::string(Word(rest));
            if (c.address.empty() || !Numbers(rest, 3, c.numbers)) return fail("teleport needs PATH X Y Z");
        } else if (verb == "screenshot" || verb == "sheet") {
            // Takes the rest of the line, so a file name may contain spaces.
            c.address = std::string(Trim(rest));
            if (c.address.empty()) return fail(verb + " needs a file name");
        } else if (verb == "echo") {
            // Unlike a file name, the text may be empty.
            c.address = std::string(Trim(rest));
        } else if (verb == "focus") {
            const std::string what(Word(rest));
            c.verb = "focus " + what;
            if ((what != "lost" && what != "gained") || !Trim(rest).empty()) return fail("focus needs lost or gained");
        } else if (verb == "quit" || verb == "hash") {
            if (!Trim(rest).empty()) return fail(verb + " takes nothing more");
        } else {
            return fail(fmt::format("unknown command '{}' (commands: wait frames touch hold key get set call expect "
                                    "count teleport focus screenshot sheet echo hash quit)",
                                    verb));
        }
        // Reached only by a command that passed its verb's checks, so whoever runs it can rely on
        // the argument counts.
        result.commands.push_back(std::move(c));
    }
    return result;
}

}  // namespace raft::app
