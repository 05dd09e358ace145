/*
 * Decodes bitmap files into 15-bit pixels, builds each sprite as a 16-bit DIB section and hands
 * sprites out by slot number. loadFightSprites derives picture numbers from both sides' kinds and
 * backgrounds; obtain returns a slot that already holds the picture or has load work out path,
 * mirroring and night dimming, after which loadBitmap decodes, scales and dims. A unit sheet
 * carries three reduced copies beside the full picture, and copyOrigin, cellSize and cellOrigin
 * must describe the same layout that loadBitmap fills. Load errors are collected as text in the
 * store, while loadedAt answers null for such a slot.
 */
#include "game/battleanim/realfightsprite.h"

#include "game/battleanim/realfightdraw.h"
#include "game/data/datapath.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// At this limit a 32-bit picture needs 8192 * 4 * 8192 = 268435456 bytes, so the size products
// below stay within 32 bits.
constexpr int kMaxPictureSide = 8192;

// Little-endian reads without a range check; the caller must know that the bytes exist.
std::uint32_t get16(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) { return get16(b, at) | get16(b, at + 2) << 16; }

// Keeps the top five bits of each channel: 255, 128, 0 becomes 31, 16, 0, which is 0x7E00.
std::uint16_t to555(unsigned r, unsigned g, unsigned b)
{
    return static_cast<std::uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}

bool fileThere(const std::string& path)
{
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Reasons name the file alone: the user knows the folders.
std::string named(const std::string& path, const char* why)
{
    const std::size_t cut = path.find_last_of("\\/");
    return (cut == std::string::npos ? path : path.substr(cut + 1)) + ": " + why;
}

Picture555 refuse(const std::string& path, const char* why)
{
    Picture555 p;
    p.error = named(path, why);
    return p;
}

// Nearest-pixel reduction, as a colour-on-colour stretch does.
void stretchInto(std::uint16_t* bits, int stride, int height, const Picture555& from, SpritePoint at, SpritePoint size)
{
    for (int y = 0; y < size.y; ++y) {
        // Dividing last spreads the dropped rows evenly: with 100 rows reduced to 55, target row
        // 54 reads source row 98. A size of 0 never reaches the division, because the loop does
        // not run.
        const int sy = y * from.height / size.y;
        const int dy = at.y + y;
        if (dy < 0 || dy >= height) continue;
        // The target is bottom-up while dy counts from the top, so the top row lies last in
        // memory.
        std::uint16_t* row = bits + static_cast<std::size_t>(height - 1 - dy) * stride;
        // Rows are clipped above but columns are not: at.x + size.x must fit the target's width.
        // The layout of copyOrigin and sheetSize guarantees this for the reduced copies.
        for (int x = 0; x < size.x; ++x) row[at.x + x] = from.pixels[static_cast<std::size_t>(sy) * from.width + x * from.width / size.x];
    }
}

}  // namespace

// Steps outside the table are clamped, so -1 gives 100 and 7 gives 55.
int scalePercent(int step)
{
    static constexpr int kPercent[4] = {100, 85, 70, 55};
    return kPercent[std::clamp(step, 0, 3)];
}

