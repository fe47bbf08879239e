#include "platform/render/RgbaImage.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <png.h>

namespace tide {

RgbaImage::Pixel RgbaImage::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

namespace {

void AppendPngBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + size);
}

}  // namespace

// zlib's fastest level with the Sub filter: screenshots and recordings are written while the game
// waits, and the pixels come out exactly the same at any level.
std::vector<std::uint8_t> EncodePng(const RgbaImage& image) {
    std::vector<std::uint8_t> out;
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        return out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return out;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return out;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = const_cast<png_bytep>(image.pixels.data() + y * stride);
    // libpng reports errors by longjmp; nothing with a destructor is created past this point.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, AppendPngBytes, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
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
    out.close();
    if (!out) return "writing " + file + " failed: " + std::strerror(errno);
    return {};
}

std::string DecodePng(const std::uint8_t* bytes, std::size_t size, RgbaImage& image) {
    image = {};
    if (!bytes || size == 0) return "no bytes to decode";
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes, size)) return std::string("not a PNG picture: ") + png.message;
    if (png.width == 0 || png.height == 0 || png.width > kMaxPngSide || png.height > kMaxPngSide) {
        const std::string why = "a picture of " + std::to_string(png.width) + " x " + std::to_string(png.height) +
                                " pixels; sides of 1 to " + std::to_string(kMaxPngSide) + " are read";
        png_image_free(&png);
        return why;
    }
    png.format = PNG_FORMAT_RGBA;
    RgbaImage out;
    out.width = static_cast<int>(png.width);
    out.height = static_cast<int>(png.height);
    out.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, out.pixels.data(), 0, nullptr)) {
        const std::string why = std::string("a damaged PNG picture: ") + png.message;
        png_image_free(&png);
        return why;
    }
    image = std::move(out);
    return {};
}

std::string ReadPng(const std::string& file, RgbaImage& image) {
    image = {};
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return "cannot read " + file + ": " + std::strerror(errno);
    const std::streamoff length = in.tellg();
    if (length < 0 || static_cast<std::size_t>(length) > kMaxPngBytes)
        return file + " is " + std::to_string(length) + " bytes; pictures of up to " + std::to_string(kMaxPngBytes) +
               " are read";
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    in.read(reinterpret_cast<char*>(bytes.data()), length);
    if (!in) return "cannot read " + file + ": " + std::strerror(errno);
    if (std::string why = DecodePng(bytes.data(), bytes.size(), image); !why.empty()) return file + ": " + why;
    return {};
}

}  // namespace tide
