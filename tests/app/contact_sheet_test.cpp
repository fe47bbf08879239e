/*
 * Composes sheets from plainly coloured pictures and reads single pixels back to check placement,
 * margins and shrinking.
 */
#include <gtest/gtest.h>

#include "app/ContactSheet.h"

namespace raft::app {
namespace {

tide::RgbaImage Solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    tide::RgbaImage image{w, h, {}};
    for (int i = 0; i < w * h; ++i) image.pixels.insert(image.pixels.end(), {r, g, b, 255});
    return image;
}

TEST(ContactSheetTest, ShrunkPicturesInRowsOfColumnsWithMarginsBetween) {
    ContactSheet sheet(3, 2);
    EXPECT_TRUE(sheet.Compose().pixels.empty());
    sheet.Add(Solid(30, 60, 255, 0, 0));
    sheet.Add(Solid(30, 60, 0, 255, 0));
    sheet.Add(Solid(30, 60, 0, 0, 255));
    sheet.Add(tide::RgbaImage{30, 60, {}});  // no pixels: left out
    const tide::RgbaImage out = sheet.Compose();
    const int m = ContactSheet::kMargin;
    // Shrinking by 3 turns 30 x 60 into 10 x 20. Three pictures in two columns need two rows, and
    // both directions have two outer margins and one between.
    ASSERT_EQ(out.width, 2 * 10 + 3 * m);
    ASSERT_EQ(out.height, 2 * 20 + 3 * m);
    EXPECT_EQ(out.At(m, m).r, 255);
    // The bottom right pixel of the second cell.
    EXPECT_EQ(out.At(2 * m + 10 + 9, m + 19).g, 255) << "second in the first row";
    EXPECT_EQ(out.At(m, 2 * m + 20).b, 255) << "third starts the second row";
    EXPECT_LT(out.At(2 * m + 10, 2 * m + 20).r, 40) << "an empty cell is the margin colour";

    // A square of four pixels becomes their average.
    tide::RgbaImage checker = Solid(2, 2, 0, 0, 0);
    // Four bytes a pixel, so indices 0 and 12 are the reds of the first and last pixels: (200 + 0
    // + 0 + 200) / 4 = 100.
    checker.pixels[0] = 200;
    checker.pixels[12] = 200;
    ContactSheet half(2, 1);
    half.Add(checker);
    EXPECT_EQ(half.Compose().At(m, m).r, 100);
}

}  // namespace
}  // namespace raft::app
