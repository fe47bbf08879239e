/*
 * Bakes the printable ASCII and Latin-1 glyphs of a regular and a bold TrueType face into one
 * atlas, then serves text of other sizes by scaling the baked numbers. Load has to succeed first:
 * until then Glyph gives an empty quad with no advance. Layout decodes UTF-8 into code points,
 * gathers them into words and measures each word through Width, which sums the advances Glyph
 * gives, so measured and drawn widths agree. Nothing here calls GL; the atlas does not change
 * after Load.
 */
#include "platform/render/gl/Font.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <algorithm>

#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

namespace tide {
namespace {

// Printable ASCII and Latin-1: what the game's texts use.
constexpr char32_t kRanges[][2] = {{32, 127}, {160, 256}};
constexpr char32_t kFallback = '?';

// Ranges are packed one after another, so a character's index counts the ranges before its own:
// 'é' (233) is 95 + 73 = 168. Load must push glyphs in this same order; -1 means no range holds
// the character.
int GlyphIndex(char32_t c) {
    int base = 0;
    for (const auto& r : kRanges) {
        if (c >= r[0] && c < r[1]) return base + static_cast<int>(c - r[0]);
        base += static_cast<int>(r[1] - r[0]);
    }
    return -1;
}

bool ReadFile(const std::string& file, std::vector<unsigned char>& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the font " + file + ": " + std::strerror(errno) + " (Debian's fonts-dejavu-core has it)";
        return false;
    }
    // Whole, in one read: byte by byte through a stream iterator took longer than the baking.
    in.seekg(0, std::ios::end);
    // tellg gives -1 on failure, which the clamp turns into an empty buffer.
    out.resize(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0, std::ios::beg);
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!in) {
        error = "cannot read the font " + file + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

bool FontAtlas::Load(const std::string& regularFile, const std::string& boldFile, std::string& error) {
    std::vector<unsigned char> data[2];
    if (!ReadFile(regularFile, data[0], error) || !ReadFile(boldFile, data[1], error)) return false;
    std::vector<std::uint8_t> atlas(static_cast<std::size_t>(kAtlasSize) * kAtlasSize);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, atlas.data(), kAtlasSize, kAtlasSize, 0, 1, nullptr)) {
        error = "cannot start baking the font atlas";
        return false;
    }
    // Each glyph is rendered at twice the resolution both ways, while its offsets and advance stay
    // in units of the 48-pixel size.
    stbtt_PackSetOversampling(&pack, 2, 2);
    const char* files[2] = {regularFile.c_str(), boldFile.c_str()};
    for (int f = 0; f < 2; ++f) {
        stbtt_fontinfo info;
        if (!stbtt_InitFont(&info, data[f].data(), stbtt_GetFontOffsetForIndex(data[f].data(), 0))) {
            stbtt_PackEnd(&pack);
            error = std::string("the font ") + files[f] + " is not a TrueType font stb_truetype can read";
            return false;
        }
        int ascent = 0, descent = 0, gap = 0;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
        faces_[f].ascent = static_cast<float>(ascent) * stbtt_ScaleForPixelHeight(&info, kBakePixels);
        faces_[f].glyphs.clear();
        for (const auto& r : kRanges) {
            std::vector<stbtt_packedchar> chars(r[1] - r[0]);
            if (!stbtt_PackFontRange(&pack, data[f].data(), 0, kBakePixels, static_cast<int>(r[0]),
                                     static_cast<int>(r[1] - r[0]), chars.data())) {
                stbtt_PackEnd(&pack);
                error = std::string("the glyphs of ") + files[f] + " do not fit the font atlas";
                return false;
            }
            for (const stbtt_packedchar& c : chars)
                faces_[f].glyphs.push_back({c.x0, c.y0, c.x1, c.y1, c.xoff, c.yoff, c.xadvance, c.xoff2, c.yoff2});
        }
    }
    stbtt_PackEnd(&pack);
    // Handed over only once both faces are packed, so a failed bake leaves atlas_ as it was.
    atlas_ = std::move(atlas);
    return true;
}

const FontAtlas::Baked& FontAtlas::Find(const Face& f, char32_t c) const {
    int i = GlyphIndex(c);
    // The glyph list must not be empty, which Glyph checks first.
    if (i < 0 || static_cast<std::size_t>(i) >= f.glyphs.size()) i = GlyphIndex(kFallback);
    return f.glyphs[static_cast<std::size_t>(i)];
}

GlyphQuad FontAtlas::Glyph(char32_t c, bool bold, float pixels) const {
    const Face& f = faces_[bold ? 1 : 0];
    if (f.glyphs.empty()) return {};
    const Baked& b = Find(f, c);
    // At 24 pixels the scale is 0.5, so a baked advance of 30 becomes 15.
    const float s = pixels / kBakePixels;
    const float inv = 1.0f / kAtlasSize;
    return {{b.xoff * s, b.yoff * s},
            {b.xoff2 * s, b.yoff2 * s},
            {static_cast<float>(b.x0) * inv, static_cast<float>(b.y0) * inv},
            {static_cast<float>(b.x1) * inv, static_cast<float>(b.y1) * inv},
            b.xadvance * s};
}

float FontAtlas::Ascent(bool bold, float pixels) const { return faces_[bold ? 1 : 0].ascent * pixels / kBakePixels; }

float FontAtlas::Width(const std::vector<char32_t>& text, bool bold, float pixels) const {
    float w = 0;
    for (char32_t c : text) w += Glyph(c, bold, pixels).advance;
    return w;
}

std::vector<char32_t> FontAtlas::DecodeUtf8(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the text, or a byte that cannot start one, becomes one
        // '?' and decoding resumes at the next byte.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(kFallback);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: for C3 A9 it is 3, then 3 * 64 + 41 = 233, 'é'.
        char32_t c = extra == 0 ? b : static_cast<char32_t>(b & (0x3f >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((n & 0xc0) != 0x80) ok = false;
            c = (c << 6) | (n & 0x3f);
        }
        out.push_back(ok ? c : kFallback);
        i += ok ? static_cast<std::size_t>(extra) + 1 : 1;
    }
    return out;
}

std::vector<TextLine> FontAtlas::Layout(std::string_view utf8, bool bold, float pixels, bool wrap,
                                        float maxWidth) const {
    std::vector<TextLine> lines(1);
    const float space = Glyph(' ', bold, pixels).advance;
    std::vector<char32_t> word;
    auto flushWord = [&] {
        if (word.empty()) return;
        const float w = Width(word, bold, pixels);
        TextLine& line = lines.back();
        // With a maxWidth of 100, a line of 60, a space of 5 and a word of 40 make 105, so the
        // word starts a new line.
        if (wrap && !line.text.empty() && line.width + space + w > maxWidth) lines.push_back({});
        // Looked up again, as push_back may have moved the lines that `line` referred to.
        TextLine& target = lines.back();
        if (!target.text.empty()) {
            target.text.push_back(' ');
            target.width += space;
        }
        target.text.insert(target.text.end(), word.begin(), word.end());
        target.width += w;
        word.clear();
    };
    for (char32_t c : DecodeUtf8(utf8)) {
        if (c == '\n') {
            flushWord();
            lines.push_back({});
        } else if (c == ' ' && wrap) {
            // With wrap, runs of spaces collapse to one; without it they are kept as part of the
            // word.
            flushWord();
        } else if (c != '\r') {
            word.push_back(c);
        }
    }
    flushWord();
    return lines;
}

}  // namespace tide
