#pragma once
// Where the world labels go on the screen, frame by frame: the renderer measures each label's pill
// where its anchor shows, this moves it where it can be read (WorldLabel.h), all in screen pixels
// (origin top left, y down).
//
// A label with a pointer shown gets an arrow beside its pill, placed and moved with it: over the pill
// pointing down while what the label names shows on the screen, clear of the UI; otherwise on the
// side toward it, pointing there (from the screen's edge at a station off screen). A label without
// one that comes to the screen's edge slides along it whole, and fades once its anchor is past the
// edge, gone half its width out: it is not read over whatever else stands at the edge. The pill and its
// arrow move as one: down from under the UI elements of `clearOf`, off the labels kept `apart`, and
// then whole inside the screen. A label that has to move glides to its new place over a few frames
// rather than jumping, so a change of the way out (sideways or down) or of the arrow's side is never
// a jump; a label seen again after a while (or drawn twice at one time) is put straight in its place.
// Few labels: the lists are kept from frame to frame, so a frame allocates nothing.

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <vector>

namespace tide {

class WorldLabel;

class LabelLayout {
public:
    struct Placed {
        const WorldLabel* label = nullptr;
        glm::vec4 box{0};      // the pill: min x, min y, max x, max y
        glm::vec4 pointer{0};  // the arrow's picture; no size when none shows
        int turns = 0;         // quarter turns of the picture (drawn pointing down), clockwise as seen
        float opacity = 1;     // fading as its anchor leaves the screen (not with a pointer)
    };

    // Starts a frame on a screen of that size at that game time.
    void Begin(glm::vec2 screen, double time);
    // Places a label whose pill lies at `box` where its anchor shows, `pixels` a line; `target` is where
    // its object shows, what its pointer points at. Far labels first: the near ones move off them.
    const Placed& Place(const WorldLabel& label, glm::vec4 box, float pixels, glm::vec2 target);
    // The labels placed this frame, in the order they were.
    const std::vector<Placed>& placed() const { return placed_; }

    static constexpr float kPointerSize = 1.6f;  // the arrow's side, in lines
    static constexpr float kGlideSeconds = 0.08f;

private:
    struct Moved {
        const WorldLabel* label;
        glm::vec2 shift;  // from where its anchor puts it
        double time;
    };
    // Whether `p` shows on the screen clear of the label's UI elements.
    bool InView(const WorldLabel& label, glm::vec2 p) const;
    static void KeepClear(const WorldLabel& label, float gap, glm::vec4& box);
    void KeepApart(float gap, float inset, glm::vec4& box) const;
    glm::vec2 OnScreen(const glm::vec4& box, float inset) const;
    glm::vec2 Glide(const WorldLabel& label, glm::vec2 shift);

    glm::vec2 screen_{0};
    double time_ = 0;
    std::vector<Placed> placed_;
    std::vector<glm::vec4> apart_;  // this frame's, of the labels kept apart
    std::vector<Moved> moved_;
};

}  // namespace tide
