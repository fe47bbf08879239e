#pragma once
// The pictures of a run side by side in one: each shrunk by `shrink` (an average over each square of
// pixels), laid out left to right and top to bottom in `columns`, with a dark margin between them.

#include <vector>

#include "platform/render/RgbaImage.h"

namespace raft::app {

class ContactSheet {
public:
    explicit ContactSheet(int shrink = 3, int columns = 4) : shrink_(shrink < 1 ? 1 : shrink), columns_(columns < 1 ? 1 : columns) {}

    void Add(const tide::RgbaImage& picture);
    int count() const { return static_cast<int>(tiles_.size()); }
    // Empty when nothing was added. Tiles of other sizes sit in cells of the largest.
    tide::RgbaImage Compose() const;

    static constexpr int kMargin = 6;

private:
    int shrink_, columns_;
    std::vector<tide::RgbaImage> tiles_;
};

}  // namespace raft::app
