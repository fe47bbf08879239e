#pragma once
// Colours and colour gradients as fields. In scene files a colour is [r, g, b], [r, g, b, a] (0..1) or
// "#rrggbb" / "#rrggbbaa"; a gradient is a record:
//   {"colorKeys": [{"color": "#ff0000", "time": 0}, ...], "alphaKeys": [{"alpha": 1, "time": 0}, ...],
//    "mode": "Blend"}

#include <glm/vec4.hpp>

#include <string>
#include <vector>

namespace tide {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    glm::vec4 ToVec4() const { return {r, g, b, a}; }
    static Color FromVec4(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }
    static Color Lerp(const Color& x, const Color& y, float t);
    friend bool operator==(const Color&, const Color&) = default;
};

struct GradientColorKey {
    Color color;  // alpha ignored: the alpha keys carry it
    float time = 0;
    template <class B>
    static void Describe(B& b) {
        b.Field("color", &GradientColorKey::color);
        b.Field("time", &GradientColorKey::time);
    }
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
    template <class B>
    static void Describe(B& b) {
        b.Field("alpha", &GradientAlphaKey::alpha);
        b.Field("time", &GradientAlphaKey::time);
    }
};

enum class GradientMode { Blend, Fixed };

struct Gradient {
    std::vector<GradientColorKey> colorKeys{{Color{1, 1, 1, 1}, 0}, {Color{1, 1, 1, 1}, 1}};
    std::vector<GradientAlphaKey> alphaKeys{{1, 0}, {1, 1}};
    GradientMode mode = GradientMode::Blend;

    // The colour at t (clamped to [0, 1]). Keys may come in any order; no keys give white, opaque.
    // Fixed mode takes the first key at or after t.
    Color Evaluate(float t) const;

    template <class B>
    static void Describe(B& b) {
        b.Field("colorKeys", &Gradient::colorKeys);
        b.Field("alphaKeys", &Gradient::alphaKeys);
        b.Field("mode", &Gradient::mode);
    }
};

// "#rrggbb" (opaque) or "#rrggbbaa", or an empty string when a channel is not a whole number of 255ths.
std::string ColorToHex(const Color& c);
// Parses "#rrggbb" or "#rrggbbaa"; false when the text is neither.
bool ColorFromHex(const std::string& text, Color& out);

}  // namespace tide
