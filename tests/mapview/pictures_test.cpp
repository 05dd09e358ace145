// The generated pictures, loaded the way the game loads them: names, sizes,
// bit depths, the key colour and the palettes the recolouring relies on.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <cctype>
#include <string>
#include <vector>

namespace {

// The channels are ints, not bytes, so that differences can go negative and weighted sums don't
// overflow. The key colour, magenta, is neither grey nor owner blue, so the three tests don't
// overlap for it.
struct Colour {
    int r, g, b;
    bool isKey() const { return r == 255 && g == 0 && b == 255; }
    bool isGrey() const { return r == g && g == b; }
    // The neutral owner colour the hue rotation turns into a country's colour.
    bool isOwnerBlue() const { return r == g && b > r; }
    bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b; }
};

// Lets a failed comparison of two colours print its channels.
std::ostream& operator<<(std::ostream& out, const Colour& c) { return out << c.r << "," << c.g << "," << c.b; }

// Works from the place of the test program, not from the current folder, so the tests may be
// started from anywhere. The path is cut after its last backslash: C:\\out\\tests\\t.exe gives
// C:\\out\\tests\\..\\program\\.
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
    // LR_CREATEDIBSECTION keeps the file's own bit depth and palette instead of converting to the
    // screen's, which the depth and palette tests depend on. When loading fails, bitmap_ stays
    // null and the sizes stay 0, so a test has to check loaded() before it reads pixels.
    explicit Picture(const std::string& path)
    {
        bitmap_ = static_cast<HBITMAP>(
            LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        if (!bitmap_) return;
        // Asking for the full DIBSECTION also gives the pixel pointer and the header, whose height
        // sign at() needs.
        GetObjectA(bitmap_, sizeof section_, &section_);
        // Only pictures of up to 8 bits have a colour table, and GDI gives it out only through a
        // device context with the bitmap selected. For 24-bit pictures table_ stays empty.
        if (section_.dsBm.bmBitsPixel <= 8) {
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, bitmap_);
            RGBQUAD entries[256];
            // n is the number of entries really returned, so nothing uninitialised in the array is
            // copied.
            const UINT n = GetDIBColorTable(dc, 0, 256, entries);
            for (UINT i = 0; i < n; ++i) table_.push_back({entries[i].rgbRed, entries[i].rgbGreen, entries[i].rgbBlue});
            // The bitmap must be out of the device context before the destructor can delete it.
            SelectObject(dc, old);
            DeleteDC(dc);
        }
    }
    ~Picture()
    {
        if (bitmap_) DeleteObject(bitmap_);
    }
    // The destructor deletes the bitmap, so a copy would delete the same handle twice.
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    bool loaded() const { return bitmap_ != nullptr; }
    int width() const { return section_.dsBm.bmWidth; }
    int height() const { return section_.dsBm.bmHeight; }
    int bits() const { return section_.dsBm.bmBitsPixel; }
    const std::vector<Colour>& palette() const { return table_; }

    // Handles 8-bit and 24-bit pictures; any other depth would be read as 24-bit. x and y aren't
    // checked, so the caller must stay inside the picture.
    Colour at(int x, int y) const
    {
        const bool bottomUp = section_.dsBmih.biHeight > 0;
        const int row = bottomUp ? height() - 1 - y : y;
        // bmWidthBytes includes the padding at the end of a line. A 9-pixel line of 24 bits has 27
        // bytes of colour but takes 28.
        const auto* line = static_cast<const BYTE*>(section_.dsBm.bmBits) + row * section_.dsBm.bmWidthBytes;
        // at() throws for an index beyond the palette instead of reading past it.
        if (bits() == 8) return table_.at(line[x]);
        const BYTE* p = line + x * 3;
        // 24-bit pixels are stored blue, green, red.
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
                // Key pixels are skipped first, so the blue count is a part of the drawn count.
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

// What one picture file must look like; the parameter of both sheet suites.
struct SheetCase {
    std::string folder;
    std::string file;
    int width, height, bits;
    bool recoloured;  // hue-rotated by the game when loaded
};

// "16" in a name stands for the hex size.
std::string sized(std::string name, int d)
{
    // Replaces only the first "16": "Q3-land16_base" at 48 becomes "Q3-land48_base". A name
    // without it comes back unchanged.
    const std::size_t at = name.find("16");
    if (at != std::string::npos) name.replace(at, 2, std::to_string(d));
    return name;
}

// Every file the map window and the game's small sheets load, at every hex
// size and in every day, night and fogged form the map asks for.
std::vector<SheetCase> allSheets()
{
    std::vector<SheetCase> out;
    // Sheets made once for each hex size. Columns and rows are counted in cells, so the pixel size
    // is the count times d: the 28 x 4 build sheet at 32 is 896 x 128.
    struct PerSize {
        const char* stem;
        int columns, rows, bits;
        bool recoloured, night, fogged;
    };
    const PerSize perSize[] = {
        {"Q3-land16_base", 40, 2, 24, false, true, true},  {"Q3-land16_build", 28, 4, 8, true, true, true},
        {"Q3-bridge16", 9, 8, 8, true, true, true},        {"road_16", 64, 16, 24, false, true, false},
        {"Q3-road2_16", 6, 12, 24, false, true, false},    {"beach16", 6, 2, 24, false, true, true},
        {"Q3-seal2_16", 6, 1, 24, false, false, false},    {"hokyu16", 64, 1, 24, false, false, false},
        {"hokyu_build16", 6, 1, 24, false, false, false},  {"border16", 6, 4, 8, true, false, false},
        {"markhex_16", 6, 1, 24, false, false, false},     {"Q3-effect_16", 10, 4, 8, false, false, false},
        {"Lvicon_16", 2, 1, 8, false, false, false},       {"megabomb_16", 8, 1, 8, false, false, false},
    };
    for (int d : {16, 32, 48}) {
        // The fog mark goes before the night mark, which gives the endings "", "n", "_d" and
        // "_dn". A sheet with both flags adds four files per size, one with neither adds a single
        // file.
        for (const PerSize& p : perSize)
            for (int fog = 0; fog < (p.fogged ? 2 : 1); ++fog)
                for (int night = 0; night < (p.night ? 2 : 1); ++night)
                    out.push_back({"zqbmp", sized(p.stem, d) + (fog ? "_d" : "") + (night ? "n" : "") + ".bmp",
                                   p.columns * d, p.rows * d, p.bits, p.recoloured});
        // These names have the hex size in the middle and the band at the end, as in
        // ecmint32_4.bmp, so sized() doesn't fit them.
        for (int band = 1; band <= 4; ++band)
            out.push_back({"zqbmp", "ecmint" + std::to_string(d) + "_" + std::to_string(band) + ".bmp", 28 * d, d, 8,
                           true});
        out.push_back({"zqbmp", "unit" + std::to_string(d) + ".bmp", 4 * d, 16 * d, 8, true});
    }
    // The blend sheet exists only for the 48-pixel hex but in all four forms.
    for (const char* v : {"", "n", "_d", "_dn"})
        out.push_back({"zqbmp", std::string("hex_mask") + v + ".bmp", 40 * 48, 12 * 48, 24, false});
    // Sheets with one fixed size in pixels. Some hold cells for several hex sizes in one picture.
    const SheetCase fixed[] = {
        {"zqbmp", "unit16_e.bmp", 64, 256, 8, true},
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
        {"zqbmp", "bomb.bmp", 384, 176, 8, false},
        {"zqbmp", "maplayer.bmp", 30, 9, 8, false},
        {"zqbmp", "seisan.bmp", 12, 12, 8, false},
        {"zqbmp", "bridgemask.bmp", 48, 48, 24, false},
        {"zqbmp", "hexframe.bmp", 48, 96, 8, false},
        {"zqbmp", "hexmask.bmp", 48, 96, 8, false},
        {"zqbmp", "tochika.bmp", 96, 384, 24, false},
        {"zqbmp", "jirai.bmp", 192, 48, 8, false},
        {"zqbmp", "Q3-strgland16_base.bmp", 640, 32, 24, false},
        {"zqbmp", "Q3-stra_mark.bmp", 96, 80, 24, false},
        {"zqbmp", "Q3-strgbeach16.bmp", 96, 32, 24, false},
        {"zqbmp", "Q3-strgriver_16.bmp", 1024, 256, 24, false},
        {"zqbmp", "Q3-quicktroop.bmp", 296, 160, 24, false},
        {"zqbmp", "quickland.bmp", 296, 56, 24, false},
        {"zqbmp", "quicktroopland.bmp", 296, 192, 24, false},
        {"zqbmp", "quicklabel.bmp", 296, 256, 24, false},
        {"zqbmp", "bg.bmp", 64, 48, 24, false},
        {"zqbmp", "Q3-stra_bg.bmp", 64, 64, 24, false},
    };
    out.insert(out.end(), std::begin(fixed), std::end(fixed));
    return out;
}

// The same four endings allSheets() puts together, for the tests of sheets that come in every
// form.
const char* const kDayNightFog[] = {"", "n", "_d", "_dn"};

std::string pathOf(const std::string& folder, const std::string& file) { return programFolder() + folder + "\\" + file; }

// The sheets marked as recoloured, which are all 8-bit. They go through the GeneratedSheet checks
// too, being taken from the same list.
std::vector<SheetCase> recolouredSheets()
{
    std::vector<SheetCase> out;
    for (const SheetCase& s : allSheets())
        if (s.recoloured) out.push_back(s);
    return out;
}

// gtest accepts only letters, digits and underscores in a test name, so the ending is dropped and
// the rest replaced: Q3-land16_base.bmp becomes Q3_land16_base. The folder isn't part of the name,
// so two sheets of the same file name in different folders would clash.
std::string caseName(const testing::TestParamInfo<SheetCase>& info)
{
    std::string name;
    for (char c : info.param.file) {
        if (c == '.') break;
        // isalnum is undefined for negative values, which a plain char may have.
        name += isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

}  // namespace

class GeneratedSheet : public testing::TestWithParam<SheetCase> {};
// A suite of its own, so that it can run over the recoloured sheets alone.
class RecolouredSheet : public testing::TestWithParam<SheetCase> {};

// The load check is an ASSERT: without a picture the sizes would all read 0 and only add noise.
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
    // Goes through the palette, not the pixels, so a colour that no pixel uses must obey the rule
    // as well.
    for (const Colour& c : pic.palette()) {
        if (c.isKey()) {
            key = true;
            // The key itself has a channel at 255 and one at 0, so it has to skip the check below.
            continue;
        }
        blue = blue || c.isOwnerBlue();
        // A colour at full brightness and full saturation can rotate onto
        // magenta and would vanish for some country.
        const int mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
        // Pure blue 0,0,255 fails, while 0,0,254 or 1,1,255 passes. Turning the hue keeps the
        // largest and smallest channel, so such a colour can't reach 255,0,255.
        EXPECT_FALSE(mx == 255 && mn == 0) << s.file << " " << c.r << "," << c.g << "," << c.b;
    }
    EXPECT_TRUE(key) << s.file;
    EXPECT_TRUE(blue) << s.file << " has no owner colour";
    EXPECT_TRUE(pic.at(0, 0).isKey()) << s.file;
}

// The lists hold only names and expected sizes, so a picture missing on disk fails its own test
// and not the registration.
INSTANTIATE_TEST_SUITE_P(Pictures, GeneratedSheet, testing::ValuesIn(allSheets()), caseName);
INSTANTIATE_TEST_SUITE_P(Pictures, RecolouredSheet, testing::ValuesIn(recolouredSheets()), caseName);

TEST(GeneratedPictures, TerrainTilesAreHexesWithTheKeyAround)
{
    for (int d : {16, 32, 48})
        for (const char* v : kDayNightFog) {
            const std::string file = sized("Q3-land16_base", d) + v + ".bmp";
            Picture pic(pathOf("zqbmp", file));
            ASSERT_TRUE(pic.loaded()) << file;
            // 36 of the sheet's 40 columns are terrain tiles; the bridge deck checked at the end
            // is in column 38.
            for (int tile = 0; tile <= 35; ++tile) {
                const int x = d * tile;
                // The centre of the cell must be drawn and two opposite corners must be key, which
                // is the least a hex in a square cell has to show.
                EXPECT_FALSE(pic.at(x + d / 2, d / 2).isKey()) << file << " tile " << tile;
                EXPECT_TRUE(pic.at(x, 0).isKey()) << file << " tile " << tile;
                EXPECT_TRUE(pic.at(x + d - 1, d - 1).isKey()) << file << " tile " << tile;
                // the framed row shows a dark outline inside the same hex
                EXPECT_FALSE(pic.at(x + d / 2, d + d / 2).isKey());
                // The middle of the top edge is where the hex has its upper corner. The key colour
                // isn't grey, so this also proves that the pixel is drawn.
                EXPECT_TRUE(pic.at(x + d / 2, d).isGrey()) << file << " frame of tile " << tile;
            }
        }
    // At size 16 column 38 starts at x = 608. More than 16 of its 256 pixels must be drawn.
    Picture small(pathOf("zqbmp", "Q3-land16_base.bmp"));
    EXPECT_GT(small.drawnIn(608, 0, 16, 16), 16) << "bridge deck at x 608";
}

TEST(GeneratedPictures, FacilitiesHaveABaseAndAnOwnerPart)
{
    // The graphics checked: 0 to 20 and 27 of the sheet's 28 columns.
    const int graphics[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 27};
    for (int d : {16, 32, 48})
        for (const char* v : kDayNightFog) {
        const std::string file = sized("Q3-land16_build", d) + v + ".bmp";
        Picture pic(pathOf("zqbmp", file));
        ASSERT_TRUE(pic.loaded()) << file;
        // The rows are base, owner part, destroyed base and destroyed owner part. Only the intact
        // owner part has to contain the owner blue; the destroyed one merely has to be drawn.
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
    for (int d : {16, 32, 48})
        for (const char* v : kDayNightFog) {
        const std::string file = sized("Q3-bridge16", d) + v + ".bmp";
        Picture pic(pathOf("zqbmp", file));
        ASSERT_TRUE(pic.loaded()) << file;
        // Rows 0 to 7 of nine cells each. Row 8 of the sheet isn't looked at here.
        for (int row = 0; row < 8; ++row)
            for (int cell = 0; cell < 9; ++cell) {
                int blue = 0;
                EXPECT_GT(pic.drawnIn(d * cell, d * row, d, d, &blue), d) << d << " row " << row << " cell " << cell;
                // only the owner rows carry the colour that is rotated per owner
                EXPECT_EQ(blue > 0, row == 1 || row == 3) << file << " row " << row << " cell " << cell;
            }
        // the temporary bridge's second row is the first with the hex frame drawn over it
        int framed = 0;
        // Compares the first cell of rows 4 and 5 pixel by pixel and counts the differences.
        for (int y = 0; y < d; ++y)
            for (int x = 0; x < d; ++x) framed += pic.at(x, 4 * d + y) != pic.at(x, 5 * d + y);
        EXPECT_GT(framed, 0) << file << " temporary bridge rows 4 and 5 do not differ";
        }
}

TEST(GeneratedPictures, UnitSymbolsAndIconsFillTheirCells)
{
    Picture symbols(pathOf("zqbmp", "unit32.bmp"));
    ASSERT_TRUE(symbols.loaded());
    // The first cell must be empty, so symbols are counted from 1.
    EXPECT_EQ(symbols.drawnIn(0, 0, 32, 32), 0) << "symbol 0 is unused";
    for (int m = 1; m <= 57; ++m) {
        int blue = 0;
        // Symbols run down the columns, 16 to a column: symbol 18 is in column 1, row 2, at pixel
        // (32, 64). The last one, 57, is in column 3, row 9.
        EXPECT_GT(symbols.drawnIn(32 * (m / 16), 32 * (m % 16), 32, 32, &blue), 100) << "symbol " << m;
        EXPECT_GT(blue, 50) << "symbol " << m;
    }
    Picture icons(pathOf("zqmunit", "unit01_1.bmp"));
    ASSERT_TRUE(icons.loaded());
    // The icons lie in a single row and are counted from 0, unlike the symbols above.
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
    // Cells are 16 x 16, one column per code and one row per country, with the grey row on top.
    for (int code = 0; code < 66; ++code)
        for (int row = 0; row < 9; ++row)
            EXPECT_GT(pic.drawnIn(16 * code, 16 * row, 16, 16), 30) << "code " << code << " row " << row;
    // row 0 is the grey symbol, country rows differ from each other
    // inside the frame of the tank symbol (code 19), clear of its mark
    const Colour neutral = pic.at(16 * 19 + 3, 6);
    // The same point of the symbol, one and two rows of 16 pixels further down.
    const Colour blue = pic.at(16 * 19 + 3, 16 + 6);
    const Colour red = pic.at(16 * 19 + 3, 32 + 6);
    EXPECT_TRUE(neutral.isGrey());
    EXPECT_TRUE(blue.isOwnerBlue());
    // Only more red than blue is asked for, not an exact colour.
    EXPECT_GT(red.r, red.b);
}

TEST(GeneratedPictures, DigitsMarksAndArrows)
{
    Picture digits(pathOf("zqbmp", "exnum.bmp"));
    ASSERT_TRUE(digits.loaded());
    // Fifteen cells, 10 pixels wide, in two sizes: the upper row is 10 pixels high and the lower
    // one 12, which makes up the sheet's height of 22.
    for (int n = 0; n < 15; ++n) {
        EXPECT_GT(digits.drawnIn(10 * n, 0, 10, 10), 4) << "10-pixel cell " << n;
        EXPECT_GT(digits.drawnIn(10 * n, 10, 10, 12), 4) << "12-pixel cell " << n;
    }
    Picture arrow(pathOf("zqbmp", "stparrow.bmp"));
    ASSERT_TRUE(arrow.loaded());
    // Two 9 x 9 arrows, one above the other.
    EXPECT_GT(arrow.drawnIn(0, 0, 9, 9), 10);
    EXPECT_GT(arrow.drawnIn(0, 9, 9, 9), 10);
    EXPECT_TRUE(arrow.at(0, 0).isKey());
    Picture effect(pathOf("zqbmp", "Q3-effect_32.bmp"));
    ASSERT_TRUE(effect.loaded());
    // x = 160 is column 5 of the 32-pixel sheet.
    EXPECT_GT(effect.drawnIn(160, 0, 32, 32), 50) << "damage mark";
}

namespace {

// Side midpoints of the hex in a 32-unit cell, by direction (0 west,
// 1 southwest, 2 southeast, 3 east, 4 northeast, 5 northwest).
const double kMidX[6] = {0, 8, 24, 32, 24, 8}, kMidY[6] = {16, 28, 28, 16, 4, 4};

// The pixel of a d-pixel cell most of the way from the centre to side dir.
POINT towardsSide(int d, int dir, double t = 0.88)
{
    // Scales the 32-unit layout to the cell. With t = 0 the point is the centre, with t = 1 the
    // middle of the side. East at t = 1 would be x = 32, already in the next cell; at 0.88 it is
    // 30 for d = 32 and 45 for d = 48.
    const double u = d / 32.0;
    return {LONG((16 + (kMidX[dir] - 16) * t) * u), LONG((16 + (kMidY[dir] - 16) * t) * u)};
}

// Pixels drawn in the 3 x 3 block round (x0 + p.x, y0 + p.y), kept inside
// the d x d cell at (x0, y0).
int drawnAround(const Picture& pic, int x0, int y0, int d, POINT p)
{
    // The block is cut at the cell's edge, or pixels of the neighbouring cell would count. West in
    // a 16-pixel cell lands on x = 0, so only columns 0 and 1 are read.
    int n = 0;
    for (int j = std::max(0, int(p.y) - 1); j <= std::min(d - 1, int(p.y) + 1); ++j)
        for (int i = std::max(0, int(p.x) - 1); i <= std::min(d - 1, int(p.x) + 1); ++i)
            n += !pic.at(x0 + i, y0 + j).isKey();
    return n;
}

// The weights add up to 100, so the result stays within 0 to 255.
int luminance(Colour c) { return (c.r * 30 + c.g * 59 + c.b * 11) / 100; }
// The spread between the largest and smallest channel: 0 for any grey.
int saturation(Colour c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }

// Average colour of the drawn pixels of a cell.
Colour meanOf(const Picture& pic, int x, int y, int w, int h)
{
    // The sums stay well within a 32-bit long: the largest area used, 1920 x 48 pixels of the
    // blend sheet, gives at most about 23.5 million per channel.
    long r = 0, g = 0, b = 0, n = 0;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            const Colour c = pic.at(i, j);
            if (c.isKey()) continue;
            r += c.r, g += c.g, b += c.b, ++n;
        }
    // With nothing drawn the key colour comes back instead of a division by zero, and a caller can
    // recognise it with isKey().
    if (n == 0) return {255, 0, 255};
    return {int(r / n), int(g / n), int(b / n)};
}

// The sum of the three channel differences, so 0 means equal colours.
int distance(Colour a, Colour b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

}  // namespace

// The river sheet keeps the file name of the first road set: column = the
// shape bits, the river leaving through side i exactly when bit i is set.
TEST(GeneratedPictures, RiverCellsLeaveThroughTheSidesOfTheirShapeBits)
{
    // Only day and night files are listed: the fogged rivers are rows inside the same sheet.
    for (int d : {16, 32, 48})
        for (const char* v : {"", "n"}) {
            const std::string file = sized("road_16", d) + v + ".bmp";
            Picture pic(pathOf("zqbmp", file));
            ASSERT_TRUE(pic.loaded()) << file;
            for (int row = 0; row < 16; ++row) {
                // The rows come in groups of four whose first row, 0, 4, 8 and 12, is left empty.
                const bool used = row % 4 != 0;
                EXPECT_EQ(pic.drawnIn(0, row * d, d, d), 0) << file << " shape 0 is no river, row " << row;
                for (int shape = 1; shape < 64; ++shape) {
                    if (!used) {
                        EXPECT_EQ(pic.drawnIn(shape * d, row * d, d, d), 0) << file << " unused row " << row;
                        continue;
                    }
                    // Tested both ways: a river must reach each side whose bit is set and must
                    // stay away from the others. Shape 5 has bits 0 and 2, so it leaves west and
                    // southeast only.
                    for (int dir = 0; dir < 6; ++dir) {
                        const POINT p = towardsSide(d, dir);
                        const int drawn = drawnAround(pic, shape * d, row * d, d, p);
                        if (shape & (1 << dir))
                            EXPECT_GT(drawn, 0) << file << " shape " << shape << " row " << row << " side " << dir;
                        else
                            EXPECT_EQ(drawn, 0) << file << " shape " << shape << " row " << row << " side " << dir;
                    }
                }
            }
            // deep rivers are darker than rivers, frozen ones lighter; fogged rows greyer
            const POINT c = towardsSide(d, 0, 0.5);
            // Shape 1 leaves to the west, so a point halfway from the centre to that side lies in
            // the river. Rows 1, 2 and 3 are river, deep river and frozen river, and row 9 is row
            // 1 in the fog, eight rows on.
            const Colour river = pic.at(1 * d + c.x, 1 * d + c.y), deep = pic.at(1 * d + c.x, 2 * d + c.y);
            const Colour frozen = pic.at(1 * d + c.x, 3 * d + c.y), fogged = pic.at(1 * d + c.x, 9 * d + c.y);
            EXPECT_LT(luminance(deep), luminance(river)) << file;
            EXPECT_GT(luminance(frozen), luminance(river)) << file;
            EXPECT_LT(saturation(fogged), saturation(river)) << file;
            // the framed rows keep the hex outline where the river crosses it
            EXPECT_NE(pic.at(1 * d + 0, 5 * d + d / 2), pic.at(1 * d + 0, 1 * d + d / 2)) << file;
        }
}

TEST(GeneratedPictures, RoadSupplyCoastAndBlendPiecesLieOnTheirSide)
{
    struct Case {
        std::string file;
        int d, rows;
        // Roads run on to the middle of the hex, the other pieces stay at their edge.
        bool centre;  // the piece also covers the hex centre
    };
    std::vector<Case> cases;
    // In these sheets the column is the direction of the side. The blend sheets added after the
    // loop have the direction in the row instead.
    for (int d : {16, 32, 48}) {
        cases.push_back({sized("Q3-road2_16", d) + ".bmp", d, 12, true});
        cases.push_back({sized("Q3-road2_16", d) + "n.bmp", d, 12, true});
        cases.push_back({sized("beach16", d) + ".bmp", d, 2, false});
        cases.push_back({sized("beach16", d) + "_dn.bmp", d, 2, false});
        cases.push_back({sized("border16", d) + ".bmp", d, 4, false});
        cases.push_back({sized("hokyu_build16", d) + ".bmp", d, 1, false});
    }
    cases.push_back({"hex_mask.bmp", 48, 12, false});
    cases.push_back({"hex_mask_dn.bmp", 48, 12, false});
    for (const Case& k : cases) {
        Picture pic(pathOf("zqbmp", k.file));
        ASSERT_TRUE(pic.loaded()) << k.file;
        const int d = k.d;
        // blend sheets: one column per graphic number; the plains (graphic 1)
        const int column0 = k.file.rfind("hex_mask", 0) == 0 ? 1 * d : 0;
        // Each cell is a piece for a single side: it must be drawn there, leave the other five
        // open and cover the centre only where the case says so.
        for (int row = 0; row < k.rows; ++row)
            for (int cell = 0; cell < 6; ++cell) {
                // The twelve rows of a blend sheet go through the six directions twice, so row 7
                // is direction 1 again.
                const int dir = k.file.rfind("hex_mask", 0) == 0 ? row % 6 : cell;
                const int x0 = k.file.rfind("hex_mask", 0) == 0 ? column0 : cell * d;
                // A blend sheet is checked in one column only, so the inner loop ends after its
                // first pass.
                if (k.file.rfind("hex_mask", 0) == 0 && cell > 0) break;
                for (int side = 0; side < 6; ++side) {
                    // The piece's own side is probed close to the edge, where even a narrow strip
                    // must show, with a 3 x 3 block to allow for rounding. The other sides are
                    // probed further in and at one pixel, since a piece may touch its neighbours'
                    // corners near the edge.
                    const POINT p = towardsSide(d, side, side == dir ? 0.94 : 0.6);
                    if (side == dir)
                        EXPECT_GT(drawnAround(pic, x0, row * d, d, p), 0)
                            << k.file << " row " << row << " cell " << cell << " side " << side;
                    else
                        EXPECT_TRUE(pic.at(x0 + p.x, row * d + p.y).isKey())
                            << k.file << " row " << row << " cell " << cell << " side " << side;
                }
                EXPECT_EQ(!pic.at(x0 + d / 2, row * d + d / 2).isKey(), k.centre) << k.file << " centre, row " << row;
            }
    }
}

TEST(GeneratedPictures, SupplyLineCellsAreTheirDirectionMasks)
{
    for (int d : {16, 32, 48}) {
        Picture pic(pathOf("zqbmp", sized("hokyu16", d) + ".bmp"));
        ASSERT_TRUE(pic.loaded());
        EXPECT_EQ(pic.drawnIn(0, 0, d, d), 0) << d << " mask 0 draws nothing";
        for (int mask = 1; mask < 64; ++mask)
            for (int dir = 0; dir < 6; ++dir) {
                const POINT p = towardsSide(d, dir);
                // Both sides are truth values, so a line missing from a set direction fails just
                // like one drawn to a direction that isn't set. Mask 9 has bits 0 and 3, west and
                // east.
                EXPECT_EQ(drawnAround(pic, mask * d, 0, d, p) > 0, (mask & (1 << dir)) != 0)
                    << d << " mask " << mask << " side " << dir;
            }
        Picture seals(pathOf("zqbmp", sized("Q3-seal2_16", d) + ".bmp"));
        ASSERT_TRUE(seals.loaded());
        for (int dir = 0; dir < 6; ++dir) {
            EXPECT_TRUE(seals.at(dir * d + d / 2, d / 2).isKey()) << d << " seal " << dir << " leaves the centre open";
            // The seal is looked for nearer the centre than the supply line, at 0.62 of the way to
            // its side.
            const POINT p = towardsSide(d, dir, 0.62);
            EXPECT_GT(drawnAround(seals, dir * d, 0, d, p), 0) << d << " seal " << dir;
        }
    }
}

// Night: clearly darker and bluer; fogged: greyer and darker; both still
// tell the terrain kinds apart.
TEST(GeneratedPictures, NightAndFogAreDarkerYetReadable)
{
    // graphic numbers: plains, forest, hills, mountains, desert, marsh, snow, shallows, sea
    const int kinds[] = {1, 3, 5, 6, 9, 10, 11, 17, 28};
    for (int d : {16, 32, 48}) {
        Picture day(pathOf("zqbmp", sized("Q3-land16_base", d) + ".bmp"));
        Picture night(pathOf("zqbmp", sized("Q3-land16_base", d) + "n.bmp"));
        Picture fog(pathOf("zqbmp", sized("Q3-land16_base", d) + "_d.bmp"));
        Picture fogNight(pathOf("zqbmp", sized("Q3-land16_base", d) + "_dn.bmp"));
        ASSERT_TRUE(day.loaded() && night.loaded() && fog.loaded() && fogNight.loaded());
        // One list per form in the order day, night, fog and foggy night, the same order as the
        // minimum distances below.
        std::vector<Colour> seen[4];
        for (int g : kinds) {
            const Colour a = meanOf(day, g * d, 0, d, d), n = meanOf(night, g * d, 0, d, d);
            const Colour f = meanOf(fog, g * d, 0, d, d), fn = meanOf(fogNight, g * d, 0, d, d);
            // Night must have less than 75 and more than 30 percent of the day's luminance. Both
            // sides are multiplied out to stay in whole numbers: for a day value of 120 the night
            // may be 37 to 89.
            EXPECT_LT(luminance(n) * 100, luminance(a) * 75) << d << " graphic " << g << " night not darker";
            EXPECT_GT(luminance(n) * 100, luminance(a) * 30) << d << " graphic " << g << " night too dark";
            // Compares the share of blue in whole percent, since the absolute blue falls along
            // with the brightness. The max keeps a black mean from dividing by zero.
            EXPECT_GT(n.b * 100 / std::max(1, n.r + n.g + n.b), a.b * 100 / std::max(1, a.r + a.g + a.b))
                << d << " graphic " << g << " night not bluer";
            EXPECT_LT(luminance(f), luminance(a)) << d << " graphic " << g << " fog not darker";
            EXPECT_LT(saturation(f), saturation(a)) << d << " graphic " << g << " fog not greyer";
            // The foggy night is measured against the foggy day, not against the clear night.
            EXPECT_LT(luminance(fn), luminance(f)) << d << " graphic " << g;
            seen[0].push_back(a), seen[1].push_back(n), seen[2].push_back(f), seen[3].push_back(fn);
        }
        // The darker and greyer forms have less room between their colours, so the distance asked
        // for shrinks from form to form.
        const int minimum[4] = {40, 24, 20, 12};
        // Each pair of kinds is compared once, which is 36 pairs of the nine kinds in each form.
        for (int v = 0; v < 4; ++v)
            for (std::size_t i = 0; i < seen[v].size(); ++i)
                for (std::size_t j = i + 1; j < seen[v].size(); ++j)
                    EXPECT_GT(distance(seen[v][i], seen[v][j]), minimum[v])
                        << d << " variant " << v << ": graphics " << kinds[i] << " and " << kinds[j] << " look alike";
    }
}

// The overlays follow the terrain into the night and the fog: every night
// file is darker than its day file, every fogged form greyer.
TEST(GeneratedPictures, OverlaysTurnDarkAtNightAndGreyInTheFog)
{
    struct Pair {
        std::string day, other;
        int d;
        // Where the fog has its own file both rows are the same; where it is a set of rows inside
        // the sheet they differ.
        int dayRow, otherRow;  // cell rows compared (fog rows inside a sheet)
        bool fog;
    };
    std::vector<Pair> pairs;
    for (int d : {16, 32, 48}) {
        // the bridge sheet's first row is all grey: its owner row shows the colour
        for (const char* stem : {"Q3-land16_build", "Q3-bridge16", "beach16"}) {
            const int row = std::string(stem) == "Q3-bridge16" ? 1 : 0;
            pairs.push_back({sized(stem, d) + ".bmp", sized(stem, d) + "n.bmp", d, row, row, false});
            pairs.push_back({sized(stem, d) + ".bmp", sized(stem, d) + "_d.bmp", d, row, row, true});
        }
        const std::string rivers = sized("road_16", d), roads = sized("Q3-road2_16", d);
        pairs.push_back({rivers + ".bmp", rivers + "n.bmp", d, 1, 1, false});
        // The sheet is compared with itself: row 9 is the fogged form of row 1.
        pairs.push_back({rivers + ".bmp", rivers + ".bmp", d, 1, 9, true});
        pairs.push_back({roads + ".bmp", roads + "n.bmp", d, 0, 0, false});
        // The road sheet has twelve rows, and its fogged half starts at row 6, so row 7 belongs to
        // row 1.
        pairs.push_back({roads + ".bmp", roads + ".bmp", d, 1, 7, true});
    }
    pairs.push_back({"hex_mask.bmp", "hex_maskn.bmp", 48, 0, 0, false});
    pairs.push_back({"hex_mask.bmp", "hex_mask_d.bmp", 48, 0, 0, true});
    for (const Pair& p : pairs) {
        Picture a(pathOf("zqbmp", p.day)), b(pathOf("zqbmp", p.other));
        ASSERT_TRUE(a.loaded() && b.loaded()) << p.other;
        const int d = p.d;
        // Averages a whole row of cells across the sheet, so a single cell with an odd colour
        // hardly counts.
        const Colour ca = meanOf(a, 0, p.dayRow * d, a.width(), d), cb = meanOf(b, 0, p.otherRow * d, b.width(), d);
        // An empty row would come back as magenta, whose luminance of 104 would make the
        // comparisons below meaningless.
        ASSERT_FALSE(ca.isKey() || cb.isKey()) << p.other << " has nothing drawn";
        EXPECT_LT(luminance(cb), luminance(ca)) << p.other << " is not darker than " << p.day;
        // Fog is judged by saturation and night by the share of blue. The night check subtracts 1
        // from the day's whole percentage, so an equal share still passes.
        if (p.fog) EXPECT_LT(saturation(cb), saturation(ca)) << p.other << " is not greyer than " << p.day;
        else EXPECT_GT(cb.b * 100 / std::max(1, cb.r + cb.g + cb.b), ca.b * 100 / std::max(1, ca.r + ca.g + ca.b) - 1)
            << p.other << " does not turn towards blue";
    }
}

TEST(GeneratedPictures, FramesMasksPillboxesAndMines)
{
    Picture frame(pathOf("zqbmp", "hexframe.bmp")), mask(pathOf("zqbmp", "hexmask.bmp"));
    ASSERT_TRUE(frame.loaded() && mask.loaded());
    // The three sizes are stacked in one picture: 16 lines, then 32, then 48, which gives the tops
    // 0, 16 and 48 and the height of 96.
    const int sizes[3] = {16, 32, 48}, tops[3] = {0, 16, 48};
    for (int k = 0; k < 3; ++k) {
        const int d = sizes[k], y = tops[k];
        EXPECT_TRUE(frame.at(d / 2, y + d / 2).isKey()) << d;
        // The top middle and the middle of the west side are points of the hex outline, while the
        // centre must stay open.
        EXPECT_FALSE(frame.at(d / 2, y).isKey()) << d << " top corner of the outline";
        EXPECT_FALSE(frame.at(0, y + d / 2).isKey()) << d << " west side of the outline";
        EXPECT_TRUE(frame.at(0, y).isKey()) << d;
        // The mask is the reverse of a tile: black within the hex and the key colour outside it.
        const Colour inside = mask.at(d / 2, y + d / 2);
        EXPECT_TRUE(inside.r == 0 && inside.g == 0 && inside.b == 0) << d << " mask keeps the hex (black key)";
        EXPECT_TRUE(mask.at(0, y).isKey()) << d << " mask clears outside the hex";
        EXPECT_TRUE(mask.at(d - 1, y + d - 1).isKey()) << d;
    }
    Picture pillbox(pathOf("zqbmp", "tochika.bmp"));
    ASSERT_TRUE(pillbox.loaded());
    // The sizes lie side by side with the largest first: 48 pixels from x = 0, 32 from 48 and 16
    // from 80.
    const int xs[3] = {80, 48, 0};
    for (int k = 0; k < 3; ++k) {
        const int d = sizes[k];
        for (int row = 0; row < 8; ++row) {
            EXPECT_FALSE(pillbox.at(xs[k] + d / 2, row * d + d * 9 / 16).isKey()) << d << " row " << row;
            EXPECT_TRUE(pillbox.at(xs[k], row * d).isKey()) << d << " row " << row;
        }
        // night rows (4 to 7) are darker than the day rows
        const Colour dayC = meanOf(pillbox, xs[k], 0, d, d), nightC = meanOf(pillbox, xs[k], 4 * d, d, d);
        EXPECT_LT(luminance(nightC), luminance(dayC)) << d;
    }
    Picture mines(pathOf("zqbmp", "jirai.bmp"));
    ASSERT_TRUE(mines.loaded());
    // Two cells per size, largest first: two of 48 end at 96, two of 32 at 160 and two of 16 at
    // 192, the sheet's width.
    const int mineX[3] = {160, 96, 0};
    for (int k = 0; k < 3; ++k)
        for (int cell = 0; cell < 2; ++cell) {
            const int d = sizes[k];
            EXPECT_GT(mines.drawnIn(mineX[k] + cell * d, 0, d, d), d) << d << " mine cell " << cell;
            EXPECT_TRUE(mines.at(mineX[k] + cell * d, 0).isKey()) << d << " mine cell " << cell;
        }
    Picture bridgeMask(pathOf("zqbmp", "bridgemask.bmp"));
    ASSERT_TRUE(bridgeMask.loaded());
    int red = 0, key = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const Colour c = bridgeMask.at(x, y);
            red += c.r == 255 && c.g == 0 && c.b == 0;
            key += c.isKey();
        }
    // No pixel can be both colours, so the two counts reach 2304 only if there is no third colour.
    EXPECT_EQ(red + key, 48 * 48) << "only the red key and magenta";
    EXPECT_GT(red, 0);
    EXPECT_GT(key, 0);
}

TEST(GeneratedPictures, EffectCellsTheMapReads)
{
    // (column, row) cells the overlay painters copy
    const int cells[][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {8, 0},
                            {9, 0}, {9, 1}, {8, 2}, {0, 3}, {1, 3}, {2, 3}};
    for (int d : {16, 32, 48}) {
        Picture pic(pathOf("zqbmp", sized("Q3-effect_16", d) + ".bmp"));
        ASSERT_TRUE(pic.loaded());
        for (const auto& c : cells) {
            // Even a thin mark must cover more than half as many pixels as the cell is wide.
            EXPECT_GT(pic.drawnIn(c[0] * d, c[1] * d, d, d), d / 2) << d << " cell " << c[0] << "," << c[1];
            EXPECT_TRUE(pic.at(c[0] * d, c[1] * d).isKey()) << d << " cell " << c[0] << "," << c[1];
        }
        // the hex beyond the map's edge is filled whole, exactly as a terrain tile
        Picture land(pathOf("zqbmp", sized("Q3-land16_base", d) + ".bmp"));
        ASSERT_TRUE(land.loaded());
        // Column 8, row 2 against terrain tile 1. Only the number of drawn pixels is compared, not
        // their places.
        EXPECT_EQ(pic.drawnIn(8 * d, 2 * d, d, d), land.drawnIn(d, 0, d, d)) << d;
        Picture arrows(pathOf("zqbmp", sized("Lvicon_16", d) + ".bmp"));
        ASSERT_TRUE(arrows.loaded());
        EXPECT_GT(arrows.drawnIn(0, 0, d, d), d) << d << " level up";
        EXPECT_GT(arrows.drawnIn(d, 0, d, d), d) << d << " level down";
        Picture blast(pathOf("zqbmp", sized("megabomb_16", d) + ".bmp"));
        ASSERT_TRUE(blast.loaded());
        for (int f = 0; f < 8; ++f) EXPECT_GT(blast.drawnIn(f * d, 0, d, d), d) << d << " blast frame " << f;
    }
    Picture bomb(pathOf("zqbmp", "bomb.bmp"));
    ASSERT_TRUE(bomb.loaded());
    // One strip of eight frames: the frame size and the place of its first frame.
    struct Row {
        int d, y, x;
    };
    // The two 16-pixel strips share a line, the second starting at x = 128 after eight frames of
    // 16. The strips at y = 80 and 128 are 48 high and end at the sheet's height of 176.
    const Row rows[] = {{32, 0, 0}, {32, 32, 0}, {16, 64, 0}, {16, 64, 128}, {48, 80, 0}, {48, 128, 0}};
    for (const Row& r : rows)
        for (int f = 0; f < 8; ++f)
            EXPECT_GT(bomb.drawnIn(r.x + f * r.d, r.y, r.d, r.d), r.d / 2) << r.d << " y " << r.y << " frame " << f;
    Picture layers(pathOf("zqbmp", "maplayer.bmp"));
    ASSERT_TRUE(layers.loaded());
    for (int j = 0; j < 6; ++j) {
        // Small dots are 4 pixels apart in the upper part, large ones 5 apart below. They are
        // tested against black, not against the key colour.
        const Colour small = layers.at(4 * j + 1, 1), large = layers.at(5 * j + 2, 6);
        EXPECT_FALSE(small.r == 0 && small.g == 0 && small.b == 0) << "layer dot " << j;
        EXPECT_FALSE(large.r == 0 && large.g == 0 && large.b == 0) << "large layer dot " << j;
    }
}

TEST(GeneratedPictures, QuickInfoPanelsLeaveTheirSlotsWhereTheTextGoes)
{
    Picture troop(pathOf("zqbmp", "Q3-quicktroop.bmp"));
    ASSERT_TRUE(troop.loaded());
    EXPECT_GT(troop.drawnIn(0, 144, 16, 16), 40) << "acted icon";
    EXPECT_GT(troop.drawnIn(16, 144, 16, 16), 40) << "cargo icon";
    // The rest of the strip under the panel, right of the two icons, out to the sheet's edge at
    // 296 x 160.
    EXPECT_EQ(troop.drawnIn(40, 141, 256, 19), 0) << "nothing else below the panel";
    EXPECT_TRUE(troop.at(0, 0).isKey()) << "rounded corner";
    EXPECT_FALSE(troop.at(150, 70).isKey());
    // the name lines are plain panel colour behind the text, dark enough for white letters
    for (int i = 0; i < 6; ++i) EXPECT_LT(luminance(troop.at(100, 21 * i + 10 + 8)), 90) << "line " << i;
    Picture land(pathOf("zqbmp", "quickland.bmp")), both(pathOf("zqbmp", "quicktroopland.bmp"));
    ASSERT_TRUE(land.loaded() && both.loaded());
    // The combined panel is 192 lines high and the terrain panel 56. The difference of 136 plus 9
    // is 145, so both tops mean the same field, measured from where the terrain part begins.
    for (int top : {9, 145}) {
        const Picture& p = top == 9 ? land : both;
        EXPECT_LT(luminance(p.at(150, top + 8)), 90) << "terrain name field at " << top;
        for (int x : {88, 156, 248}) EXPECT_FALSE(p.at(x + 8, top + 30).isKey()) << "mark " << x;
    }
    Picture label(pathOf("zqbmp", "quicklabel.bmp"));
    ASSERT_TRUE(label.loaded());
    // Every one of the 75776 pixels is drawn, so no key colour is left anywhere.
    EXPECT_EQ(label.drawnIn(0, 0, 296, 256), 296 * 256) << "the label background is opaque";
}
