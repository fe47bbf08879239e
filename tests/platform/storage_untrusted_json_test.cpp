/*
 * Checks the two steps that take JSON text from outside to a plain int: ParseUntrustedJson, which
 * caps size and nesting and reports errors by line and column, and JsonToInt32, which narrows a
 * parsed value. The braces after the text in some calls hold the size limit in bytes, then the
 * depth limit. Failure comes back as error text in the result, with a null or absent value.
 */
#include "platform/storage/UntrustedJson.h"

#include <gtest/gtest.h>

#include <string>

namespace tide {
namespace {

TEST(UntrustedJson, RefusesBadTextWithWhereAndWhy) {
    struct Case {
        std::string text;
        std::string expectedFragment;
    };
    // Columns count from 1 and start again after a line break: in the first row the 11th byte of
    // the second line is the brace that breaks off the literal. The zero-byte row passes its
    // length of 10, because a string built from the bare literal would stop at the zero.
    const Case cases[] = {
        {"{\"a\": 1,\n  \"b\": tru}", "line 2, column 11"},
        {"{\"a\": [1, 2", "line 1, column 12"},  // cut short: the error is at the end
        {"", "line 1, column 1"},
        {std::string("{\"a\":\n 1\0}", 10), "line 2, column 3: a zero byte"},
        {"{\"a\": \"\xff\"}", "line 1, column 8"},  // not UTF-8
        {std::string(65, '['), "nested deeper than the limit of 64"},
        // The object counts as one level, so the 64th bracket is one too many.
        {"{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}", "line 1, column 69"},
    };
    for (const Case& c : cases) {
        const JsonParseResult r = ParseUntrustedJson(c.text);
        EXPECT_FALSE(r.ok()) << c.text.substr(0, 40);
        EXPECT_NE(r.error.find(c.expectedFragment), std::string::npos) << r.error;
        EXPECT_TRUE(r.value.is_null());
    }
}

TEST(UntrustedJson, DepthCountsOnlyRealNesting) {
    // Brackets inside strings (also after escaped quotes) are text, not nesting.
    const std::string inString = "[\"\\\"" + std::string(500, '[') + "\"]";
    EXPECT_TRUE(ParseUntrustedJson(inString).ok());
    EXPECT_TRUE(ParseUntrustedJson(std::string(64, '[') + std::string(64, ']')).ok());
    EXPECT_FALSE(ParseUntrustedJson("[[{\"a\": 1}]]", {1024, 2}).ok());
    // Depth is the longest chain, not the number of brackets: five open here, but the deepest
    // chain is array, object, array, which just meets the limit of 3.
    EXPECT_TRUE(ParseUntrustedJson("[[1], [2], {\"a\": [3]}]", {1024, 3}).ok());
}

TEST(UntrustedJson, SizeIsCappedBeforeParsing) {
    const JsonParseResult r = ParseUntrustedJson("[1, 2, 3]", {8, 64});
    EXPECT_FALSE(r.ok());
    EXPECT_NE(r.error.find("9 bytes, more than the limit of 8"), std::string::npos) << r.error;
    EXPECT_TRUE(ParseUntrustedJson("[1, 2, 3]", {9, 64}).ok());
}

TEST(UntrustedJson, ErrorsDoNotEchoRawBytes) {
    // The parser quotes what it last read; a log line must not carry control bytes or a whole huge token.
    const std::string text = "\"" + std::string(5000, 'x') + "\x01";
    const JsonParseResult r = ParseUntrustedJson(text);
    ASSERT_FALSE(r.ok());
    EXPECT_LT(r.error.size(), 300u) << r.error;
    EXPECT_EQ(r.error.find('\x01'), std::string::npos);
}

TEST(UntrustedJson, Int32ConversionIsRangeChecked) {
    struct Case {
        const char* json;
        std::optional<std::int32_t> expected;
        const char* errorFragment;
    };
    // The range is tested before wholeness, so 2147483647.5 is reported as outside. A plain cast
    // would turn 18446744073709551615 into -1 and the lowest 64-bit value into 0, both of which
    // look valid. The lowest int is written as a subtraction because 2147483648 does not fit an
    // int literal.
    const Case cases[] = {
        {"0", 0, ""},
        {"2147483647", 2147483647, ""},
        {"-2147483648", -2147483647 - 1, ""},
        {"1e3", 1000, ""},
        {"-0.0", 0, ""},
        {"2147483648", std::nullopt, "2147483648 is outside the int range"},
        {"-2147483649", std::nullopt, "-2147483649 is outside the int range"},
        {"5000000000", std::nullopt, "5000000000 is outside the int range"},
        {"18446744073709551615", std::nullopt, "outside the int range"},
        {"-9223372036854775808", std::nullopt, "outside the int range"},
        {"1e300", std::nullopt, "1e+300 is outside the int range"},
        {"2147483647.5", std::nullopt, "outside the int range"},
        {"3.5", std::nullopt, "3.5 is not a whole number"},
        {"\"12\"", std::nullopt, "found string"},
        {"true", std::nullopt, "found boolean"},
        {"null", std::nullopt, "found null"},
    };
    for (const Case& c : cases) {
        const JsonIntResult r = JsonToInt32(nlohmann::json::parse(c.json));
        EXPECT_EQ(r.value, c.expected) << c.json;
        EXPECT_NE(r.error.find(c.errorFragment), std::string::npos) << c.json << ": " << r.error;
        // Exactly one of value and error is set.
        EXPECT_EQ(r.value.has_value(), r.error.empty()) << c.json;
    }
}

}  // namespace
}  // namespace tide
