// The number helpers must agree with the standard calls they stand in for in the browser build.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/text/Numbers.h"

namespace {

// Bits must be as wide as Float. Random bit patterns, rather than random numbers, spread the
// values over the whole range of exponents and can bring in subnormals and NaNs. The fixed seed
// gives the same 20000 values in each run.
template <class Float, class Bits>
void ExpectSameTextAsToChars(std::vector<Float> values) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) values.push_back(tide::BitCast<Float>(static_cast<Bits>(random())));
    for (const Float v : values) {
        char buf[400];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        // to_chars writes no terminating zero, so the end it returns gives the length.
        EXPECT_EQ(tide::ShortestText(v), std::string(buf, r.ptr));
    }
}

// The same text to the letter, so that files written in the browser are byte for byte the desktop's.
TEST(Numbers, ShortestTextIsToCharsText) {
    ExpectSameTextAsToChars<float, std::uint32_t>({0.1f, 1.0f / 3.0f, 16777216.0f, 90282311680.0f, 1e-45f, 1e-5f,
                                                   123456.0f, std::numeric_limits<float>::max(), -0.0f, 0.0f});
    ExpectSameTextAsToChars<double, std::uint64_t>({0.1, 1e22, 1e23, 5e-324, 1e100, -2.5e-7, 1234567.0});
}

TEST(Numbers, ParseFloatKeepsFromCharsContract) {
    struct Case {
        std::string text;
        std::size_t consumed;
        std::errc error;
    };
    // A number ends at the last character that still completes it: "1e+" uses 1 character because
    // the exponent has no digits, "0x10" only its leading 0, and "nan(" 3 because the bracket
    // never closes. A value out of range still uses its whole text, 5 characters for 1e999.
    const Case cases[] = {
        {"1.5", 3, {}},        {"-2e3x", 4, {}},      {"  1", 0, std::errc::invalid_argument},
        {"+1", 0, std::errc::invalid_argument},       {"0x10", 1, {}},  {".5", 2, {}},
        {"5.", 2, {}},         {"1e", 1, {}},         {"1e+", 1, {}},   {"inf", 3, {}},
        {"-Infinity", 9, {}},  {"nan(x1)", 7, {}},    {"nan(", 3, {}},  {".", 0, std::errc::invalid_argument},
        {"-", 0, std::errc::invalid_argument},        {"1e999", 5, std::errc::result_out_of_range},
        {"", 0, std::errc::invalid_argument},
    };
    for (const Case& c : cases) {
        // Both start from the same number, so a failed parse must leave ours just as from_chars
        // leaves theirs.
        double ours = 42, theirs = 42;
        const char* first = c.text.data();
        const char* last = first + c.text.size();
        const auto a = tide::ParseFloat(first, last, ours);
        const auto b = std::from_chars(first, last, theirs);
        EXPECT_EQ(a.ptr - first, static_cast<std::ptrdiff_t>(c.consumed)) << c.text;
        EXPECT_EQ(a.ec, c.error) << c.text;
        EXPECT_EQ(b.ptr - first, a.ptr - first) << c.text;
        EXPECT_EQ(b.ec, a.ec) << c.text;
        // NaN is unequal to itself, so those rows are compared by length and error code alone.
        if (!std::isnan(theirs)) EXPECT_EQ(ours, theirs) << c.text;
    }
    float f = 0;
    EXPECT_EQ(tide::FromChars(std::string_view("3.25"), f).ec, std::errc{});
    EXPECT_EQ(f, 3.25f);
    int n = 0;
    EXPECT_EQ(tide::FromChars(std::string_view("12"), n).ec, std::errc{});
    EXPECT_EQ(n, 12);
}

}  // namespace
