#pragma once
// A picture in memory (8-bit RGBA, rows from the top) and its PNG encoding.

#include <cstdint>
#include <string>
#include <vector>

namespace tide {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4, top row first

    struct Pixel {
        int r, g, b, a;
    };
    Pixel At(int x, int y) const;  // x from the left, y from the top
};

// PNG bytes of the image; empty when the image is empty or its pixel count is wrong.
std::vector<std::uint8_t> EncodePng(const RgbaImage& image);
// Writes the image as a PNG file. Returns an empty string, or what went wrong.
std::string WritePng(const std::string& file, const RgbaImage& image);

}  // namespace tide
