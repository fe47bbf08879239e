#include "platform/render/LabelLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/render/WorldLabel.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace tide {
namespace {

bool Overlaps(const glm::vec4& a, const UiRect& r) {
    return r.min.x < a.z && a.x < r.max.x && r.min.y < a.w && a.y < r.max.y;
}

glm::vec4 Shifted(const glm::vec4& b, glm::vec2 by) { return {b.x + by.x, b.y + by.y, b.z + by.x, b.w + by.y}; }

}  // namespace

void LabelLayout::Begin(glm::vec2 screen, double time) {
    screen_ = screen;
    time_ = time;
    placed_.clear();
    apart_.clear();
    // Labels not drawn for a second start afresh when they come back.
    std::erase_if(moved_, [&](const Moved& m) { return m.time + 1.0 < time || m.time > time; });
}

const LabelLayout::Placed& LabelLayout::Place(const WorldLabel& l, glm::vec4 box, float pixels, glm::vec2 target) {
    Placed p{&l, box, glm::vec4(0), 0};
    glm::vec4 group = box;
    if (l.pointing()) {
        const float a = pixels * kPointerSize, gap = a * 0.15f;
        const glm::vec2 centre{(box.x + box.z) * 0.5f, (box.y + box.w) * 0.5f};
        // Over the pill pointing down at what it names; toward it when that is out of sight: to the
        // side when it is off the screen there, else up (under the counters, or past the top) or down.
        const bool shown = InView(l, target), aside = target.x < 0 || target.x > screen_.x;
        if (!shown && aside) {
            p.turns = target.x < 0 ? 1 : 3;
            const float x = target.x < 0 ? box.x - gap - a : box.z + gap;
            p.pointer = {x, centre.y - a * 0.5f, x + a, centre.y + a * 0.5f};
        } else if (shown || target.y <= screen_.y) {
            p.turns = shown ? 0 : 2;
            p.pointer = {centre.x - a * 0.5f, box.y - gap - a, centre.x + a * 0.5f, box.y - gap};
        } else {
            p.pointer = {centre.x - a * 0.5f, box.w + gap, centre.x + a * 0.5f, box.w + gap + a};
        }
        group = {std::min(box.x, p.pointer.x), std::min(box.y, p.pointer.y), std::max(box.z, p.pointer.z),
                 std::max(box.w, p.pointer.w)};
    }
    const glm::vec4 natural = group;
    // Onto the screen first: what stood over its top edge can come down under the counters.
    const float inset = pixels * 0.25f;
    const glm::vec2 onto = OnScreen(group, inset);
    if (!l.pointing()) {
        const glm::vec2 half{(box.z - box.x) * 0.5f, (box.w - box.y) * 0.5f};
        // Whole while its anchor is on the screen; gone once the anchor is half its width past the edge.
        const glm::vec2 past = (glm::abs(onto) - half - inset) / half;
        p.opacity = 1 - std::clamp(std::max(past.x, past.y), 0.0f, 1.0f);
    }
    group = Shifted(group, onto);
    KeepClear(l, pixels * 0.15f, group);
    if (l.apart) KeepApart(pixels * 0.3f, inset, group);
    // Off the UI again if moving aside or back onto the screen took it under an element.
    for (int round = 0; round < 3; ++round) {
        KeepClear(l, pixels * 0.15f, group);
        const glm::vec2 on = OnScreen(group, inset);
        if (on == glm::vec2(0)) break;
        group = Shifted(group, on);
    }
    glm::vec2 shift = Glide(l, glm::vec2(group.x - natural.x, group.y - natural.y));
    // Gliding never takes it off the screen.
    shift += OnScreen(Shifted(natural, shift), inset);
    for (Moved& m : moved_)
        if (m.label == &l) m.shift = shift;
    if (l.apart) apart_.push_back(Shifted(natural, shift));
    p.box = Shifted(box, shift);
    if (p.pointer.z > p.pointer.x) {
        // The arrow bobs toward what it points at, within its gap.
        const float a = p.pointer.z - p.pointer.x;
        const float bob = a * 0.12f * 0.5f * (1 - static_cast<float>(std::cos(time_ * 2 * 3.14159265 / 0.8)));
        static constexpr glm::vec2 kWay[4] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
        p.pointer = Shifted(p.pointer, shift + kWay[p.turns] * bob);
        // Sized about its middle by its object's scale: the marker pops in.
        const float s = std::clamp(l.pointer->transform.lossyScale().x, 0.0f, 2.0f);
        const glm::vec2 mid{(p.pointer.x + p.pointer.z) * 0.5f, (p.pointer.y + p.pointer.w) * 0.5f};
        p.pointer = {mid.x - a * 0.5f * s, mid.y - a * 0.5f * s, mid.x + a * 0.5f * s, mid.y + a * 0.5f * s};
    }
    placed_.push_back(p);
    return placed_.back();
}

