// The generated pictures, loaded the way the game loads them: names, sizes,
// bit depths, the key colour and the palettes the recolouring relies on.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace {

struct Colour {
    int r, g, b;
    bool isKey() const { return r == 255 && g == 0 && b == 255; }
    bool isGrey() const { return r == g && g == b; }
    // The neutral owner colour the hue rotation turns into a country's colour.
    bool isOwnerBlue() const { return r == g && b > r; }
};

std::string programFolder()
{
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string path = exe;
    path.resize(path.find_last_of('\\') + 1);
    return path + "..\\program\\";
}

// A picture loaded as a DIB section, read pixel by pixel.
class Picture {
public:
    explicit Picture(const std::string& path)
    {
        bitmap_ = static_cast<HBITMAP>(
            LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        if (!bitmap_) return;
        GetObjectA(bitmap_, sizeof section_, &section_);
        if (section_.dsBm.bmBitsPixel <= 8) {
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, bitmap_);
            RGBQUAD entries[256];
            const UINT n = GetDIBColorTable(dc, 0, 256, entries);
            for (UINT i = 0; i < n; ++i) table_.push_back({entries[i].rgbRed, entries[i].rgbGreen, entries[i].rgbBlue});
            SelectObject(dc, old);
            DeleteDC(dc);
        }
    }
    ~Picture()
    {
        if (bitmap_) DeleteObject(bitmap_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool loaded() const { return bitmap_ != nullptr; }
    int width() const { return section_.dsBm.bmWidth; }
    int height() const { return section_.dsBm.bmHeight; }
    int bits() const { return section_.dsBm.bmBitsPixel; }
    const std::vector<Colour>& palette() const { return table_; }

    Colour at(int x, int y) const
    {
        const bool bottomUp = section_.dsBmih.biHeight > 0;
        const int row = bottomUp ? height() - 1 - y : y;
        const auto* line = static_cast<const BYTE*>(section_.dsBm.bmBits) + row * section_.dsBm.bmWidthBytes;
        if (bits() == 8) return table_.at(line[x]);
        const BYTE* p = line + x * 3;
        return {p[2], p[1], p[0]};
    }

    // Pixels of the w x h cell at (x, y) that are not the key colour, and how
    // many of them are in the owner blue.
    int drawnIn(int x, int y, int w, int h, int* ownerBlue = nullptr) const
    {
        int drawn = 0, blue = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                const Colour c = at(i, j);
                if (c.isKey()) continue;
                ++drawn;
                if (c.isOwnerBlue()) ++blue;
            }
        if (ownerBlue) *ownerBlue = blue;
        return drawn;
    }

private:
    HBITMAP bitmap_ = nullptr;
    DIBSECTION section_{};
    std::vector<Colour> table_;
};

struct SheetCase {
    const char* folder;
    const char* file;
    int width, height, bits;
    bool recoloured;  // hue-rotated by the game when loaded
};

const SheetCase kSheets[] = {
    {"zqbmp", "Q3-land32_base.bmp", 1280, 64, 24, false},
    {"zqbmp", "Q3-land16_base.bmp", 640, 32, 24, false},
    {"zqbmp", "Q3-land16_build.bmp", 448, 64, 8, true},
    {"zqbmp", "Q3-land32_build.bmp", 896, 128, 8, true},
    {"zqbmp", "Q3-bridge16.bmp", 144, 128, 8, true},
    {"zqbmp", "Q3-bridge32.bmp", 288, 256, 8, true},
    {"zqbmp", "Q3-effect_32.bmp", 192, 32, 8, false},
    {"zqbmp", "unit32.bmp", 128, 512, 8, true},
    {"zqmunit", "unit00_1.bmp", 2048, 32, 8, true},
    {"zqmunit", "unit00_2.bmp", 3072, 48, 8, true},
    {"zqmunit", "unit01_1.bmp", 2048, 32, 8, true},
    {"zqmunit", "unit01_2.bmp", 3072, 48, 8, true},
    {"zqbmp", "category.bmp", 1088, 144, 8, false},
    {"zqbmp", "hq1.bmp", 64, 2, 24, false},
    {"zqbmp", "hq2.bmp", 128, 4, 24, false},
    {"zqbmp", "hqc1.bmp", 9, 1, 24, false},
    {"zqbmp", "hqc2.bmp", 18, 2, 24, false},
    {"zqbmp", "exnum.bmp", 150, 22, 8, false},
    {"zqbmp", "panel_btn.bmp", 800, 264, 24, false},
    {"zqbmp", "info_btn.bmp", 704, 668, 24, false},
    {"zqbmp", "stparrow.bmp", 9, 18, 8, false},
};

std::string pathOf(const char* folder, const char* file) { return programFolder() + folder + "\\" + file; }

std::vector<SheetCase> recolouredSheets()
{
    std::vector<SheetCase> out;
    for (const SheetCase& s : kSheets)
        if (s.recoloured) out.push_back(s);
    return out;
}

std::string caseName(const testing::TestParamInfo<SheetCase>& info)
{
    std::string name;
    for (const char* p = info.param.file; *p && *p != '.'; ++p)
        name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

}  // namespace

class GeneratedSheet : public testing::TestWithParam<SheetCase> {};
class RecolouredSheet : public testing::TestWithParam<SheetCase> {};

TEST_P(GeneratedSheet, LoadsWithItsSizeAndDepth)
{
    const SheetCase& s = GetParam();
    Picture pic(pathOf(s.folder, s.file));
    ASSERT_TRUE(pic.loaded()) << s.file;
    EXPECT_EQ(pic.width(), s.width);
    EXPECT_EQ(pic.height(), s.height);
    EXPECT_EQ(pic.bits(), s.bits);
}

TEST_P(RecolouredSheet, KeepsTheKeyAndCannotRotateIntoIt)
{
    const SheetCase& s = GetParam();
    Picture pic(pathOf(s.folder, s.file));
    ASSERT_TRUE(pic.loaded());
    bool key = false, blue = false;
    for (const Colour& c : pic.palette()) {
        if (c.isKey()) {
            key = true;
            continue;
        }
        blue = blue || c.isOwnerBlue();
        // A colour at full brightness and full saturation can rotate onto
        // magenta and would vanish for some country.
        const int mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
        EXPECT_FALSE(mx == 255 && mn == 0) << s.file << " " << c.r << "," << c.g << "," << c.b;
    }
    EXPECT_TRUE(key) << s.file;
    EXPECT_TRUE(blue) << s.file << " has no owner colour";
    EXPECT_TRUE(pic.at(0, 0).isKey()) << s.file;
}

INSTANTIATE_TEST_SUITE_P(Pictures, GeneratedSheet, testing::ValuesIn(kSheets), caseName);
INSTANTIATE_TEST_SUITE_P(Pictures, RecolouredSheet, testing::ValuesIn(recolouredSheets()), caseName);

TEST(GeneratedPictures, TerrainTilesAreHexesWithTheKeyAround)
{
    for (int d : {16, 32}) {
        Picture pic(pathOf("zqbmp", d == 16 ? "Q3-land16_base.bmp" : "Q3-land32_base.bmp"));
        ASSERT_TRUE(pic.loaded());
        for (int tile = 0; tile <= 35; ++tile) {
            const int x = d * tile;
            EXPECT_FALSE(pic.at(x + d / 2, d / 2).isKey()) << d << " tile " << tile;
            EXPECT_TRUE(pic.at(x, 0).isKey()) << d << " tile " << tile;
            EXPECT_TRUE(pic.at(x + d - 1, d - 1).isKey()) << d << " tile " << tile;
            // the framed row shows a dark outline inside the same hex
            EXPECT_FALSE(pic.at(x + d / 2, d + d / 2).isKey());
            EXPECT_TRUE(pic.at(x + d / 2, d).isGrey()) << d << " frame of tile " << tile;
        }
    }
    Picture small(pathOf("zqbmp", "Q3-land16_base.bmp"));
    EXPECT_GT(small.drawnIn(608, 0, 16, 16), 16) << "bridge deck at x 608";
}

TEST(GeneratedPictures, FacilitiesHaveABaseAndAnOwnerPart)
{
    const int graphics[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 27};
    for (int d : {16, 32}) {
        Picture pic(pathOf("zqbmp", d == 16 ? "Q3-land16_build.bmp" : "Q3-land32_build.bmp"));
        ASSERT_TRUE(pic.loaded());
        for (int g : graphics) {
            int blue = 0;
            EXPECT_FALSE(pic.at(d * g + d / 2, d / 2).isKey()) << d << " base " << g;
            EXPECT_GT(pic.drawnIn(d * g, d, d, d, &blue), 0) << d << " owner part " << g;
            EXPECT_GT(blue, 0) << d << " owner part " << g << " has no owner colour";
            EXPECT_FALSE(pic.at(d * g + d / 2, 2 * d + d / 2).isKey()) << d << " destroyed base " << g;
            EXPECT_GT(pic.drawnIn(d * g, 3 * d, d, d), 0) << d << " destroyed owner part " << g;
        }
    }
}

TEST(GeneratedPictures, BridgeCellsOfEveryDirectionAndRow)
{
    for (int d : {16, 32}) {
        Picture pic(pathOf("zqbmp", d == 16 ? "Q3-bridge16.bmp" : "Q3-bridge32.bmp"));
        ASSERT_TRUE(pic.loaded());
        for (int row = 0; row < 8; ++row)
            for (int cell = 0; cell < 9; ++cell) {
                int blue = 0;
                EXPECT_GT(pic.drawnIn(d * cell, d * row, d, d, &blue), d) << d << " row " << row << " cell " << cell;
                // only the owner rows carry the colour that is rotated per owner
                EXPECT_EQ(blue > 0, row == 1 || row == 3) << d << " row " << row << " cell " << cell;
            }
    }
}

TEST(GeneratedPictures, UnitSymbolsAndIconsFillTheirCells)
{
    Picture symbols(pathOf("zqbmp", "unit32.bmp"));
    ASSERT_TRUE(symbols.loaded());
    EXPECT_EQ(symbols.drawnIn(0, 0, 32, 32), 0) << "symbol 0 is unused";
    for (int m = 1; m <= 57; ++m) {
        int blue = 0;
        EXPECT_GT(symbols.drawnIn(32 * (m / 16), 32 * (m % 16), 32, 32, &blue), 100) << "symbol " << m;
        EXPECT_GT(blue, 50) << "symbol " << m;
    }
    Picture icons(pathOf("zqmunit", "unit01_1.bmp"));
    ASSERT_TRUE(icons.loaded());
    for (int k = 0; k < 57; ++k) {
        int blue = 0;
        EXPECT_GT(icons.drawnIn(32 * k, 0, 32, 32, &blue), 20) << "icon cell " << k;
        EXPECT_GT(blue, 0) << "icon cell " << k;
    }
}

TEST(GeneratedPictures, CategorySymbolsInEveryCountryRow)
{
    Picture pic(pathOf("zqbmp", "category.bmp"));
    ASSERT_TRUE(pic.loaded());
    for (int code = 0; code < 66; ++code)
        for (int row = 0; row < 9; ++row)
            EXPECT_GT(pic.drawnIn(16 * code, 16 * row, 16, 16), 30) << "code " << code << " row " << row;
    // row 0 is the grey symbol, country rows differ from each other
    // inside the frame of the tank symbol (code 19), clear of its mark
    const Colour neutral = pic.at(16 * 19 + 3, 6);
    const Colour blue = pic.at(16 * 19 + 3, 16 + 6);
    const Colour red = pic.at(16 * 19 + 3, 32 + 6);
    EXPECT_TRUE(neutral.isGrey());
    EXPECT_TRUE(blue.isOwnerBlue());
    EXPECT_GT(red.r, red.b);
}

TEST(GeneratedPictures, DigitsMarksAndArrows)
{
    Picture digits(pathOf("zqbmp", "exnum.bmp"));
    ASSERT_TRUE(digits.loaded());
    for (int n = 0; n < 15; ++n) {
        EXPECT_GT(digits.drawnIn(10 * n, 0, 10, 10), 4) << "10-pixel cell " << n;
        EXPECT_GT(digits.drawnIn(10 * n, 10, 10, 12), 4) << "12-pixel cell " << n;
    }
    Picture arrow(pathOf("zqbmp", "stparrow.bmp"));
    ASSERT_TRUE(arrow.loaded());
    EXPECT_GT(arrow.drawnIn(0, 0, 9, 9), 10);
    EXPECT_GT(arrow.drawnIn(0, 9, 9, 9), 10);
    EXPECT_TRUE(arrow.at(0, 0).isKey());
    Picture effect(pathOf("zqbmp", "Q3-effect_32.bmp"));
    ASSERT_TRUE(effect.loaded());
    EXPECT_GT(effect.drawnIn(160, 0, 32, 32), 50) << "damage mark";
}
