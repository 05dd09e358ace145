// The GDI tile sheets and unit icons, built from small palette pictures
// the tests write and checked pixel by pixel in memory DCs.
#include "game/data/datapath.h"
#include "game/mapview/tilesheets.h"
#include "game/mapview/tintbitmap.h"
#include "tests/support/bmpwriter.h"
#include "tests/support/errors.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const COLORREF kMagenta = RGB(255, 0, 255);
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

// Distinct coloured (never grey) values per cell of a sheet.
COLORREF colourOf(int a, int b, int seed)
{
    return RGB(16 + (a * 11) % 200, 230 - (b * 13) % 180, 40 + seed * 45);
}

COLORREF rotated(int angle, COLORREF c)
{
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    rotateHue(angle, r, g, b);
    return RGB(r, g, b);
}

COLORREF greyOf(COLORREF c)
{
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    adjustBrightness(0, r, g, b);
    return RGB(r, g, b);
}

std::string describe(COLORREF c)
{
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
}

// An 8-bit palette picture whose colour table is made from the colours
// the function gives.
std::vector<uint8_t> palettePicture(int width, int height, const std::function<COLORREF(int, int)>& colour)
{
    BmpSpec s;
    s.bits = 8;
    s.width = width;
    s.height = height;
    std::vector<COLORREF> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = colour(x, y);
    for (COLORREF c : pixels)
        if (std::find(s.palette.begin(), s.palette.end(), c) == s.palette.end()) s.palette.push_back(c);
    if (s.palette.size() > 256) ADD_FAILURE() << "fixture needs " << s.palette.size() << " colours";
    s.pixel = [&, width](int x, int y) {
        COLORREF c = pixels[static_cast<size_t>(y) * width + x];
        return static_cast<uint32_t>(std::find(s.palette.begin(), s.palette.end(), c) - s.palette.begin());
    };
    return makeBmp(s);
}

// Terrain types of the test table (the position is the terrain type).
enum : int {
    kPlain = 2,          // graphic 2
    kCity = 5,           // middle city, graphic 3
    kDeepRiver = 11,     // graphic 11
    kRiver = 12,         // graphic 12
    kGround49 = 49,      // graphic 7: the ground under a temporary bridge
    kTemporary = 52,     // temporary bridge, graphic 9
    kBridge57 = 57,      // bridge numbered 57, graphic 5: the graphic base
    kBridge58 = 58,      // another bridge, graphic 6
};

int graphicOf(int type)
{
    switch (type) {
    case kCity: return 3;
    case kGround49: return 7;
    case kTemporary: return 9;
    case kBridge57: return 5;
    case kBridge58: return 6;
    default: return type % 16;
    }
}

int categoryOf(int type)
{
    switch (type) {
    case kCity: return TerrainMiddleCity;
    case kDeepRiver: return TerrainDeepRiver;
    case kRiver: return TerrainRiver;
    case kTemporary: return TerrainTemporaryBridge;
    case kBridge57: case kBridge58: return TerrainBridge;
    default: return TerrainBasic;
    }
}

std::string landFile()
{
    std::string text = "test terrain\r\n";
    for (int type = 0; type < 60; ++type) {
        std::string line = "t" + std::to_string(type) + "," + std::to_string(type) + "," +
                           terrainCategoryKeyword(categoryOf(type));
        for (int column = 3; column < 110; ++column) {
            if (column == 97) line += "," + std::to_string(graphicOf(type));
            else line += (column >= 58 && column < 88) || (column >= 98 && column < 108) ? ",×" : ",1";
        }
        text += line + "\r\n";
    }
    return text;
}