// The result is top-down whatever the row order of the file. Sizes and offsets are checked against
// the file's length before pixels are read, and a failed check returns a picture whose error text
// is set.
Picture555 readPicture555(const std::string& path, bool mirror)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return refuse(path, "ファイルを開けません");
    const std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 54 bytes are the 14-byte file header plus the smallest accepted info header of 40, which
    // covers the fixed offsets read below.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return refuse(path, "ビットマップではありません");
    const std::uint32_t offset = get32(b, 10), header = get32(b, 14);
    if (header < 40 || 14 + static_cast<std::size_t>(header) > b.size()) return refuse(path, "ヘッダーが壊れています");
    const std::int32_t width = static_cast<std::int32_t>(get32(b, 18));
    const std::int32_t rawHeight = static_cast<std::int32_t>(get32(b, 22));
    const std::uint32_t planes = get16(b, 26), bitCount = get16(b, 28), compression = get32(b, 30);
    std::uint32_t colours = get32(b, 46);
    if (width <= 0 || width > kMaxPictureSide || rawHeight == 0 || rawHeight < -kMaxPictureSide ||
        rawHeight > kMaxPictureSide || planes != 1)
        return refuse(path, "画像の大きさが不正です");
    if (compression != 0 || (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32))
        return refuse(path, "対応していない形式です");
    // A negative height marks a file stored top-down; the sign is needed again when the source row
    // is chosen.
    const int height = rawHeight < 0 ? -rawHeight : rawHeight;
    // A count of 0 stands for the full table of 256 colours.
    if (bitCount == 8 && (colours == 0 || colours > 256)) colours = 256;
    const std::size_t table = 14 + static_cast<std::size_t>(header);
    if (bitCount == 8 && table + 4 * static_cast<std::size_t>(colours) > b.size()) return refuse(path, "色テーブルが途切れています");
    // Rows are padded to four bytes: 5 pixels of 24 bits use 15 bytes and give (120 + 31) / 32 * 4
    // = 16.
    const std::size_t stride = (static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4;
    // The offset is tested first, so the subtraction cannot wrap below zero.
    if (offset < table || offset > b.size() || stride * height > b.size() - offset)
        return refuse(path, "画素データが途切れています");
    Picture555 p;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // In a bottom-up file of height 3, output row 0 comes from file row 2.
        const std::uint8_t* src = b.data() + offset + stride * (rawHeight < 0 ? y : height - 1 - y);
        std::uint16_t* dst = p.pixels.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            std::uint16_t v = 0;
            switch (bitCount) {
            case 8: {
                const unsigned i = src[x];
                // A table shorter than 256 entries can be exceeded by an index byte; the whole
                // picture is then refused before the entry is read.
                if (i >= colours) return refuse(path, "色番号が色テーブルの外です");
                const std::uint8_t* c = b.data() + table + 4 * i;
                // Table entries and the 24 and 32-bit pixels store blue first, hence the reversed
                // order.
                v = to555(c[2], c[1], c[0]);
                break;
            }
            // Uncompressed 16-bit pixels are already 555; the unused top bit is dropped so that
            // colour comparisons work.
            case 16: v = static_cast<std::uint16_t>((src[2 * x] | src[2 * x + 1] << 8) & 0x7FFF); break;
            case 24: v = to555(src[3 * x + 2], src[3 * x + 1], src[3 * x]); break;
            default: v = to555(src[4 * x + 2], src[4 * x + 1], src[4 * x]); break;
            }
            // The full row is reversed, so anything placed side by side on the sheet also swaps
            // its order.
            dst[mirror ? width - 1 - x : x] = v;
        }
    }
    return p;
}

// The file number need not match the kind, and several kinds share a sheet: 7 and 31 both use
// wp12. An empty name means no picture, which load treats as a quiet failure without error text.
const char* weaponSheetFile(int kind)
{
    switch (kind) {
    case 1: return "wp01.bmp";
    case 2: return "wp02.bmp";
    case 3: return "wp03.bmp";
    case 6: return "wp07.bmp";
    case 7: case 31: return "wp12.bmp";
    case 8: return "wp25.bmp";
    case 9: return "wp04.bmp";
    case 11: return "wp05.bmp";
    case 12: return "wp06.bmp";
    case 13: return "wp16.bmp";
    case 16: case 17: case 23: case 24: case 25: case 26: return "wp22.bmp";
    case 18: return "wp28.bmp";
    case 19: return "wp29.bmp";
    case 21: return "wp23.bmp";
    case 22: case 27: case 61: case 63: return "wp24.bmp";
    case 32: return "wp27.bmp";
    case 36: case 37: return "wp08.bmp";
    case 38: case 39: return "wp09.bmp";
    case 40: case 41: return "wp10.bmp";
    case 42: case 43: return "wp11.bmp";
    case 44: case 45: return "wp33.bmp";
    case 51: return "wp13.bmp";
    case 52: return "wp14.bmp";
    case 53: case 54: return "wp32.bmp";
    case 56: case 57: return "wp30.bmp";
    case 58: case 59: return "wp31.bmp";
    case 62: return "wp26.bmp";
    case 64: return "wp40.bmp";
    case 66: case 67: return "wp18.bmp";
    case 68: case 69: return "wp19.bmp";
    case 70: case 71: return "wp20.bmp";
    case 72: case 73: return "wp21.bmp";
    case 74: return "wp37.bmp";
    case 75: return "wp38.bmp";
    case 76: return "wp15.bmp";
    case 77: case 78: case 79: return "wp17.bmp";
    case 80: return "wp35.bmp";
    case 82: return "wp36.bmp";
    case 83: return "wp39.bmp";
    default: return "";
    }
}

