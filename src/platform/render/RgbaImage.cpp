/*
 * Turns pictures into PNG bytes with zlib and back into pixels with libpng. Encoding filters and
 * deflates strips of rows independently, then joins them in row order, combines their checksums
 * and wraps the result in PNG chunks. The file functions add reading and writing around the
 * in-memory ones and pass failures on as text. Decoding clears the caller's image first and fills
 * it only after the whole picture has unpacked.
 */
#include "platform/render/RgbaImage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

#include <png.h>
#include <zlib.h>

#include "platform/runtime/Threading.h"

namespace tide {

RgbaImage::Pixel RgbaImage::At(int x, int y) const {
    // Outside the picture reads as transparent black, so callers may probe past the edges.
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // In a picture 10 wide, x 3 and y 2 give (2 * 10 + 3) * 4 = 92, the byte of red.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

namespace {

// Highest byte first, as PNG's fields and zlib's trailer need: 0x01020304 goes out as 01 02 03 04.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data, std::size_t size) {
    Put32(out, static_cast<std::uint32_t>(size));
    // Marked after the length, because the CRC covers the type and the data but not the length;
    // hence size + 4 below.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    Put32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(size + 4))));
}

// Rows [y0, y1) with the Sub filter, as raw deflate blocks: the last strip ends the stream, the others
// end on a byte boundary (a sync flush) so that the strips join into one stream.
struct Strip {
    std::vector<std::uint8_t> deflated;
    uLong adler = 0;
    uLong length = 0;  // filtered bytes
    bool ok = false;
};

Strip DeflateRows(const RgbaImage& image, int y0, int y1, bool last) {
    Strip strip;
    z_stream z{};
    // Negative window bits give raw deflate without zlib's header and trailer, which EncodePng
    // writes once around all the strips.
    if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return strip;
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    strip.length = static_cast<uLong>((stride + 1) * static_cast<std::size_t>(y1 - y0));
    // The spare bytes leave room for the flush marker; the output buffer never grows during the
    // loop.
    strip.deflated.resize(deflateBound(&z, strip.length) + 64);
    z.next_out = strip.deflated.data();
    z.avail_out = static_cast<uInt>(strip.deflated.size());
    strip.adler = adler32(0, nullptr, 0);
    std::vector<std::uint8_t> row(stride + 1);
    bool ok = true;
    for (int y = y0; y < y1 && ok; ++y) {
        const std::uint8_t* p = image.pixels.data() + static_cast<std::size_t>(y) * stride;
        row[0] = 1;  // Sub
        // The first pixel has no left neighbour, so it is stored unchanged.
        for (std::size_t i = 0; i < 4; ++i) row[1 + i] = p[i];
        // Differences wrap at 256: a 5 after a 250 is stored as 11, and the reader's addition
        // wraps back to 5.
        for (std::size_t i = 4; i < stride; ++i) row[1 + i] = static_cast<std::uint8_t>(p[i] - p[i - 4]);
        // The checksum is over the uncompressed filtered bytes, including each row's filter byte.
        strip.adler = adler32(strip.adler, row.data(), static_cast<uInt>(row.size()));
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        // The row buffer is reused, so deflate must have taken all of it before the next pass.
        ok = deflate(&z, Z_NO_FLUSH) == Z_OK && z.avail_in == 0;
    }
    // Output space left over shows that the flush was complete and not cut short by a full buffer.
    if (ok) ok = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH) == (last ? Z_STREAM_END : Z_OK) && z.avail_out > 0;
    strip.deflated.resize(strip.deflated.size() - z.avail_out);
    deflateEnd(&z);
    strip.ok = ok;
    return strip;
}

}  // namespace