// The pictures. Colours are chosen per cell so that a wrong cell, a wrong
// tint or a missing key shows as a wrong pixel.
COLORREF build16(int x, int y)  // 448 x 32
{
    const bool left = x % 16 < 8;
    if (y < 16) return left ? colourOf(x / 16, 0, 0) : kMagenta;  // neutral part
    return left ? kMagenta : colourOf(x / 16, 1, 0);               // owner part
}
COLORREF bridge16(int x, int y)  // 16 x 32, key pixel at (0, 0) of each row
{
    if (x == 0 && y % 16 == 0) return kMagenta;
    return colourOf(0, y / 16, 1);
}
COLORREF land16(int x, int y)  // 640 x 32: row 0 plain tiles, row 1 with frame
{
    if (x / 16 == 38 && y < 16 && x % 16 < 8) return kMagenta;  // the deck tile's open half
    return colourOf(x / 16, y / 16, 2);
}
COLORREF land32(int x, int y)  // 512 x 32
{
    if (x % 32 < 2 && y < 2) return kMagenta;
    return colourOf(x / 32, 0, 3);
}
COLORREF build32(int x, int y)  // 256 x 128: neutral, owner, destroyed neutral, destroyed owner
{
    const int band = y / 32;
    const bool top = y % 32 < 16;
    if (band == 0) return top ? colourOf(x / 32, 0, 0) : kMagenta;
    return top ? kMagenta : colourOf(x / 32, band, 0);
}
COLORREF bridge32(int x, int y)  // 192 x 256: cells (direction, row) with an open corner
{
    if (x % 32 < 4 && y % 32 < 4) return kMagenta;
    return colourOf(x / 32, y / 32, 1);
}
COLORREF effect32(int x, int y)  // 192 x 32: the damage mark is the middle of cell 5
{
    const int cx = x % 32;
    return x / 32 == 5 && cx >= 12 && cx < 20 && y >= 12 && y < 20 ? RGB(250, 240, 10) : kMagenta;
}
COLORREF unit32(int x, int y)  // 128 x 512: symbol m at column m / 16, row m % 16
{
    if (x % 32 == 0 && y % 32 == 0) return kMagenta;
    return colourOf(x / 32 * 16 + y / 32, x / 32, 2);
}
COLORREF numberedIcons(int x, int y)  // 256 x 32: icons 1 to 8
{
    if (x % 32 == 0 && y == 0) return kMagenta;
    return colourOf(x / 32, 5, 3);
}
COLORREF userPicture(int x, int y)  // 32 x 32
{
    if (x == 0 && y == 0) return kMagenta;
    return RGB(200, 60 + x, 30);
}

// A white canvas of 64 x 64 in a memory DC.
struct Canvas {
    Canvas()
    {
        bitmap.createSized(64, 64);
        dc.select(bitmap.object.handle);
        dc.fillRect(0, 0, 63, 63, kWhite);
    }
    COLORREF at(int x, int y) const { return GetPixel(dc.hdc, x, y); }
    // Whether the 64 x 64 canvas is white everywhere.
    bool untouched() const
    {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (at(x, y) != kWhite) return false;
        return true;
    }
    ktCBitmap bitmap;
    ktCMemoryDC dc{nullptr};
};

// One unit icon drawn at (16, 16) of a canvas, with the colour expected
// at (10, 10) of the icon and at its key pixel (0, 0).
struct IconCase {
    const char* what;
    int icons, country, id, noBackground;
    COLORREF inside, keyPixel;
};

COLORREF pixelOf(HBITMAP bitmap, int x, int y)
{
    ktCMemoryDC dc(nullptr);
    dc.select(bitmap);
    return GetPixel(dc.hdc, x, y);
}

class TileSheets : public ::testing::Test {
protected:
    void SetUp() override
    {
        setDataFolderOverride(root.path() + "\\");
        CreateDirectoryA(dataPath("", DataFolderBitmap).c_str(), nullptr);
        CreateDirectoryA(dataPath("", DataFolderMapUnit).c_str(), nullptr);
        CreateDirectoryA(dataPath("", DataFolderUnit).c_str(), nullptr);
        root.write("land.dat", std::vector<uint8_t>(land.begin(), land.end()));
        data.loadTerrainFile(root.file("land.dat"));

        writeBitmap("Q3-land16_build.bmp", 448, 32, build16);
        writeBitmap("Q3-bridge16.bmp", 16, 32, bridge16);
        writeBitmap("Q3-land16_base.bmp", 640, 32, land16);
        writeBitmap("Q3-land32_base.bmp", 512, 32, land32);
        writeBitmap("Q3-land32_build.bmp", 256, 128, build32);
        writeBitmap("Q3-bridge32.bmp", 192, 256, bridge32);
        writeBitmap("Q3-effect_32.bmp", 192, 32, effect32);
        writeBitmap("unit32.bmp", 128, 512, unit32);
        writeFile(dataPath("unit02_1.bmp", DataFolderMapUnit), palettePicture(256, 32, numberedIcons));

        // Hues of the eight countries, one per owner row.
        for (int c = 0; c < 8; ++c) colours.setEntry(4 + c, CustomColorEntry{static_cast<uint16_t>(c * 40 + 15), 3, 9});
        sheets = std::make_unique<VNQCTileSheets>(data, colours, showUnitIcon, dataPath("", DataFolderBitmap),
                                                  dataPath("", DataFolderMapUnit));
    }
    void TearDown() override { setDataFolderOverride(""); }

