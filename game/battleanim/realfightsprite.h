// The pictures of one battle animation: backgrounds, unit sheets, weapon and
// effect sheets and the frame of an unseen side, each converted once per
// battle into a 16-bit (RGB555) DIB section that the painters copy from
// pixel by pixel. A unit sheet also carries three reduced copies (85, 70 and
// 55 percent) beside and below the full-size picture, so members at four
// distances need no scaling while the animation runs.
#pragma once

#include "game/battleanim/realfightstate.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

enum RealFightSpriteType {
    SpriteUnitSheet = 1,
    SpriteWeaponSheet = 2,
    SpriteEffectSheet = 3,
    SpriteBackground = 4,
    SpriteFrame = 5,
};

constexpr int kSpriteSlots = 20;
constexpr int kNightBrightness = 60;

// Percent of a unit sheet at scale step 0 to 3.
int scalePercent(int step);

// A BMP read into RGB555 pixels, rows top-down; magenta becomes the
// transparent 0x7C1F. error is empty when the file was read whole.
struct Picture555 {
    int width = 0, height = 0;
    std::vector<std::uint16_t> pixels;
    std::string error;
};
// Uncompressed 8-, 16- (5-5-5), 24- and 32-bit BMP files; everything else,
// and every size or offset that does not fit the file, is refused with the
// reason in error.
Picture555 readPicture555(const std::string& path, bool mirror);

// The file names of the tables (empty when the entry has no file).
const char* weaponSheetFile(int weaponKind);
const char* effectSheetFile(int effect);
std::string backgroundFile(int background);
constexpr const char* kFramePictureFile = "frame2.bmp";

struct SpritePoint {
    int x, y;
};

class RealFightSprite {
public:
    RealFightSprite() = default;
    ~RealFightSprite() { release(); }
    RealFightSprite(const RealFightSprite&) = delete;
    RealFightSprite& operator=(const RealFightSprite&) = delete;

    // Finds and loads the sprite's file; false leaves the sprite empty with
    // the reason in error() (nothing when the table has no file).
    bool load(int type, int number, bool night, int side, bool flip);
    bool loadBitmap(const std::string& path, int brightness, int type, bool mirror, int sizeClass);
    void release();

    bool loaded() const { return bits_ != nullptr; }
    int type() const { return type_; }
    int number() const { return number_; }
    int side() const { return side_; }
    bool flip() const { return flip_; }
    bool mirrored() const { return mirrored_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int sizeClass() const { return sizeClass_; }
    int rows() const { return rows_; }
    int bitmapWidth() const { return bitmapWidth_; }
    int bitmapHeight() const { return bitmapHeight_; }
    // The file tried last and why the sprite stayed empty.
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

    // Pixels per DIB row (the row padded to an even number of pixels).
    int stride() const { return (width_ + 1) & ~1; }
    // DIB row y counted from the top.
    const std::uint16_t* row(int y) const { return bits_ + static_cast<std::size_t>(height_ - 1 - y) * stride(); }
    std::uint16_t pixel(int x, int y) const { return row(y)[x]; }

    SpritePoint scaledSize(int step) const;
    SpritePoint cellSize(int step) const;
    SpritePoint copyOrigin(int step) const;
    SpritePoint cellOrigin(int step, int row) const;
    SpritePoint sheetSize() const;

private:
    int type_ = -1;
    int number_ = -1;
    int side_ = 0;
    int width_ = 0, height_ = 0;
    bool flip_ = false;
    bool mirrored_ = false;
    std::uint16_t* bits_ = nullptr;
    HBITMAP picture_ = nullptr;
    int sizeClass_ = 0;
    int cellWidth_ = 0, cellHeight_ = 0;
    int rows_ = 1;
    int bitmapWidth_ = 0, bitmapHeight_ = 0;
    std::string path_;
    std::string error_;
};

class RealFightSpriteStore {
public:
    // The slot of (type, number, side) when held; otherwise a new sprite in
    // the first free slot (kept even when its file failed); -1 when all 20
    // slots are taken.
    int obtain(int type, int number, bool night, int side, bool flip);
    int find(int type, int number, int side) const;
    int freeSlot() const;
    void clear();
    // Null for -1, a free slot or one out of range.
    const RealFightSprite* at(int slot) const;
    // A loaded sprite in the slot, else null.
    const RealFightSprite* loadedAt(int slot) const;
    // Why sprites of the battle could not be loaded, one line each (files
    // missing or damaged); empty when every file was read.
    const std::vector<std::string>& failures() const { return failures_; }

private:
    bool used_[kSpriteSlots] = {};
    RealFightSprite sprites_[kSpriteSlots];
    std::vector<std::string> failures_;
};

// The sprites of both sides of the battle set up in sides (fills the
// sides' sprite slots); frameSlot receives the frame picture's slot when a
// side is unseen.
void loadFightSprites(RealFightSpriteStore& store, const RealFightState& state, RealFightSide (&sides)[2], bool night,
                      int& frameSlot);
