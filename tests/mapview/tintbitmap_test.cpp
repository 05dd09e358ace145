// Recolouring of palette pictures: the two colour functions with their
// exact integer and double arithmetic, and the hook on every loader.
#include "game/mapview/tintbitmap.h"
#include "tests/support/bmpwriter.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The parameter is an angle for rotated and a level for brightened, so one case type serves both
// golden tables.
struct ColourCase {
    int parameter;
    COLORREF in;
    COLORREF out;
};

// rotateHue changes the three channels in place. They are held as ints and packed back into a
// COLORREF, so a case can compare whole colours.
COLORREF rotated(int angle, COLORREF c)
{
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    rotateHue(angle, r, g, b);
    return RGB(r, g, b);
}

COLORREF brightened(int level, COLORREF c)
{
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    adjustBrightness(level, r, g, b);
    return RGB(r, g, b);
}

// Reading through a device context turns palette indexes into the colours they stand for, so 8-bit
// and 24-bit pictures are checked alike. GetPixel answers CLR_INVALID outside the bitmap, which
// describe prints as 255,255,255; no pixel expectation here is white, so such a read cannot pass.
COLORREF pixelOf(HBITMAP bitmap, int x, int y)
{
    ktCMemoryDC dc(nullptr);
    dc.select(bitmap);
    return GetPixel(dc.hdc, x, y);
}

// The loader cases expect this entry back untouched in every mode, although a hue turn of 120
// degrees would otherwise make it yellow.
const COLORREF kMagenta = RGB(255, 0, 255);

// One pixel per colour-table entry, left to right.
std::vector<uint8_t> paletteStrip(const std::vector<COLORREF>& colours)
{
    BmpSpec s;
    s.bits = 8;
    s.width = static_cast<int>(colours.size());
    // Two equal rows let the loader test read row 0 of one picture and row 1 of another and expect
    // the same colours.
    s.height = 2;
    s.palette = colours;
    // The index equals the column, so pixel x shows entry x of the table after recolouring. With
    // 8-bit indexes a strip can hold at most 256 colours.
    s.pixel = [](int x, int) { return static_cast<uint32_t>(x); };
    return makeBmp(s);
}

// Comparing text instead of raw COLORREF values makes a failure print readable channels. The high
// byte is ignored.
std::string describe(COLORREF c)
{
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

void expectColours(const char* parameter, COLORREF (*function)(int, COLORREF), std::initializer_list<ColourCase> cases)
{
    for (const ColourCase& c : cases) {
        EXPECT_EQ(describe(function(c.parameter, c.in)), describe(c.out))
            << parameter << " " << c.parameter << " of " << describe(c.in);
    }
}

}  // namespace

TEST(TintBitmap, RotateHueGoldenValues)
{
    // Worked case: 200,100,50 has its hue at 60 x 50 / 150 = 20 degrees. Turned by 90 it lies at
    // 110, ten degrees short of green, so red becomes 50 + 150 x 10 / 60 = 75 while the largest
    // and smallest channels keep 200 and 50.
    expectColours("angle", rotated, {
        {0, RGB(255, 0, 0), RGB(255, 0, 0)},
        {120, RGB(255, 0, 0), RGB(0, 255, 0)},
        {240, RGB(255, 0, 0), RGB(0, 0, 255)},
        {0, RGB(200, 100, 100), RGB(200, 100, 100)},
        {90, RGB(200, 100, 50), RGB(75, 200, 50)},
        // The truncation lowers blue by one without any shift.
        {0, RGB(10, 200, 30), RGB(10, 200, 29)},
        // 360 degrees is a whole turn of the 1,536-step scale.
        {360, RGB(10, 200, 30), RGB(10, 200, 29)},
        {360, RGB(200, 100, 50), rotated(0, RGB(200, 100, 50))},
        // Greys, black and white have no hue to turn.
        {130, RGB(128, 128, 128), RGB(128, 128, 128)},
        {130, RGB(0, 0, 0), RGB(0, 0, 0)},
        {130, RGB(255, 255, 255), RGB(255, 255, 255)},
        // Hues in every sector: blue-dominant with red above green wraps
        // past 1,536 back into sector 0.
        {60, RGB(0, 0, 255), RGB(255, 0, 255)},
        {180, RGB(255, 0, 128), RGB(0, 255, 128)},
        // Beyond a whole turn the hue wraps again instead of leaving the
        // sectors: 480 degrees is 120.
        {480, RGB(255, 0, 0), RGB(0, 255, 0)},
        {-240, RGB(255, 0, 0), RGB(0, 255, 0)},
    });
}

