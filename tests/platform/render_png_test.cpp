// PNG encoding and decoding: the pixels read back are exactly the ones written; bad bytes are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/render/RgbaImage.h"

namespace tide {
namespace {

TEST(PngTest, DecodesToTheExactPixelsWrittenAlphaIncluded) {
    // Odd sizes: rows that are not a multiple of any filter width; the tall one is written in strips on
    // several threads, and its noise fills more than one data chunk.
    for (const auto& [w, h] : {std::pair{37, 23}, std::pair{301, 1031}}) {
        RgbaImage image{w, h, {}};
        image.pixels.resize(static_cast<std::size_t>(w) * h * 4);
        unsigned seed = 7;
        for (auto& p : image.pixels) {
            seed = seed * 1103515245u + 12345u;
            p = static_cast<std::uint8_t>(seed >> 16);
        }
        const std::vector<std::uint8_t> png = EncodePng(image);
        ASSERT_FALSE(png.empty());
        RgbaImage back;
        ASSERT_EQ(DecodePng(png.data(), png.size(), back), "");
        EXPECT_EQ(back.width, w);
        EXPECT_EQ(back.height, h);
        EXPECT_EQ(back.pixels, image.pixels) << w << " x " << h;

        const auto file = std::filesystem::temp_directory_path() / "tide_png_test.png";
        ASSERT_EQ(WritePng(file.string(), image), "");
        RgbaImage fromFile;
        EXPECT_EQ(ReadPng(file.string(), fromFile), "");
        EXPECT_EQ(fromFile.pixels, image.pixels);
        std::filesystem::remove(file);
    }
}

TEST(PngTest, AnImageWhosePixelsDoNotMatchItsSizeGivesNoBytes) {
    EXPECT_TRUE(EncodePng(RgbaImage{4, 4, std::vector<std::uint8_t>(10)}).empty());
    EXPECT_TRUE(EncodePng(RgbaImage{0, 4, {}}).empty());
}

TEST(PngTest, BadBytesAndMissingFilesAreRefusedWithAReason) {
    RgbaImage image{2, 2, std::vector<std::uint8_t>(16, 200)};
    std::vector<std::uint8_t> png = EncodePng(image);
    RgbaImage out;
    const std::vector<std::uint8_t> text{'h', 'e', 'l', 'l', 'o'};
    EXPECT_NE(DecodePng(text.data(), text.size(), out).find("not a PNG"), std::string::npos);
    EXPECT_TRUE(out.pixels.empty());
    // Cut short after the header: the pixels cannot be read.
    EXPECT_NE(DecodePng(png.data(), 40, out), "");
    EXPECT_TRUE(out.pixels.empty());
    const std::string why = ReadPng("/nonexistent/icon.png", out);
    EXPECT_NE(why.find("/nonexistent/icon.png"), std::string::npos) << why;
}

TEST(PngTest, APictureWiderThanTheLimitIsRefusedBeforeItsPixelsAreRead) {
    RgbaImage wide{kMaxPngSide + 1, 1, std::vector<std::uint8_t>(static_cast<std::size_t>(kMaxPngSide + 1) * 4)};
    const std::vector<std::uint8_t> png = EncodePng(wide);
    RgbaImage out;
    EXPECT_NE(DecodePng(png.data(), png.size(), out).find("4097 x 1"), std::string::npos);
}

}  // namespace
}  // namespace tide
