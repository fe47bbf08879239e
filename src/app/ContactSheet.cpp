/*
 * Shrinks pictures into small tiles as they arrive and later lays them out on one sheet. Add turns
 * each square of shrink_ by shrink_ pixels into one averaged pixel and appends the tile to tiles_;
 * Compose only reads tiles_, so it can be called again after more pictures are added. Pixels are
 * four bytes each, row after row without padding.
 */
#include "app/ContactSheet.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace raft::app {

void ContactSheet::Add(const tide::RgbaImage& picture) {
    tide::RgbaImage tile;
    // Whole squares only: with shrink_ 3, a width of 100 gives 33, and the last column is never
    // read.
    tile.width = picture.width / shrink_;
    tile.height = picture.height / shrink_;
    // A picture smaller than one square, or whose buffer does not match its size, is dropped
    // silently and count() stays as it was. The size test keeps the row reads below inside the
    // buffer.
    if (tile.width <= 0 || tile.height <= 0 ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4)
        return;
    tile.pixels.resize(static_cast<std::size_t>(tile.width) * static_cast<std::size_t>(tile.height) * 4);
    // Row by row into per-channel sums: a screenshot is shrunk while the run waits.
    const int n = shrink_ * shrink_;
    const std::size_t tileRow = static_cast<std::size_t>(tile.width) * 4;
    std::vector<int> sums(tileRow);
    for (int y = 0; y < tile.height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int dy = 0; dy < shrink_; ++dy) {
            const std::uint8_t* row =
                picture.pixels.data() + static_cast<std::size_t>(y * shrink_ + dy) * static_cast<std::size_t>(picture.width) * 4;
            for (std::size_t x = 0; x < static_cast<std::size_t>(tile.width); ++x)
                for (int dx = 0; dx < shrink_; ++dx) {
                    const std::uint8_t* p = row + (x * static_cast<std::size_t>(shrink_) + static_cast<std::size_t>(dx)) * 4;
                    for (int c = 0; c < 4; ++c) sums[x * 4 + static_cast<std::size_t>(c)] += p[c];
                }
        }
        std::uint8_t* out = tile.pixels.data() + static_cast<std::size_t>(y) * tileRow;
        for (std::size_t i = 0; i < tileRow; ++i) out[i] = static_cast<std::uint8_t>(sums[i] / n);
    }
    tiles_.push_back(std::move(tile));
}

tide::RgbaImage ContactSheet::Compose() const {
    tide::RgbaImage sheet;
    // Must come first: with no tiles, columns would be 0 and the row count would divide by it.
    if (tiles_.empty()) return sheet;
    int cellW = 0, cellH = 0;
    for (const tide::RgbaImage& t : tiles_) {
        cellW = std::max(cellW, t.width);
        cellH = std::max(cellH, t.height);
    }
    const int columns = std::min(columns_, count());
    // Rounded up: 5 tiles in 4 columns give (5 + 3) / 4 = 2 rows.
    const int rows = (count() + columns - 1) / columns;
    sheet.width = columns * cellW + (columns + 1) * kMargin;
    sheet.height = rows * cellH + (rows + 1) * kMargin;
    sheet.pixels.assign(static_cast<std::size_t>(sheet.width) * static_cast<std::size_t>(sheet.height) * 4, 0);
    for (std::size_t i = 3; i < sheet.pixels.size(); i += 4) {
        sheet.pixels[i - 3] = 24;
        sheet.pixels[i - 2] = 26;
        sheet.pixels[i - 1] = 32;
        sheet.pixels[i] = 255;
    }
    for (int i = 0; i < count(); ++i) {
        const tide::RgbaImage& t = tiles_[static_cast<std::size_t>(i)];
        // Tile 5 of 4 columns goes to column 1, row 1; with cells 100 wide its x0 is 6 + 106 =
        // 112.
        const int x0 = kMargin + (i % columns) * (cellW + kMargin), y0 = kMargin + (i / columns) * (cellH + kMargin);
        for (int y = 0; y < t.height; ++y)
            std::copy_n(t.pixels.begin() + static_cast<std::ptrdiff_t>(y) * t.width * 4, t.width * 4,
                        sheet.pixels.begin() + (static_cast<std::ptrdiff_t>(y0 + y) * sheet.width + x0) * 4);
    }
    return sheet;
}

}  // namespace raft::app