TEST(TintBitmap, AdjustBrightnessGoldenValues)
{
    // Level 0 lifts every channel to 255 before the scaling by m, which leaves a grey of value m.
    // Level 255 lifts nothing: with m = 192, blue 240 becomes 240 x 192 / 255 = 180 and green 80
    // becomes 60, both truncated.
    expectColours("level", brightened, {
        {0, RGB(0, 80, 240), RGB(192, 192, 192)},
        {255, RGB(0, 80, 240), RGB(0, 60, 180)},
        {0, RGB(128, 128, 128), RGB(128, 128, 128)},
        {0, RGB(255, 0, 0), RGB(204, 204, 204)},
        // Half way: ((c + (255 - c) * 127 / 255) * m) / 255, m = 160.
        {128, RGB(200, 100, 50), RGB(142, 111, 95)},
    });
}

TEST(TintBitmap, LoadersRecolourEveryEntryButMagenta)
{
    TempDir dir;
    const std::vector<COLORREF> colours = {RGB(255, 0, 0), kMagenta, RGB(128, 128, 128), RGB(0, 80, 240),
                                           RGB(200, 100, 50)};
    const std::vector<uint8_t> image = paletteStrip(colours);
    const std::string path = dir.write("strip.bmp", image);

    struct Case {
        int p1, p2, mode;
        std::vector<COLORREF> expected;
    };
    // p1 is the angle and p2 the level. The last case sets both to values that would change the
    // strip, so an unknown mode that fell into either branch would be noticed.
    const Case cases[] = {
        {120, 0, VNQCTintBitmap::RotateHue,
         {RGB(0, 255, 0), kMagenta, RGB(128, 128, 128), RGB(240, 0, 80), RGB(50, 200, 100)}},
        {90, 0, VNQCTintBitmap::RotateHue,
         {RGB(128, 255, 0), kMagenta, RGB(128, 128, 128), RGB(240, 0, 200), RGB(75, 200, 50)}},
        {0, 0, VNQCTintBitmap::Brightness,
         {RGB(204, 204, 204), kMagenta, RGB(128, 128, 128), RGB(192, 192, 192), RGB(160, 160, 160)}},
        {0, 255, VNQCTintBitmap::Brightness,
         {RGB(204, 0, 0), kMagenta, RGB(128, 128, 128), RGB(0, 60, 180), RGB(125, 62, 31)}},
        // Any other mode leaves the picture as it is.
        {120, 255, 5, colours},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " p1 " + std::to_string(c.p1));
        VNQCTintBitmap file(c.p1, c.p2, 0, c.mode);
        file.loadFile(path.c_str());
        // Each loader gets its own object, so every picture starts from the original table and is
        // recoloured once.
        VNQCTintBitmap part(c.p1, c.p2, 0, c.mode);
        // The part starts at column 1, so its pixel x - 1 shows entry x, and entry 0 is left out
        // of the comparison below.
        part.loadFilePart(path.c_str(), 1, 0, 5, 1);
        VNQCTintBitmap memory(c.p1, c.p2, 0, c.mode);
        memory.createFromMemory(image.data(), image.size(), kPaletteBlack, kPaletteBlack);
        for (int x = 0; x < static_cast<int>(colours.size()); ++x) {
            EXPECT_EQ(describe(pixelOf(file.handle(), x, 0)), describe(c.expected[x])) << "file " << x;
            EXPECT_EQ(describe(pixelOf(memory.handle(), x, 1)), describe(c.expected[x])) << "memory " << x;
            if (x >= 1) {
                EXPECT_EQ(describe(pixelOf(part.handle(), x - 1, 0)), describe(c.expected[x])) << "part " << x;
            }
        }
    }
}

