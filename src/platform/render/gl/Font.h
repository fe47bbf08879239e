#pragma once
// Text from TrueType fonts (stb_truetype): the glyphs of a regular and a bold face baked once into
// one single-channel atlas, and the line layout labels use. Layout is plain CPU work; the renderer
// uploads the atlas.

#include <cstdint>
#include <glm/vec2.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tide {

struct GlyphQuad {
    glm::vec2 min{0}, max{0};      // pixels, y down, relative to the pen on the baseline
    glm::vec2 uvMin{0}, uvMax{0};  // in the atlas
    float advance = 0;
};

struct TextLine {
    std::vector<char32_t> text;
    float width = 0;  // pixels
};

class FontAtlas {
public:
    static constexpr int kAtlasSize = 2048;
    static constexpr float kBakePixels = 48;

    // Reads and bakes both faces; false with `error` naming the file when one cannot be read.
    bool Load(const std::string& regularFile, const std::string& boldFile, std::string& error);
    bool loaded() const { return !atlas_.empty(); }
    const std::vector<std::uint8_t>& atlas() const { return atlas_; }  // kAtlasSize squared, one byte each

    // For text `pixels` tall a line: the glyph of `c` (a stand-in for characters the font lacks).
    GlyphQuad Glyph(char32_t c, bool bold, float pixels) const;
    // The baseline's distance below the top of a line.
    float Ascent(bool bold, float pixels) const;
    float Width(const std::vector<char32_t>& text, bool bold, float pixels) const;

    // Lines of `text`: one per '\n', and, with `wrap`, broken between words to fit `maxWidth` (a word
    // longer than the width gets a line of its own).
    std::vector<TextLine> Layout(std::string_view utf8, bool bold, float pixels, bool wrap, float maxWidth) const;

    static std::vector<char32_t> DecodeUtf8(std::string_view text);

private:
    struct Baked {
        std::uint16_t x0, y0, x1, y1;
        float xoff, yoff, xadvance, xoff2, yoff2;
    };
    struct Face {
        std::vector<Baked> glyphs;  // by index into kRanges
        float ascent = 0;           // at the baked size
    };
    const Baked& Find(const Face& f, char32_t c) const;

    std::vector<std::uint8_t> atlas_;
    Face faces_[2];
};

}  // namespace tide
