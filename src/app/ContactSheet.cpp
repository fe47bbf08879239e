#include "app/ContactSheet.h"

#include <algorithm>
#include <cstddef>

namespace raft::app {

void ContactSheet::Add(const tide::RgbaImage& picture) {
    tide::RgbaImage tile;
    tile.width = picture.width / shrink_;
    tile.height = picture.height / shrink_;
    if (tile.width <= 0 || tile.height <= 0 ||
        picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4)
        return;
    tile.pixels.resize(static_cast<std::size_t>(tile.width) * static_cast<std::size_t>(tile.height) * 4);
    const int n = shrink_ * shrink_;
    for (int y = 0; y < tile.height; ++y)
        for (int x = 0; x < tile.width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < shrink_; ++dy)
                    for (int dx = 0; dx < shrink_; ++dx)
                        sum += picture.pixels[(static_cast<std::size_t>(y * shrink_ + dy) * picture.width +
                                               static_cast<std::size_t>(x * shrink_ + dx)) * 4 + c];
                tile.pixels[(static_cast<std::size_t>(y) * tile.width + x) * 4 + c] = static_cast<std::uint8_t>(sum / n);
            }
    tiles_.push_back(std::move(tile));
}

tide::RgbaImage ContactSheet::Compose() const {
    tide::RgbaImage sheet;
    if (tiles_.empty()) return sheet;
    int cellW = 0, cellH = 0;
    for (const tide::RgbaImage& t : tiles_) {
        cellW = std::max(cellW, t.width);
        cellH = std::max(cellH, t.height);
    }
    const int columns = std::min(columns_, count());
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
        const int x0 = kMargin + (i % columns) * (cellW + kMargin), y0 = kMargin + (i / columns) * (cellH + kMargin);
        for (int y = 0; y < t.height; ++y)
            std::copy_n(t.pixels.begin() + static_cast<std::ptrdiff_t>(y) * t.width * 4, t.width * 4,
                        sheet.pixels.begin() + (static_cast<std::ptrdiff_t>(y0 + y) * sheet.width + x0) * 4);
    }
    return sheet;
}

}  // namespace raft::app
