/*
 * Sets text on a canvas as solid one-colour pixels. A string is decoded to code points, each of
 * which is looked up in a shared Face that renders it once per size and keeps the result. drawText
 * measures with textWidth before it places anything, and both use the same advances, so alignment
 * matches what is drawn. Font trouble surfaces as std::runtime_error.
 */
#include "text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

#ifndef PICTUREGEN_FONT
#define PICTUREGEN_FONT "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"
#endif

namespace {

// Coverage (0..255) from which a pixel counts as ink.
constexpr int kInkThreshold = 96;

// left is the distance from the pen to the first column, top the height of the first row above the
// baseline. advance is either the full size or half of it.
struct Glyph {
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<std::uint8_t> ink;  // width x rows, 1 = set
};

class Face {
public:
    Face() {
        if (FT_Init_FreeType(&lib_)) throw std::runtime_error("FreeType does not start");
        if (FT_New_Face(lib_, PICTUREGEN_FONT, 0, &face_))
            throw std::runtime_error(std::string("cannot open the font ") + PICTUREGEN_FONT);
    }
    ~Face() {
        // The face belongs to the library and must be released before it.
        FT_Done_Face(face_);
        FT_Done_FreeType(lib_);
    }

    // The returned reference stays good while the Face lives, since std::map does not move its
    // entries and none are erased. FreeType gives the advance in 64ths of a pixel: at size 12, a
    // rounded advance above 9 becomes 12, and anything else 6.
    const Glyph& glyph(char32_t ch, int size) {
        const auto key = std::make_pair(ch, size);
        auto it = cache_.find(key);
        if (it != cache_.end()) return it->second;
        Glyph g;
        FT_Set_Pixel_Sizes(face_, 0, FT_UInt(size));
        const FT_UInt index = FT_Get_Char_Index(face_, FT_ULong(ch));
        // Index 0 is the font's missing-character glyph; stopping here keeps empty boxes out of
        // the captions.
        if (index == 0) throw std::runtime_error("the font has no glyph for a character of a caption");
        if (FT_Load_Glyph(face_, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) ||
            FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL))
            throw std::runtime_error("FreeType cannot render a glyph");
        const FT_GlyphSlot s = face_->glyph;
        g.left = s->bitmap_left;
        g.top = s->bitmap_top;
        g.width = int(s->bitmap.width);
        g.rows = int(s->bitmap.rows);
        // The font is fixed-pitch: full-width characters advance by the size,
        // the rest by half of it, whatever the outline's rounding says.
        g.advance = (s->advance.x + 32) >> 6 > size * 3 / 4 ? size : size / 2;
        g.ink.resize(std::size_t(g.width) * g.rows);
        // FreeType's rows are pitch bytes apart, which may be more than the width, while ink is
        // packed without gaps.
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x)
                g.ink[std::size_t(y) * g.width + x] = s->bitmap.buffer[y * s->bitmap.pitch + x] >= kInkThreshold;
        return cache_.emplace(key, std::move(g)).first->second;
    }

    // The baseline below the top of the em box.
    int ascent(int size) const { return size * 7 / 8; }

private:
    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
    std::map<std::pair<char32_t, int>, Glyph> cache_;
};

// The font is opened at the first call, so a missing font throws from the first text call that
// needs it.
Face& face() {
    static Face f;
    return f;
}

std::vector<char32_t> decode(const std::string& s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: E3 81 82 is three bytes and yields 0x3042. Input must be
        // valid UTF-8; a sequence cut off at the end just stops at the last byte.
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t ch = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        for (int k = 1; k < n && i + k < s.size(); ++k) ch = (ch << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(ch);
        i += n;
    }
    return out;
}

}  // namespace

int textWidth(const std::string& utf8, int size) {
    int w = 0;
    // A space is half the size wide and never reaches the font.
    for (char32_t ch : decode(utf8)) w += ch == U' ' ? size / 2 : face().glyph(ch, size).advance;
    return w;
}

int drawText(Canvas& c, int x, int y, const std::string& utf8, Rgb col, int size, Align align) {
    const int width = textWidth(utf8, size);
    if (align == Align::Centre) x -= width / 2;
    if (align == Align::Right) x -= width;
    // At size 12 the baseline is 10 pixels below y.
    const int baseline = y + face().ascent(size);
    int pen = x;
    for (char32_t ch : decode(utf8)) {
        if (ch == U' ') {
            pen += size / 2;
            continue;
        }
        const Glyph& g = face().glyph(ch, size);
        for (int j = 0; j < g.rows; ++j)
            for (int i = 0; i < g.width; ++i)
                if (g.ink[std::size_t(j) * g.width + i]) c.set(pen + g.left + i, baseline - g.top + j, col);
        pen += g.advance;
    }
    return width;
}