bool LabelLayout::InView(const WorldLabel& l, glm::vec2 p) const {
    if (p.x < 0 || p.y < 0 || p.x > screen_.x || p.y > screen_.y) return false;
    for (const Ref<SceneObject>& element : l.clearOf) {
        const SceneObject* o = element.get();
        const RectTransform* rt = o && o->activeInHierarchy() ? o->GetComponent<RectTransform>() : nullptr;
        if (rt && Overlaps({p.x, p.y, p.x, p.y}, rt->ScreenRect())) return false;
    }
    return true;
}

// Down past every element of `clearOf` the box lies under, `gap` pixels below it; a few rounds, as
// moving past one can land it under another.
void LabelLayout::KeepClear(const WorldLabel& l, float gap, glm::vec4& box) {
    for (std::size_t round = 0; round <= l.clearOf.size(); ++round) {
        bool moved = false;
        for (const Ref<SceneObject>& element : l.clearOf) {
            const SceneObject* o = element.get();
            const RectTransform* rt = o && o->activeInHierarchy() ? o->GetComponent<RectTransform>() : nullptr;
            if (!rt) continue;
            const UiRect r = rt->ScreenRect();
            if (!Overlaps(box, r)) continue;
            const float down = r.max.y + gap - box.y;
            box.y += down;
            box.w += down;
            moved = true;
        }
        if (!moved) return;
    }
}

// Each box it comes within `gap` of pushes it the shorter way out that keeps it on the screen, `inset`
// in: left or right, or down. One pass:
// moving off one can touch another, and there are few labels.
void LabelLayout::KeepApart(float gap, float inset, glm::vec4& box) const {
    for (const glm::vec4& o : apart_) {
        const float right = o.z + gap - box.x, left = box.z + gap - o.x;
        const float down = o.w + gap - box.y, up = box.w + gap - o.y;
        if (right <= 0 || left <= 0 || down <= 0 || up <= 0) continue;
        const bool rightwards = box.x + box.z > o.x + o.z;
        const float side = rightwards ? right : -left;
        // Never sideways off the screen: put back, it would lie on the other label again.
        const bool fits = box.x + side >= inset && box.z + side <= screen_.x - inset;
        if (fits && std::abs(side) <= down) {
            box.x += side;
            box.z += side;
        } else {
            box.y += down;
            box.w += down;
        }
    }
}

// The least move that puts the box whole inside the screen, `inset` from its edges (the top left
// wins on a screen too small for it).
glm::vec2 LabelLayout::OnScreen(const glm::vec4& box, float inset) const {
    glm::vec2 by{0};
    for (int axis = 0; axis < 2; ++axis) {
        const float lo = box[axis], hi = box[axis + 2], end = screen_[axis];
        if (hi > end - inset) by[axis] = end - inset - hi;
        if (lo + by[axis] < inset) by[axis] = inset - lo;
    }
    return by;
}

glm::vec2 LabelLayout::Glide(const WorldLabel& l, glm::vec2 shift) {
    for (Moved& m : moved_) {
        if (m.label != &l) continue;
        const double dt = time_ - m.time;
        m.time = time_;
        // Drawn again at the same moment (a capture), or after a long gap: straight to its place.
        if (dt <= 0 || dt > 0.25) return shift;
        const float k = 1 - std::exp(-static_cast<float>(dt) / kGlideSeconds);
        return m.shift + (shift - m.shift) * k;
    }
    moved_.push_back({&l, shift, time_});
    return shift;
}

}  // namespace tide
