#pragma once
// Number text and bits without leaning on the parts of the standard library the browser build's
// library lacks (float to_chars/from_chars, bit_cast). Same results as the standard calls.

#include <charconv>
#include <concepts>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace tide {

template <class To, class From>
    requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>)
To BitCast(const From& from) {
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}

// The shortest text that reads back as the same float (or double).
std::string ShortestText(float value);
std::string ShortestText(double value);

// std::from_chars's contract (no leading blanks or '+', no hex, "inf" and "nan" read, the value left
// alone on an error) for integers and floating point alike.
std::from_chars_result ParseFloat(const char* first, const char* last, float& out);
std::from_chars_result ParseFloat(const char* first, const char* last, double& out);

template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& out) {
    if constexpr (std::is_floating_point_v<T>) {
        return ParseFloat(first, last, out);
    } else {
        return std::from_chars(first, last, out);
    }
}

template <class T>
std::from_chars_result FromChars(std::string_view text, T& out) {
    return FromChars(text.data(), text.data() + text.size(), out);
}

}  // namespace tide