    void writeFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        const std::string prefix = root.path() + "\\";
        root.write(path.substr(prefix.size()), bytes);
    }
    void writeBitmap(const char* name, int width, int height, COLORREF (*colour)(int, int))
    {
        writeFile(dataPath(name, DataFolderBitmap), palettePicture(width, height, colour));
    }
    int hueOfCountry(int c) const { return colours.countryEntry(c)->hue; }

    void drawAndCheck(Canvas& canvas, const IconCase& c)
    {
        showUnitIcon = c.icons;
        sheets->drawUnitIcon32(canvas.dc, 16, 16, c.country, c.id, c.noBackground);
        EXPECT_EQ(describe(canvas.at(16 + 10, 16 + 10)), describe(c.inside));
        EXPECT_EQ(describe(canvas.at(16, 16)), describe(c.keyPixel));
        EXPECT_EQ(canvas.at(15, 15), kWhite);
        EXPECT_EQ(canvas.at(48, 48), kWhite);
    }

    UnitTypeRecord& addUnit(int id, int symbol, int icon)
    {
        UnitTypeRecord record{};
        record.id = static_cast<uint16_t>(id);
        record.typeIcon32 = static_cast<uint16_t>(symbol);
        record.markIcon32 = static_cast<uint16_t>(icon);
        EXPECT_TRUE(data.addUnitType(record));
        return *data.unitType(id);
    }

    TempDir root;
    const std::string land = landFile();
    VNQCMasterData data;
    VNQCCustomColorTable colours;
    int showUnitIcon = 0;
    std::unique_ptr<VNQCTileSheets> sheets;
};

}  // namespace

TEST_F(TileSheets, TheTestTableHasItsBridgeAndGraphicBase)
{
    EXPECT_EQ(data.terrainIndexes().bridge, kBridge57);
    EXPECT_EQ(data.terrainGraphicBase(), 5);
    EXPECT_EQ(data.terrainIndexes().deepRiver, kDeepRiver);
    EXPECT_EQ(data.terrain()[kCity].graphic, 3);
}

TEST_F(TileSheets, FacilityRowsShowTheNeutralRowUnderTheOwnersHueAndTheBridge)
{
    sheets->loadSmallTileSheets();
    HBITMAP sheet = sheets->facilitySheet16();
    ASSERT_NE(sheet, nullptr);
    SIZE size{};
    BITMAP info{};
    GetObjectA(sheet, sizeof info, &info);
    size = {info.bmWidth, info.bmHeight};
    EXPECT_EQ(size.cx, 448);
    EXPECT_EQ(size.cy, 144);

    for (int owner = 0; owner < 9; ++owner) {
        SCOPED_TRACE("owner " + std::to_string(owner));
        const int hue = owner == 0 ? 0 : hueOfCountry(owner - 1);
        const int y = 16 * owner + 4;
        for (int tile = 0; tile < 28; ++tile) {
            if (tile == 5) continue;  // the bridge column
            const int x = 16 * tile;
            if (owner == 0) {
                // Row 0 tinted with hue 0 lies over itself.
                EXPECT_EQ(describe(pixelOf(sheet, x + 2, y)), describe(rotated(0, colourOf(tile, 0, 0)))) << tile;
                EXPECT_EQ(describe(pixelOf(sheet, x + 10, y)), describe(kMagenta)) << tile;
            } else {
                EXPECT_EQ(describe(pixelOf(sheet, x + 2, y)), describe(colourOf(tile, 0, 0))) << tile;
                EXPECT_EQ(describe(pixelOf(sheet, x + 10, y)), describe(rotated(hue, colourOf(tile, 1, 0)))) << tile;
            }
        }
        // The bridge tile at column graphic base, its key pixel open.
        const int bridgeRow = owner == 0 ? 0 : 1;
        EXPECT_EQ(describe(pixelOf(sheet, 80 + 3, y)), describe(rotated(hue, colourOf(0, bridgeRow, 1))));
        EXPECT_EQ(describe(pixelOf(sheet, 80 + 12, y)), describe(rotated(hue, colourOf(0, bridgeRow, 1))));
        const COLORREF under = owner == 0 ? rotated(0, colourOf(5, 0, 0)) : colourOf(5, 0, 0);
        EXPECT_EQ(describe(pixelOf(sheet, 80, 16 * owner)), describe(under));
    }
}