// The position in this list is the effect number used by kWeaponPictures and unitEffects, so
// entries must not be reordered. Numbers 26 and 27 are weapon files opened as effects.
const char* effectSheetFile(int effect)
{
    static const char* const kFiles[30] = {
        "ef02a.bmp", "ef02b.bmp", "ef02c.bmp", "ef02d.bmp", "ef02g.bmp", "ef02e.bmp", "ef02f.bmp", "ef03a.bmp",
        "ef03b.bmp", "ef03c.bmp", "ef03d.bmp", "ef03e.bmp", "ef03g.bmp", "ef04a.bmp", "ef04b.bmp", "ef04c.bmp",
        "ef05a.bmp", "ef05b.bmp", "ef06.bmp",  "ef07.bmp",  "ef08a.bmp", "ef08b.bmp", "ef09a.bmp", "ef09b.bmp",
        "ef10b.bmp", "ef11.bmp",  "wp16.bmp",  "wp34.bmp",  "ef12.bmp",  "ef13.bmp",
    };
    return effect >= 0 && effect < 30 ? kFiles[effect] : "";
}

// Maps a background number to its file number: 4 gives bg59.bmp, and 48 and 52 both give bg36.bmp.
// A number outside the table gives an empty name.
std::string backgroundFile(int background)
{
    static constexpr int kFileNumber[64] = {
        0,  3,  1,  2,  59, 5,  58, 4,  6,  39, 7,  8,  9,  10, 41, 11, 12, 15, 13, 14, 16, 17,
        18, 19, 40, 20, 21, 22, 61, 23, 24, 25, 26, 27, 29, 30, 33, 34, 31, 32, 35, 44, 48, 47,
        43, 42, 45, 46, 36, 38, 28, 37, 36, 49, 50, 51, 52, 53, 54, 55, 56, 57, 60, 62,
    };
    if (background < 0 || background >= 64) return {};
    char name[16];
    std::snprintf(name, sizeof name, "bg%02d.bmp", kFileNumber[background]);
    return name;
}

// ---- The sprite ----

SpritePoint RealFightSprite::scaledSize(int step) const
{
    return {bitmapWidth_ * scalePercent(step) / 100, bitmapHeight_ * scalePercent(step) / 100};
}

SpritePoint RealFightSprite::cellSize(int step) const
{
    return {cellWidth_ * scalePercent(step) / 100, cellHeight_ * scalePercent(step) / 100};
}

// Places the copies in two columns: the 55 percent copy under the full picture, the 70 percent
// copy under the 85 percent one. For a 200 by 100 picture, step 1 starts at 200,0 with size 170 by
// 85, step 2 at 200,85 with 140 by 70, and step 3 at 0,100 with 110 by 55. Coordinates count from
// the top.
SpritePoint RealFightSprite::copyOrigin(int step) const
{
    switch (step) {
    case 1: return {bitmapWidth_, 0};
    case 2: return {bitmapWidth_, bitmapHeight_ * 85 / 100};
    case 3: return {0, bitmapHeight_};
    default: return {0, 0};
    }
}

SpritePoint RealFightSprite::cellOrigin(int step, int row) const
{
    SpritePoint o = copyOrigin(step);
    // The row is clamped to the sheet: row 3 of a two-row sheet gives row 1.
    o.y += cellSize(step).y * std::min(std::max(row, 0), rows_ - 1);
    return o;
}

