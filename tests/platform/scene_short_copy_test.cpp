#include <gtest/gtest.h>

#include <array>
#include <cstddef>

#include "platform/scene/ShortCopy.h"

namespace tide {
namespace {

// Every length, the short ones copied as overlapping words: exactly the bytes asked for, nothing past them.
TEST(ShortCopyTest, CopiesExactlyTheBytesAskedForAtEveryLength) {
    std::array<char, 48> from{};
    for (std::size_t i = 0; i < from.size(); ++i) from[i] = static_cast<char>('a' + i % 26);
    for (std::size_t n = 0; n <= 40; ++n) {
        std::array<char, 64> to;
        to.fill('#');
        CopyShort(to.data() + 8, from.data() + 3, n);
        for (std::size_t i = 0; i < to.size(); ++i) {
            const bool inside = i >= 8 && i < 8 + n;
            EXPECT_EQ(to[i], inside ? from[i - 8 + 3] : '#') << "length " << n << ", byte " << i;
        }
    }
}

}  // namespace
}  // namespace tide
