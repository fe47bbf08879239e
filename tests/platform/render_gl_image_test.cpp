// PNG encoding: the pixels a reader gets back are exactly the ones written.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/gl/Image.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace tide {
namespace {

TEST(PngTest, DecodesToTheExactPixelsWrittenAlphaIncluded) {
    RgbaImage image{37, 23, {}};  // odd sizes: rows that are not a multiple of any filter width
    image.pixels.resize(37 * 23 * 4);
    unsigned seed = 7;
    for (auto& p : image.pixels) {
        seed = seed * 1103515245u + 12345u;
        p = static_cast<std::uint8_t>(seed >> 16);
    }
    const std::vector<std::uint8_t> png = EncodePng(image);
    ASSERT_FALSE(png.empty());
    int w = 0, h = 0, channels = 0;
    stbi_uc* back = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &channels, 4);
    ASSERT_NE(back, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 23);
    EXPECT_EQ(channels, 4);
    EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), back));
    stbi_image_free(back);
}

TEST(PngTest, AnImageWhosePixelsDoNotMatchItsSizeGivesNoBytes) {
    EXPECT_TRUE(EncodePng(RgbaImage{4, 4, std::vector<std::uint8_t>(10)}).empty());
    EXPECT_TRUE(EncodePng(RgbaImage{0, 4, {}}).empty());
}

}  // namespace
}  // namespace tide
