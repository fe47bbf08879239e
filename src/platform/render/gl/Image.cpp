/*
 * Reads single pixels out of a picture and turns the whole of it into PNG bytes or a PNG file.
 * WritePng gets its bytes from EncodePng, so the picture is encoded in memory before the file is
 * opened, and one that cannot be encoded leaves an existing file as it was. Bytes reach the disk
 * through a stream here, as stb's own file output is compiled out.
 */
#include "platform/render/gl/Image.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

namespace tide {

RgbaImage::Pixel RgbaImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // Four bytes a pixel, row after row: in a picture 4 wide, (1, 2) starts at byte (2 * 4 + 1) *
    // 4 = 36.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

std::vector<std::uint8_t> EncodePng(const RgbaImage& image) {
    std::vector<std::uint8_t> out;
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        return out;
    auto append = [](void* context, void* data, int size) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes->insert(bytes->end(), p, p + size);
    };
    if (!stbi_write_png_to_func(append, &out, image.width, image.height, 4, image.pixels.data(), image.width * 4))
        out.clear();
    return out;
}

std::string WritePng(const std::string& file, const RgbaImage& image) {
    const std::vector<std::uint8_t> png = EncodePng(image);
    if (png.empty())
        return "no picture to write to " + file + " (" + std::to_string(image.width) + " x " +
               std::to_string(image.height) + ")";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write " + file + ": " + std::strerror(errno);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing writes out what the stream still buffers, so a full disk shows in the check below.
    out.close();
    if (!out) return "writing " + file + " failed: " + std::strerror(errno);
    return {};
}

}  // namespace tide