SpritePoint RealFightSprite::sheetSize() const
{
    // Both columns come to 155 percent of the height, 100 + 55 and 85 + 70, so a 200 by 100
    // picture needs 370 by 155.
    return {bitmapWidth_ + bitmapWidth_ * 85 / 100, bitmapHeight_ + bitmapHeight_ * 55 / 100};
}

// Also the first step of load, so a sprite can be reused. The pixels belong to the DIB section and
// go with it; the bitmap must not be selected into a device context at this point, or DeleteObject
// fails.
void RealFightSprite::release()
{
    if (picture_) DeleteObject(picture_);
    picture_ = nullptr;
    bits_ = nullptr;
    type_ = number_ = -1;
    width_ = height_ = bitmapWidth_ = bitmapHeight_ = cellWidth_ = cellHeight_ = 0;
    rows_ = 1;
    sizeClass_ = 0;
    flip_ = mirrored_ = false;
    path_.clear();
    error_.clear();
}

// The type and number are stored after success alone. A failed sprite keeps -1 from release, so
// find does not match it.
bool RealFightSprite::load(int type, int number, bool night, int side, bool flip)
{
    release();
    int brightness = 100;
    int sizeClass = 0;
    bool mirror = false;
    std::string path;
    switch (type) {
    case SpriteUnitSheet: {
        // Sheets drawn for one side carry its letter; the others face the
        // defender's way and are mirrored for the attacker.
        static const char* const kSuffix[5] = {"h", "p", "a", "s", ""};
        // Runs parallel to kSuffix and selects the row count in loadBitmap: h means class 1 with
        // four rows, the bare name class 0 with one.
        static constexpr int kClass[5] = {1, 2, 3, 4, 0};
        const char* letter = side == 0 ? "R" : "L";
        // The first file found wins, and for each suffix the lettered name goes before the plain
        // one. Number 12 on side 1 tries 0012h_L.bmp, 0012h.bmp, 0012p_L.bmp and so on, down to
        // 0012.bmp.
        for (int i = 0; i < 5 && path.empty(); ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "%04d%s_%s.bmp", number, kSuffix[i], letter);
            std::string lettered = dataPath(name, DataFolderUnit);
            std::snprintf(name, sizeof name, "%04d%s.bmp", number, kSuffix[i]);
            std::string plain = dataPath(name, DataFolderUnit);
            if (fileThere(lettered)) {
                path = lettered;
            } else if (fileThere(plain)) {
                path = plain;
                mirror = side == 0;
            } else {
                continue;
            }
            sizeClass = kClass[i];
        }
        if (path.empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "%04d.bmp", number);
            path_ = dataPath(name, DataFolderUnit);
            error_ = named(path_, "ファイルがありません");
            return false;
        }
        // Night dims unit sheets and backgrounds; weapon, effect and frame pictures keep full
        // brightness.
        if (night) brightness = kNightBrightness;
        break;
    }
    case SpriteWeaponSheet:
    case SpriteEffectSheet: {
        const char* name = type == SpriteWeaponSheet ? weaponSheetFile(number) : effectSheetFile(number);
        if (!*name) return false;  // the table has no picture for it
        path = dataPath(name, DataFolderBattle);
        mirror = side == 0;
        break;
    }
    case SpriteBackground: {
        const std::string name = backgroundFile(number);
        if (name.empty()) return false;
        path = dataPath(name.c_str(), DataFolderBattle);
        if (night) brightness = kNightBrightness;
        break;
    }
    case SpriteFrame: path = dataPath(kFramePictureFile, DataFolderBattle); break;
    default: return false;
    }
    // Flip inverts the side's own choice: a flipped weapon sheet is mirrored for side 1 and left
    // as drawn for side 0.
    if (flip) mirror = !mirror;
    if (!loadBitmap(path, brightness, type, mirror, sizeClass)) return false;
    type_ = type;
    number_ = number;
    side_ = side;
    flip_ = flip;
    return true;
}