TEST_F(TileSheets, UnitIconSheetHoldsEightCountryBlocksAndKeepsItsBitmap)
{
    sheets->loadUnitIconSheet();
    HBITMAP sheet = sheets->unitIconSheet();
    ASSERT_NE(sheet, nullptr);
    for (int c = 0; c < 8; ++c) {
        for (int m : {0, 5, 37, 63}) {
            const int x = 32 * (m / 16 + 4 * c) + 7;
            const int y = 32 * (m % 16) + 9;
            EXPECT_EQ(describe(pixelOf(sheet, x, y)), describe(rotated(hueOfCountry(c), colourOf(m, m / 16, 2))))
                << "country " << c << " symbol " << m;
        }
    }
    // A new colour for country 0 shows after the rebuild, in the same bitmap.
    colours.setEntry(4, CustomColorEntry{200, 0, 0});
    sheets->loadUnitIconSheet();
    EXPECT_EQ(sheets->unitIconSheet(), sheet);
    EXPECT_EQ(describe(pixelOf(sheet, 7, 9)), describe(rotated(200, colourOf(0, 0, 2))));
}

TEST_F(TileSheets, MissingOrTooSmallSheetsThrowAndKeepTheSheetsBuiltBefore)
{
    sheets->loadSmallTileSheets();
    sheets->loadUnitIconSheet();
    HBITMAP facility = sheets->facilitySheet16();
    HBITMAP icons = sheets->unitIconSheet();
    const COLORREF iconBefore = pixelOf(icons, 7, 9);

    DeleteFileA(dataPath("Q3-bridge16.bmp", DataFolderBitmap).c_str());
    EXPECT_NE(errorOf<ktCFileError>([&] { sheets->loadSmallTileSheets(); }).code, -1);
    EXPECT_EQ(sheets->facilitySheet16(), facility);

    writeBitmap("Q3-bridge16.bmp", 16, 16, bridge16);  // one row short
    EXPECT_EQ(errorOf<ktCBitmapError>([&] { sheets->loadSmallTileSheets(); }).code, ktCBitmapError::Create);
    EXPECT_EQ(sheets->facilitySheet16(), facility);

    colours.setEntry(4, CustomColorEntry{200, 0, 0});
    writeBitmap("unit32.bmp", 128, 256, unit32);  // half the rows
    EXPECT_EQ(errorOf<ktCBitmapError>([&] { sheets->loadUnitIconSheet(); }).code, ktCBitmapError::Create);
    EXPECT_EQ(pixelOf(icons, 7, 9), iconBefore);
}

