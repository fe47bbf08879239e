/*
 * Works out where the children of a row or column go and how much room they ask for. Nothing is
 * stored: each call reads the current children, and ChildRect walks them twice, first to measure
 * the run and then to find one child's offset in it. One body serves both directions by indexing
 * vectors with `along` and `across`. The loops must agree on which children count, or cells would
 * drift from the measured run.
 */
#include "platform/ui/LayoutGroup.h"

#include <algorithm>

#include "platform/ui/RectTransform.h"

namespace tide {

UiRect LayoutGroup::ChildRect(const RectTransform& child) const {
    const auto* own = GetComponent<RectTransform>();
    // A group without a RectTransform of its own is taken at scale 1.
    return ChildRect(child, child.ChildFrame(&sceneObject()), own ? own->CanvasScale() : glm::vec2(1.0f));
}

UiRect LayoutGroup::ChildRect(const RectTransform& child, const UiRect& frame, glm::vec2 scale) const {
    const int along = vertical_ ? 1 : 0;
    const int across = 1 - along;
    const bool shareAlong = vertical_ ? controlChildHeight : controlChildWidth;
    const bool fillAcross = vertical_ ? controlChildWidth : controlChildHeight;

    // Cells, spacing and padding are in the group's own units: its scale and its ancestors' size them.
    const float gap = spacing * scale[along];
    const UiRect content{frame.min + glm::vec2(padding.left, padding.bottom) * scale,
                         frame.max - glm::vec2(padding.right, padding.top) * scale};
    // Padding larger than the frame would give a negative size, so room stops at zero.
    const glm::vec2 room = glm::max(content.size(), glm::vec2(0.0f));

    // First pass: how many children take part and how long the run is.
    int count = 0;
    float sizes = 0;
    for (const Transform* t : transform().children()) {
        const SceneObject& o = t->sceneObject();
        if (!o.activeSelf() || !o.IsAlive()) continue;
        if (const auto* rt = o.GetComponent<RectTransform>()) {
            ++count;
            sizes += std::max(rt->sizeDelta[along], 0.0f) * scale[along];
        }
    }
    // Leaving here also keeps the share below from dividing by zero.
    if (count == 0) return child.PlaceIn(frame, scale);
    const float gaps = gap * static_cast<float>(count - 1);
    // With room 320, three children and a gap of 10, each gets (320 - 20) / 3 = 100, and the run
    // fills the room exactly.
    const float share = std::max((room[along] - gaps) / static_cast<float>(count), 0.0f);
    const float run = (shareAlong ? share * static_cast<float>(count) : sizes) + gaps;

    // Second pass: where this child starts along the run.
    float offset = 0;
    // Negative means not found; zero would not do, since a cell can have zero length.
    float length = -1;
    for (const Transform* t : transform().children()) {
        const SceneObject& o = t->sceneObject();
        if (!o.activeSelf() || !o.IsAlive()) continue;
        const auto* rt = o.GetComponent<RectTransform>();
        if (!rt) continue;
        const float cell = shareAlong ? share : std::max(rt->sizeDelta[along], 0.0f) * scale[along];
        if (rt == &child) {
            length = cell;
            break;
        }
        offset += cell + gap;
    }
    if (length < 0) return child.PlaceIn(frame, scale);  // not one of ours

    const glm::vec2 align = AlignmentFraction(childAlignment);
    // Negative when the run is longer than the room; a centred run then sticks out equally at both
    // ends.
    const float free = room[along] - run;
    UiRect r;
    if (vertical_) {
        // A column is measured down from the top while y runs up. An upper alignment has align.y =
        // 1, so no free space is left above the first cell.
        const float top = content.max.y - free * (1.0f - align.y) - offset;
        r.min.y = top - length;
        r.max.y = top;
    } else {
        r.min.x = content.min.x + free * align.x + offset;
        r.max.x = r.min.x + length;
    }
    const float thickness = fillAcross ? room[across] : std::max(child.sizeDelta[across], 0.0f) * scale[across];
    r.min[across] = content.min[across] + (room[across] - thickness) * align[across];
    r.max[across] = r.min[across] + thickness;
    return child.ScaledAboutPivot(r);
}

// Uses plain sizeDelta units, without the scale ChildRect applies, and ignores the controlChild
// flags. A row of 100 x 40 and 100 x 60 with spacing 10 and padding 5 on every side asks for 220 x
// 70.
glm::vec2 LayoutGroup::PreferredSize() const {
    const int along = vertical_ ? 1 : 0;
    const int across = 1 - along;
    int count = 0;
    glm::vec2 size{0.0f};
    for (const Transform* t : transform().children()) {
        const SceneObject& o = t->sceneObject();
        if (!o.activeSelf() || !o.IsAlive()) continue;
        const auto* rt = o.GetComponent<RectTransform>();
        if (!rt) continue;
        ++count;
        size[along] += std::max(rt->sizeDelta[along], 0.0f);
        size[across] = std::max(size[across], rt->sizeDelta[across]);
    }
    if (count == 0) return glm::vec2(0.0f);
    size[along] += spacing * static_cast<float>(count - 1);
    return size + glm::vec2(padding.left + padding.right, padding.top + padding.bottom);
}

}  // namespace tide
