#pragma once
// A picture in memory (8-bit RGBA, rows from the top), its PNG encoding and decoding.

#include <cstddef>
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

// Pictures read from files are untrusted: larger ones are refused before their pixels are unpacked.
constexpr int kMaxPngSide = 4096;
constexpr std::size_t kMaxPngBytes = 32 * 1024 * 1024;
// Decodes PNG bytes of any colour type into 8-bit RGBA. Returns an empty string, or what was wrong
// (then `image` is left empty).
std::string DecodePng(const std::uint8_t* bytes, std::size_t size, RgbaImage& image);
// Reads and decodes a PNG file; the error names the file.
std::string ReadPng(const std::string& file, RgbaImage& image);

}  // namespace tide
