/*
 * Samples gradients and converts colours to and from hex text. Evaluate clamps the time, then
 * samples the colour keys and the alpha keys separately, because each list has its own times. Both
 * hex functions map a byte to a channel by the same division by 255, so text made from a colour
 * reads back as exactly that colour.
 */
#include "platform/reflect/Color.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace tide {
namespace {

// NaN and both infinities give 0; std::clamp alone would let NaN through.
float Clamp01(float t) { return std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f; }

// The keys just before and after t, whatever order the keys come in; either may be missing.
template <class K>
void Bracket(const std::vector<K>& keys, float t, const K*& before, const K*& after) {
    before = after = nullptr;
    for (const K& k : keys) {
        // Keys may share a time: the last of them becomes `before` and the first becomes `after`,
        // which makes a hard step. With two keys at 0.5, times below blend towards the first and
        // times above blend away from the second.
        if (k.time <= t && (!before || k.time >= before->time)) before = &k;
        if (k.time >= t && (!after || k.time < after->time)) after = &k;
    }
}

template <class K, class V, class F>
V Sample(const std::vector<K>& keys, float t, bool fixed, V none, F value) {
    if (keys.empty()) return none;
    const K* before;
    const K* after;
    Bracket(keys, t, before, after);
    if (!before) return value(*after);
    if (!after) return value(*before);
    // A key exactly at t is both before and after, so equal times return here and the division
    // below never gets a zero divisor.
    if (fixed || after->time <= before->time) return value(*after);
    // Keys at 0.2 and 0.6 with t = 0.3 give u = 0.1 / 0.4 = 0.25.
    const float u = (t - before->time) / (after->time - before->time);
    return value(*before) + (value(*after) - value(*before)) * u;
}

struct Rgb {
    float r, g, b;
    Rgb operator+(const Rgb& o) const { return {r + o.r, g + o.g, b + o.b}; }
    Rgb operator-(const Rgb& o) const { return {r - o.r, g - o.g, b - o.b}; }
    Rgb operator*(float s) const { return {r * s, g * s, b * s}; }
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Color Color::Lerp(const Color& x, const Color& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Color Gradient::Evaluate(float t) const {
    t = Clamp01(t);
    const bool fixed = mode == GradientMode::Fixed;
    const Rgb rgb = Sample(colorKeys, t, fixed, Rgb{1, 1, 1},
                           [](const GradientColorKey& k) { return Rgb{k.color.r, k.color.g, k.color.b}; });
    const float a = Sample(alphaKeys, t, fixed, 1.0f, [](const GradientAlphaKey& k) { return k.alpha; });
    return {rgb.r, rgb.g, rgb.b, a};
}

std::string ColorToHex(const Color& c) {
    const float channels[] = {c.r, c.g, c.b, c.a};
    std::string out = "#";
    for (int i = 0; i < 4; ++i) {
        const float v = channels[i];
        if (i == 3 && v == 1) break;  // opaque: "#rrggbb"
        if (!(v >= 0 && v <= 1)) return {};
        const float scaled = v * 255.0f;
        const float whole = std::round(scaled);
        // Refuses a value that hex would change: 0.5 scales to 127.5, rounds to 128, and 128 / 255
        // is not 0.5.
        if (whole / 255.0f != v) return {};
        out += fmt::format("{:02x}", static_cast<int>(whole));
    }
    return out;
}

bool ColorFromHex(const std::string& text, Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    // Alpha stays 1 when the text has only six digits.
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
        const int hi = HexDigit(text[i]);
        const int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        channels[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    // Written only after all digits have parsed, so a failure leaves `out` as it was.
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

}  // namespace tide
