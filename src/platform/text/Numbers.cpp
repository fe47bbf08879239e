#include "platform/text/Numbers.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tide {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool StartsWithNoCase(const char* p, const char* last, std::string_view word) {
    if (last - p < static_cast<std::ptrdiff_t>(word.size())) return false;
    for (const char w : word) {
        const char c = *p++;
        if (c != w && c != w - 'a' + 'A') return false;
    }
    return true;
}

// The end of the longest prefix from_chars reads as a number, or first when there is none.
const char* NumberEnd(const char* first, const char* last) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (StartsWithNoCase(p, last, "infinity")) return p + 8;
    if (StartsWithNoCase(p, last, "inf")) return p + 3;
    if (StartsWithNoCase(p, last, "nan")) {
        p += 3;
        // "nan(chars)" reads whole only with its closing bracket.
        if (p != last && *p == '(') {
            const char* q = p + 1;
            while (q != last && (IsDigit(*q) || (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z') || *q == '_')) ++q;
            if (q != last && *q == ')') return q + 1;
        }
        return p;
    }
    const char* digits = p;
    while (p != last && IsDigit(*p)) ++p;
    bool any = p != digits;
    if (p != last && *p == '.') {
        const char* fraction = ++p;
        while (p != last && IsDigit(*p)) ++p;
        any = any || p != fraction;
    }
    if (!any) return first;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-')) ++q;
        const char* exponent = q;
        while (q != last && IsDigit(*q)) ++q;
        if (q != exponent) p = q;
    }
    return p;
}

template <class T>
std::from_chars_result Parse(const char* first, const char* last, T& out) {
    const char* end = NumberEnd(first, last);
    if (end == first) return {first, std::errc::invalid_argument};
    // strtod wants a terminated string; numbers are short, so a copy costs little.
    const std::string text(first, end);
    errno = 0;
    char* stop = nullptr;
    T value;
    if constexpr (std::is_same_v<T, float>) {
        value = std::strtof(text.c_str(), &stop);
    } else {
        value = std::strtod(text.c_str(), &stop);
    }
    // Only overflow is out of range: an underflow to a denormal or zero is read as it comes.
    if (errno == ERANGE && std::isinf(value)) return {end, std::errc::result_out_of_range};
    out = value;
    return {first + (stop - text.c_str()), std::errc{}};
}

// The text std::to_chars writes without a format: the shortest digits that read back, in fixed or
// scientific form, whichever is shorter (fixed on a tie; a fixed whole number is written exactly).
// The correctly rounded text of n significant digits is the nearest of that length, so the first
// length that reads back is the shortest.
template <class T>
std::string Shortest(T value, int maxDigits) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buf[400];
    int digits = 1;
    for (; digits < maxDigits; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(value));
        T back{};
        const std::string_view text(buf);
        Parse(text.data(), text.data() + text.size(), back);
        if (back == value) break;
    }
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(value));
    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    const int magnitude = std::abs(exponent);
    const int scientificLength = digits + (digits > 1 ? 1 : 0) + 2 + (magnitude >= 100 ? 3 : 2);
    const int fixedLength = exponent >= digits - 1 ? exponent + 1 : exponent >= 0 ? digits + 1 : digits + 1 - exponent;
    if (fixedLength <= scientificLength) {
        const int decimals = exponent >= digits - 1 ? 0 : digits - 1 - exponent;
        std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(value));
    }
    return buf;
}

}  // namespace

std::string ShortestText(float value) { return Shortest(value, 9); }
std::string ShortestText(double value) { return Shortest(value, 17); }

std::from_chars_result ParseFloat(const char* first, const char* last, float& out) { return Parse(first, last, out); }
std::from_chars_result ParseFloat(const char* first, const char* last, double& out) { return Parse(first, last, out); }

}  // namespace tide
