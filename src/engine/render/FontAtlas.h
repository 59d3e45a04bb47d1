// A font rasterised once into a single-channel atlas (stb_truetype), and text laid out with it.
// Layout works in "em units": multiply by the wanted size of an em (world units or pixels).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/TextMesh.h"

namespace engine {

// The game's faces, regular and bold: the renderer draws with them, the GUI writes with the regular
// one and the layout report measures with them. They live in the asset folder (the build copies them
// there), so a packaged game carries its own fonts.
inline constexpr const char* kFontRegularFile = "fonts/DejaVuSans.ttf";
inline constexpr const char* kFontBoldFile = "fonts/DejaVuSans-Bold.ttf";
// The face's file in the current world's asset folder (the build's asset folder when no world runs).
std::string fontPath(bool bold);

struct GlyphQuad {
    float x0, y0, x1, y1;   // position in em units, y up, relative to the layout origin
    float u0, v0, u1, v1;   // atlas coordinates, v down from the atlas's first row
};

class FontAtlas {
public:
    // Rasterises printable ASCII and Latin-1 at emPixels pixels per em.
    bool load(const std::string& ttfPath, int emPixels, std::string& error);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint8_t>& coverage() const { return coverage_; }   // width * height, first row on top
    // Frees the pixels once they are uploaded; layout needs only the glyph table.
    void releaseCoverage() { std::vector<std::uint8_t>().swap(coverage_); }

    // Width of the widest line and height of the block, in em units.
    Vec2 measure(const std::string& utf8) const;
    // Quads for the text placed so that the anchor point of its block sits at the origin; lines
    // ("\n") are aligned by the anchor's horizontal part. Appends to out.
    void layout(const std::string& utf8, TextAnchor anchor, std::vector<GlyphQuad>& out) const;

    float ascent() const { return ascent_; }       // em units above the baseline
    float descent() const { return descent_; }     // em units below it (negative)
    float lineHeight() const { return lineHeight_; }

private:
    struct Glyph {
        float x0, y0, x1, y1, u0, v0, u1, v1, advance;
        bool present = false;
    };
    const Glyph& glyphFor(std::uint32_t codepoint) const;
    float lineWidth(const std::vector<std::uint32_t>& line) const;

    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> coverage_;
    std::vector<Glyph> glyphs_;   // indexed by code point, 0..255
    float ascent_ = 0.8f, descent_ = -0.2f, lineHeight_ = 1.2f;
};

// Code points of a UTF-8 string split into lines; malformed bytes read as '?'.
std::vector<std::vector<std::uint32_t>> splitLines(const std::string& utf8);

}  // namespace engine