TEST_F(TileSheets, SmallTerrainTiles)
{
    sheets->loadTerrainSheets();
    sheets->loadSmallTileSheets();
    HBITMAP facility = sheets->facilitySheet16();
    struct Case {
        const char* what;
        int type, ownerRow, frameRow, width;
        std::function<COLORREF(int)> expected;  // pixel (x, 5) of the tile
    };
    const Case cases[] = {
        {"plain", kPlain, 0, 0, 16, [](int) { return colourOf(2, 0, 2); }},
        {"plain with frame", kPlain, 3, 1, 16, [](int) { return colourOf(2, 1, 2); }},
        {"half a tile", kPlain, 0, 0, 8, [](int x) { return x < 8 ? colourOf(2, 0, 2) : kWhite; }},
        {"city of owner 4", kCity, 4, 0, 16, [&](int x) { return pixelOf(facility, 48 + x, 64 + 5); }},
        // The bridge numbered 57: its facility tile, then the deck tile
        // at x 608 of the terrain sheet (open on its left half).
        {"bridge 57", kBridge57, 3, 0, 16,
         [&](int x) { return x < 8 ? pixelOf(facility, 80 + x, 48 + 5) : colourOf(38, 0, 2); }},
        {"bridge 58", kBridge58, 3, 0, 16, [&](int x) { return pixelOf(facility, 96 + x, 48 + 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas;
        sheets->drawSmallTerrainTile(canvas.dc, 10, 20, c.type, c.ownerRow, c.frameRow, c.width);
        for (int x = 1; x < 16; ++x) EXPECT_EQ(describe(canvas.at(10 + x, 25)), describe(c.expected(x))) << x;
        EXPECT_EQ(canvas.at(9, 25), kWhite);
        EXPECT_EQ(canvas.at(26, 25), kWhite);
    }
    // The bridge check above must see the bridge's own colours.
    EXPECT_EQ(describe(pixelOf(facility, 80 + 3, 48 + 5)), describe(rotated(hueOfCountry(2), colourOf(0, 1, 1))));
    Canvas outside;
    sheets->drawSmallTerrainTile(outside.dc, 10, 20, 60, 0, 0, 16);
    sheets->drawSmallTerrainTile(outside.dc, 10, 20, kCity, 9, 0, 16);
    EXPECT_TRUE(outside.untouched());
}

TEST_F(TileSheets, HexPictures)
{
    sheets->loadTerrainSheets();
    const int hue1 = hueOfCountry(1), hue2 = hueOfCountry(2), hue0 = hueOfCountry(0);
    const COLORREF yellow = RGB(250, 240, 10);
    struct Probe {
        int x, y;
        COLORREF colour;
    };
    struct Case {
        const char* what;
        HexPicture hex;
        std::vector<Probe> probes;
    };
    auto facility = [](int type, int owner, int state, int direction) {
        HexPicture h;
        h.terrainType = type;
        h.hasFacility = true;
        h.facilityOwner = static_cast<uint8_t>(owner);
        h.facilityState = static_cast<uint8_t>(state);
        h.facilityDirection = static_cast<uint8_t>(direction);
        return h;
    };
    HexPicture plain;
    plain.terrainType = kPlain;
    HexPicture deepRiver = plain;
    deepRiver.riverShape = 3;
    deepRiver.riverClass = 1;
    HexPicture river = plain;
    river.riverShape = 3;
    river.riverClass = 0;
    HexPicture temporary;
    temporary.terrainType = kTemporary;
    temporary.graphic = 2;

    const Case cases[] = {
        {"plain", plain, {{10, 10, colourOf(2, 0, 3)}, {0, 0, kWhite}}},
        {"deep river overlay", deepRiver, {{10, 10, colourOf(11, 0, 3)}}},
        {"river overlay", river, {{10, 10, colourOf(12, 0, 3)}}},
        // Ground of terrain 49 from the build sheet, then bridge cell (2, 4).
        {"temporary bridge", temporary, {{1, 1, colourOf(7, 0, 0)}, {20, 20, colourOf(2, 4, 1)}}},
        {"city of country 2", facility(kCity, 3, 0, 0),
         {{5, 5, colourOf(3, 0, 0)}, {5, 25, rotated(hue2, colourOf(3, 1, 0))}}},
        {"destroyed city of country 2", facility(kCity, 3, 1, 0),
         {{5, 5, colourOf(3, 0, 0)}, {5, 25, rotated(hue2, colourOf(3, 3, 0))}, {15, 15, yellow}}},
        {"destroyed city without owner", facility(kCity, 0, 1, 0),
         {{5, 5, colourOf(3, 0, 0)}, {5, 25, rotated(0, colourOf(3, 2, 0))}, {15, 15, yellow}}},
        {"bridge of country 1 facing 3", facility(kBridge58, 2, 0, 3),
         {{1, 1, colourOf(6, 0, 0)}, {20, 20, rotated(hue1, colourOf(2, 1, 1))}}},
        {"intact bridge 57", facility(kBridge57, 1, 0, 0),
         {{1, 1, colourOf(5, 0, 0)}, {20, 20, rotated(hue0, colourOf(0, 6, 1))}}},
        {"damaged bridge 57", facility(kBridge57, 1, 2, 2),
         {{20, 20, rotated(hue0, colourOf(1, 7, 1))}, {15, 15, rotated(hue0, colourOf(1, 7, 1))}}},
        {"destroyed bridge 57", facility(kBridge57, 1, 1, 2), {{20, 20, rotated(hue0, colourOf(1, 7, 1))}, {15, 15, yellow}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas;
        sheets->drawHexPicture32(canvas.dc, 16, 16, c.hex);
        for (const Probe& p : c.probes)
            EXPECT_EQ(describe(canvas.at(16 + p.x, 16 + p.y)), describe(p.colour)) << p.x << "," << p.y;
        EXPECT_EQ(canvas.at(15, 30), kWhite);
        EXPECT_EQ(canvas.at(48, 30), kWhite);
    }
}

TEST_F(TileSheets, UnitSymbolsFromTheIconSheetOrGreyFromTheirFile)
{
    sheets->loadUnitIconSheet();
    addUnit(7, 37, 205);
    addUnit(8, 150, 0);
    const COLORREF symbol37 = colourOf(37, 2, 2);
    const IconCase cases[] = {
        // Column 2 of block 2, row 5: the cell at (320, 160) of the sheet.
        {"country 2", 0, 2, 7, 0, rotated(hueOfCountry(2), symbol37), kBlack},
        {"country 102 is country 2", 0, 102, 7, 0, rotated(hueOfCountry(2), symbol37), kBlack},
        {"without background", 0, 2, 7, 1, rotated(hueOfCountry(2), symbol37), kWhite},
        {"no country", 0, -1, 7, 0, greyOf(symbol37), kBlack},
        {"grey side 11", 0, 11, 7, 0, greyOf(symbol37), kBlack},
        {"civil side", 0, 8, 7, 0, greyOf(symbol37), kBlack},
        // No special-symbol sheet: the square alone.
        {"special symbol", 0, 2, 8, 0, kBlack, kBlack},
        // Icons on: icon 205 is icon 5 of "unit02_1.bmp".
        {"icon of country 1", 1, 1, 7, 0, rotated(hueOfCountry(1), colourOf(4, 5, 3)), kBlack},
        {"grey icon", 1, 9, 7, 0, greyOf(colourOf(4, 5, 3)), kBlack},
        {"icon without background", 1, 1, 7, 1, rotated(hueOfCountry(1), colourOf(4, 5, 3)), kWhite},
        // Symbols of 100 and above are drawn as symbols even with icons on.
        {"icons on, special symbol", 1, 2, 8, 0, kBlack, kBlack},
    };
    for (const IconCase& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas;
        drawAndCheck(canvas, c);
        // Symbol cells are one colour: the whole cell was copied.
        EXPECT_EQ(describe(canvas.at(16 + 31, 16 + 31)), describe(c.inside));
    }
    // An unknown unit type draws nothing.
    Canvas canvas;
    sheets->drawUnitIcon32(canvas.dc, 16, 16, 2, 99, 0);
    EXPECT_TRUE(canvas.untouched());
}

TEST_F(TileSheets, UserPictures)
{
    addUnit(20, 3, 20001);      // mark icon, first file name
    addUnit(21, 20002, 0);      // type icon, second file name
    addUnit(22, 3, 20003);      // no file at all
    addUnit(23, 20004, 0);      // no file at all
    writeFile(dataPath("gmi20001_32.bmp", DataFolderUnit), palettePicture(32, 32, userPicture));
    writeFile(dataPath("ewt20002_32.bmp", DataFolderUnit), palettePicture(32, 32, userPicture));
    const COLORREF picture = userPicture(10, 10);
    const IconCase cases[] = {
        {"mark icon of country 3", 1, 3, 20, 0, rotated(hueOfCountry(3), picture), kBlack},
        {"mark icon of country 3 without background", 1, 3, 20, 1, rotated(hueOfCountry(3), picture), kWhite},
        // Grey sides draw the picture opaque, key colour and all, with no square.
        {"grey mark icon", 1, -1, 20, 0, greyOf(picture), kMagenta},
        {"grey mark icon without background", 1, 8, 20, 1, greyOf(picture), kWhite},
        // The type icon from the second file name.
        {"type icon of country 0", 0, 0, 21, 0, rotated(hueOfCountry(0), picture), kBlack},
        {"type icon with icons on", 1, 0, 21, 0, rotated(hueOfCountry(0), picture), kBlack},
    };
    for (const IconCase& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas canvas;
        drawAndCheck(canvas, c);
    }
    // Pictures whose files do not exist draw nothing, not even the square.
    for (int icons : {0, 1}) {
        showUnitIcon = icons;
        Canvas canvas;
        if (icons == 1) sheets->drawUnitIcon32(canvas.dc, 16, 16, 2, 22, 0);
        sheets->drawUnitIcon32(canvas.dc, 16, 16, 2, 23, 0);
        sheets->drawUnitIcon32(canvas.dc, 16, 16, -1, 23, 0);
        EXPECT_TRUE(canvas.untouched()) << icons;
    }
}