bool RealFightSprite::loadBitmap(const std::string& path, int brightness, int type, bool mirror, int sizeClass)
{
    path_ = path;
    if (!fileThere(path)) {
        error_ = named(path, "ファイルがありません");
        return false;
    }
    const Picture555 from = readPicture555(path, mirror);
    if (!from.error.empty()) {
        error_ = from.error;
        return false;
    }
    bitmapWidth_ = from.width;
    bitmapHeight_ = from.height;
    const SpritePoint size = type == SpriteUnitSheet ? sheetSize() : SpritePoint{from.width, from.height};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size.x;
    info.bmiHeader.biHeight = size.y;  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 16;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    picture_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!picture_ || !bits) {
        if (picture_) DeleteObject(picture_);
        // Cleared so that a later release does not delete the bitmap a second time.
        picture_ = nullptr;
        error_ = named(path, "画像用のメモリを確保できません");
        return false;
    }
    bits_ = static_cast<std::uint16_t*>(bits);
    width_ = size.x;
    height_ = size.y;
    // What no copy covers stays transparent.
    std::fill(bits_, bits_ + static_cast<std::size_t>(stride()) * height_, kSheetTransparent);
    // Sampling copies source pixels without mixing them, so the transparent colour stays exact in
    // the reduced copies too.
    stretchInto(bits_, stride(), height_, from, {0, 0}, {from.width, from.height});
    if (type == SpriteUnitSheet)
        for (int step = 1; step <= 3; ++step) stretchInto(bits_, stride(), height_, from, copyOrigin(step), scaledSize(step));
    sizeClass_ = sizeClass;
    // Indexed by size class, in the order none, h, p, a, s.
    static constexpr int kRows[5] = {1, 4, 2, 2, 3};
    rows_ = kRows[std::clamp(sizeClass, 0, 4)];
    cellWidth_ = from.width;
    // Pixel rows left over by the division belong to no cell: a height of 103 with four rows gives
    // cells of 25.
    cellHeight_ = from.height / rows_;
    mirrored_ = mirror;
    if (brightness < 100) {
        for (std::size_t i = 0, n = static_cast<std::size_t>(stride()) * height_; i < n; ++i) {
            const unsigned v = bits_[i] & 0x7FFF;
            // Transparent pixels must keep their exact value, or they would be painted as dark
            // areas.
            if (v == kSheetTransparent) continue;
            // Works on the channel widened to eight bits: at a brightness of 60, 31 becomes 248 *
            // 60 / 100 = 148 and then 18.
            auto dim = [brightness](unsigned c) { return (c * 8 * brightness / 100) / 8; };
            bits_[i] = static_cast<std::uint16_t>(dim(v >> 10 & 31) << 10 | dim(v >> 5 & 31) << 5 | dim(v & 31));
        }
    }
    return true;
}

// ---- The store ----

int RealFightSpriteStore::find(int type, int number, int side) const
{
    // Night and flip are not compared, so a second request that differs just in these gets the
    // picture already held. The store therefore has to be cleared before the same pictures are
    // wanted with another brightness.
    for (int i = 0; i < kSpriteSlots; ++i) {
        const RealFightSprite& s = sprites_[i];
        if (used_[i] && s.loaded() && s.type() == type && s.number() == number && s.side() == side) return i;
    }
    return -1;
}

int RealFightSpriteStore::freeSlot() const
{
    for (int i = 0; i < kSpriteSlots; ++i)
        if (!used_[i]) return i;
    return -1;
}

// Gives -1 when no slot is free. A picture that fails to load still occupies its slot and that
// slot number is returned, so callers must fetch the sprite through loadedAt before drawing.
int RealFightSpriteStore::obtain(int type, int number, bool night, int side, bool flip)
{
    const int held = find(type, number, side);
    if (held >= 0) return held;
    const int slot = freeSlot();
    if (slot < 0) {
        failures_.push_back("戦闘アニメの画像が多すぎます (20 枚まで)");
        return -1;
    }
    used_[slot] = true;
    RealFightSprite& s = sprites_[slot];
    if (!s.load(type, number, night, side, flip) && !s.error().empty()) failures_.push_back(s.error());
    return slot;
}