// zlib's fastest level with the Sub filter, a large picture's rows deflated in strips on several
// threads and joined into one stream: screenshots and recordings are written while the game waits.
// The pixels come out exactly the same at any level.
std::vector<std::uint8_t> EncodePng(const RgbaImage& image) {
    std::vector<std::uint8_t> out;
    // The width limit keeps a filtered row, at most 67,108,865 bytes, within zlib's 32-bit sizes.
    if (image.width <= 0 || image.height <= 0 || image.width > (1 << 24) ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
        return out;
    constexpr int kRowsPerStrip = 128;
    int strips = 1;
    // With 8 hardware threads, 1000 rows make 7 strips, and fewer than 256 rows stay in one. The
    // inner lower bound covers hardware_concurrency returning 0 when it can't tell.
    if (kDefaultThreading == Threading::Background)
        strips = std::clamp(image.height / kRowsPerStrip, 1,
                            std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8));
    std::vector<Strip> parts(static_cast<std::size_t>(strips));
    // Neighbouring strips share a boundary, so no row is lost or doubled: 1000 rows in 7 strips
    // split at 142, 285, 428 and so on. The product is taken in 64 bits to avoid overflow.
    auto rows = [&](int i) { return static_cast<int>(static_cast<long long>(image.height) * i / strips); };
    {
        std::vector<std::thread> helpers;
        // Each helper writes only its own element of a vector sized beforehand, so no lock is
        // needed; the joins come before any part is read.
        for (int i = 1; i < strips; ++i)
            helpers.emplace_back([&, i] { parts[static_cast<std::size_t>(i)] = DeflateRows(image, rows(i), rows(i + 1), i == strips - 1); });
        parts[0] = DeflateRows(image, 0, rows(1), strips == 1);
        for (std::thread& t : helpers) t.join();
    }
    std::vector<std::uint8_t> idat = {0x78, 0x01};  // zlib: deflate, 32K window, no dictionary
    uLong adler = adler32(0, nullptr, 0);
    // Row order matters here, both for the stream and for adler32_combine, which needs the length
    // of the part being appended.
    for (const Strip& part : parts) {
        if (!part.ok) return {};
        idat.insert(idat.end(), part.deflated.begin(), part.deflated.end());
        adler = adler32_combine(adler, part.adler, static_cast<z_off_t>(part.length));
    }
    Put32(idat, static_cast<std::uint32_t>(adler));

    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.assign(kSignature, kSignature + 8);
    std::vector<std::uint8_t> header;
    Put32(header, static_cast<std::uint32_t>(image.width));
    Put32(header, static_cast<std::uint32_t>(image.height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    PutChunk(out, "IHDR", header.data(), header.size());
    // Chunks of at most 1 MiB, as readers expect.
    constexpr std::size_t kChunk = 1 << 20;
    // The chunks cut one continuous stream at arbitrary points: 2.5 MiB becomes chunks of 1, 1 and
    // 0.5 MiB.
    for (std::size_t at = 0; at < idat.size(); at += kChunk)
        PutChunk(out, "IDAT", idat.data() + at, std::min(kChunk, idat.size() - at));
    PutChunk(out, "IEND", nullptr, 0);
    return out;
}

std::string WritePng(const std::string& file, const RgbaImage& image) {
    // Encoded before the file is opened, so a picture that can't be encoded leaves an existing
    // file untouched.
    const std::vector<std::uint8_t> png = EncodePng(image);
    if (png.empty())
        return "no picture to write to " + file + " (" + std::to_string(image.width) + " x " +
               std::to_string(image.height) + ")";
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write " + file + ": " + std::strerror(errno);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing flushes what is still buffered, so the test after it also catches a write that fails
    // only then.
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
    // Tested on the header alone, before the pixel buffer is allocated; the largest accepted
    // picture takes 4096 * 4096 * 4 bytes, or 64 MiB.
    if (png.width == 0 || png.height == 0 || png.width > kMaxPngSide || png.height > kMaxPngSide) {
        const std::string why = "a picture of " + std::to_string(png.width) + " x " + std::to_string(png.height) +
                                " pixels; sides of 1 to " + std::to_string(kMaxPngSide) + " are read";
        png_image_free(&png);
        return why;
    }
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer size from it.
    png.format = PNG_FORMAT_RGBA;
    RgbaImage out;
    out.width = static_cast<int>(png.width);
    out.height = static_cast<int>(png.height);
    out.pixels.resize(PNG_IMAGE_SIZE(png));
    // A row stride of 0 means tightly packed rows from the top, the layout RgbaImage uses.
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
    // Opened at the end, so that tellg gives the size and an oversized file is refused before
    // memory is set aside for it.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return "cannot read " + file + ": " + std::strerror(errno);
    const std::streamoff length = in.tellg();
    if (length < 0 || static_cast<std::size_t>(length) > kMaxPngBytes)
        return file + " is " + std::to_string(length) + " bytes; pictures of up to " + std::to_string(kMaxPngBytes) +
               " are read";
    in.seekg(0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    in.read(reinterpret_cast<char*>(bytes.data()), length);
    // A file that yields fewer bytes than measured sets the fail state and ends here.
    if (!in) return "cannot read " + file + ": " + std::strerror(errno);
    if (std::string why = DecodePng(bytes.data(), bytes.size(), image); !why.empty()) return file + ": " + why;
    return {};
}

}  // namespace tide
