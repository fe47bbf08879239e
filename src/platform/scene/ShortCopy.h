#pragma once
// A copy of a few bytes (a field run, a name) without a call: as two words that may overlap.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tide {

inline void CopyShort(char* dst, const char* src, std::size_t n) {
    if (n >= 8 && n <= 16) {
        std::uint64_t a, b;
        std::memcpy(&a, src, 8);
        std::memcpy(&b, src + n - 8, 8);
        std::memcpy(dst, &a, 8);
        std::memcpy(dst + n - 8, &b, 8);
    } else if (n >= 4 && n < 8) {
        std::uint32_t a, b;
        std::memcpy(&a, src, 4);
        std::memcpy(&b, src + n - 4, 4);
        std::memcpy(dst, &a, 4);
        std::memcpy(dst + n - 4, &b, 4);
    } else {
        std::memcpy(dst, src, n);
    }
}

}  // namespace tide