// Slot numbers handed out earlier become invalid here; at returns null for them until the slots
// are filled again.
void RealFightSpriteStore::clear()
{
    for (int i = 0; i < kSpriteSlots; ++i) {
        sprites_[i].release();
        used_[i] = false;
    }
    failures_.clear();
}

const RealFightSprite* RealFightSpriteStore::at(int slot) const
{
    if (slot < 0 || slot >= kSpriteSlots || !used_[slot]) return nullptr;
    return &sprites_[slot];
}

const RealFightSprite* RealFightSpriteStore::loadedAt(int slot) const
{
    const RealFightSprite* s = at(slot);
    return s && s->loaded() ? s : nullptr;
}

// ---- The sprites of a battle ----

namespace {

struct WeaponPictures {
    // Unused places are filled with 0, so a lookup of kind 0 would match the first row;
    // loadWeaponSprites returns before that can happen.
    int kinds[12];
    int effects[4];  // effect numbers, -1 none; 100 + k: weapon sheet k
    int backgrounds[2];
};

// Added to a weapon kind in the effects column to name a weapon sheet: 168 is the sheet of weapon
// kind 68.
constexpr int kWeaponSheet = 100;

const WeaponPictures kWeaponPictures[] = {
    {{1, 2, 3, 6, 7, 8, 31, 57, 59}, {0, -1, -1, -1}, {-1, -1}},
    {{9}, {0, 8, -1, -1}, {-1, -1}},
    {{16, 17, 18}, {28, 29, -1, -1}, {-1, -1}},
    {{21}, {27, -1, -1, -1}, {-1, -1}},
    {{32}, {4, -1, -1, -1}, {-1, -1}},
    {{36}, {3, -1, -1, -1}, {-1, -1}},
    {{37, 39, 41, 43, 45, 54}, {1, -1, -1, -1}, {-1, -1}},
    {{38, 42}, {6, -1, -1, -1}, {-1, -1}},
    {{40, 53, 58}, {5, -1, -1, -1}, {-1, -1}},
    {{44, 56}, {2, -1, -1, -1}, {-1, -1}},
    {{51}, {5, 22, 12, -1}, {-1, -1}},
    {{52}, {4, 22, 12, -1}, {-1, -1}},
    {{66, 68, 70}, {2, 11, -1, -1}, {-1, -1}},
    {{67, 69, 71}, {1, 10, -1, -1}, {-1, -1}},
    {{72}, {2, 11, 25, 26}, {61, -1}},
    {{73}, {1, 10, 25, 26}, {61, -1}},
    {{74}, {kWeaponSheet + 74, 24, -1, -1}, {55, -1}},
    {{75}, {kWeaponSheet + 75, 24, 25, 26}, {55, 61}},
    {{78}, {kWeaponSheet + 68, 24, -1, -1}, {55, -1}},
    {{79}, {kWeaponSheet + 70, 24, -1, -1}, {55, -1}},
    {{80}, {24, -1, -1, -1}, {55, -1}},
};

const WeaponPictures* weaponPictures(int kind)
{
    for (const WeaponPictures& w : kWeaponPictures)
        for (int k : w.kinds)
            if (k == kind) return &w;
    return nullptr;
}

// The same weapon kinds make impactCue choose cue 14; a change to one list concerns the other as
// well.
bool heavyStrike(int opponentWeapon)
{
    return opponentWeapon == 13 || opponentWeapon == 72 || opponentWeapon == 73 || opponentWeapon == 76 ||
           opponentWeapon == 77;
}

// The two explosion sheets of a unit kind; -1 none.
void unitEffects(int kind, int opponentWeapon, int (&out)[2])
{
    // Kinds without a case below, such as 33 to 35, keep -1 and load no explosion sheet.
    out[0] = out[1] = -1;
    auto set = [&out](int a, int b) {
        out[0] = a;
        out[1] = b;
    };
    switch (kind) {
    case 0: case 2: case 3: case 4: case 6: case 31: set(13, 14); break;
    case 1: case 7: case 8: case 9: case 36: case 37: set(13, 13); break;
    case 5: case 38: case 39: set(14, 15); break;
    case 20: case 23: case 24: case 25: case 26:
        // Where both numbers are equal, the second obtain finds the loaded sheet, so both entries
        // name one slot.
        if (heavyStrike(opponentWeapon)) set(18, 18);
        else set(16, 16);
        break;
    case 21: case 27: case 28: case 29: set(19, 19); break;
    case 22: case 30: case 32: set(16, 16); break;
    default:
        if (kind >= 10 && kind <= 19) set(20, 21);
        break;
    }
}

void loadWeaponSprites(RealFightSpriteStore& store, RealFightSide& side, const RealFightSide& opponent, int s, bool night)
{
    const int w = side.weaponKind();
    if (w == 0) return;
    const WeaponPictures* table = weaponPictures(w);
    if (table)
        for (int i = 0; i < 2; ++i)
            if (table->backgrounds[i] >= 0)
                side.extraBackground[i] = store.obtain(SpriteBackground, table->backgrounds[i], night, s, false);
    // Loaded before the effects so that they can share it: for weapon 74 the effect entry 174
    // finds this same slot. Kinds 17 and 25 use the shared wp22 sheet turned the other way.
    side.weaponSprite = store.obtain(SpriteWeaponSheet, w, night, s, w == 17 || w == 25);
    // This means the store is full, so the effects are not tried. A missing sheet file still gives
    // a slot, and the effects are loaded.
    if (side.weaponSprite < 0) return;
    int effects[4] = {-1, -1, -1, -1};
    if (table) std::copy(std::begin(table->effects), std::end(table->effects), effects);
    // Kind 62 has no row in the table because its third effect depends on where the opponent is:
    // 19 on the underwater background, 25 elsewhere.
    if (w == 62) {
        effects[0] = 2;
        effects[1] = 11;
        effects[2] = opponent.background == kUnderwaterBackground ? 19 : 25;
    }
    for (int i = 0; i < 4; ++i) {
        if (effects[i] < 0) continue;
        side.effectSprite[i] = effects[i] >= kWeaponSheet
                                   ? store.obtain(SpriteWeaponSheet, effects[i] - kWeaponSheet, night, s, false)
                                   : store.obtain(SpriteEffectSheet, effects[i], night, s, false);
    }
}

}  // namespace