TEST(TintBitmap, TrueColourPicturesAreUnchangedInBothModes)
{
    TempDir dir;
    BmpSpec s;
    s.bits = 24;
    s.width = 3;
    s.height = 1;
    const COLORREF colours[3] = {RGB(255, 0, 0), RGB(0, 80, 240), RGB(200, 100, 50)};
    s.pixel = [&](int x, int) { return static_cast<uint32_t>(colours[x]); };
    const std::string path = dir.write("true.bmp", makeBmp(s));
    for (int mode : {3, 4}) {
        // Both parameters would show if they were applied: an angle of 120 turns red into green,
        // and level 0 makes each of these colours grey. A 24-bit picture has no colour table to
        // rewrite, so its pixels must come back as written.
        VNQCTintBitmap bitmap(120, 0, 0, mode);
        bitmap.loadFile(path.c_str());
        for (int x = 0; x < 3; ++x) EXPECT_EQ(describe(pixelOf(bitmap.handle(), x, 0)), describe(colours[x])) << mode;
    }
}

TEST(TintBitmap, HookWalksTheTableBehindEitherHeader)
{
    // Info header with an explicit colour count: only those entries change.
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 4 * 3, 0);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biBitCount = 8;
    // The buffer holds three entries but the header declares two; the third is a sentinel that
    // shows whether the walk stops at the declared count.
    header->biClrUsed = 2;
    uint8_t* table = info.data() + sizeof(BITMAPINFOHEADER);
    // Table entries are stored blue, green, red, reserved, so 0, 0, 255, 0 is red and the expected
    // 0, 255, 0, 0 is green.
    const uint8_t entries[12] = {0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0};  // red, red, red
    std::memcpy(table, entries, sizeof entries);
    VNQCTintBitmap green(120, 0, 0, 3);
    green.recolourPalette(reinterpret_cast<BITMAPINFO*>(info.data()));
    const uint8_t expectInfo[12] = {0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0};
    EXPECT_EQ(std::memcmp(table, expectInfo, sizeof expectInfo), 0);

    // Core header: three-byte entries, two of them at one bit per pixel.
    std::vector<uint8_t> core(sizeof(BITMAPCOREHEADER) + 3 * 3, 0);
    auto* coreHeader = reinterpret_cast<BITMAPCOREHEADER*>(core.data());
    // The size field at the start tells the two header kinds apart, and with them the width of an
    // entry and the place where the table begins.
    coreHeader->bcSize = sizeof(BITMAPCOREHEADER);
    // A core header has no colour count, so the number of entries follows from the depth: 2 to the
    // power 1 is 2. The third entry is again a sentinel and must stay red.
    coreHeader->bcBitCount = 1;
    const uint8_t coreEntries[9] = {0, 0, 255, 0, 0, 255, 0, 0, 255};
    std::memcpy(core.data() + sizeof(BITMAPCOREHEADER), coreEntries, sizeof coreEntries);
    // The same object is used again, so the angle must still apply in full after the first table.
    green.recolourPalette(reinterpret_cast<BITMAPINFO*>(core.data()));
    const uint8_t expectCore[9] = {0, 255, 0, 0, 255, 0, 0, 0, 255};
    EXPECT_EQ(std::memcmp(core.data() + sizeof(BITMAPCOREHEADER), expectCore, sizeof expectCore), 0);
}