void loadFightSprites(RealFightSpriteStore& store, const RealFightState& state, RealFightSide (&sides)[2], bool night,
                      int& frameSlot)
{
    for (int s = 0; s < 2; ++s) {
        RealFightSide& side = sides[s];
        const RealFightSide& opponent = sides[1 - s];
        // An unseen side only ever shows the frame picture.
        if (side.country == kUnseenCountry) {
            // The fixed side 0 lets two unseen sides share one slot. When both sides are seen,
            // frameSlot keeps the caller's value.
            frameSlot = store.obtain(SpriteFrame, 0, false, 0, false);
            continue;
        }
        int b = side.background;
        const int kind = side.unitKind();
        // Only the picture is exchanged; side.background stays as it was for other code that tests
        // it.
        if (b == kSkyBackground && !state.wideScene[s] && (kind == 5 || kind == 38 || kind == 39)) b = 59;
        side.backgroundSprite = store.obtain(SpriteBackground, b, night, s, false);
        // Without a record, number 0 is looked up like any other unit sheet.
        side.unitSprite = store.obtain(SpriteUnitSheet, side.record ? side.record->spriteNumber : 0, night, s, false);
        // Weapon 75 is among the largest cases: background, unit, two extra backgrounds, weapon
        // sheet, three further effects and two different explosion sheets make ten slots, so two
        // such sides fill the limit of 20.
        loadWeaponSprites(store, side, opponent, s, night);
        int effects[2];
        unitEffects(kind, opponent.weaponKind(), effects);
        for (int i = 0; i < 2; ++i)
            if (effects[i] >= 0) side.unitEffectSprite[i] = store.obtain(SpriteEffectSheet, effects[i], night, s, false);
    }
}
