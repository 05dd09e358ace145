/*
 * Builds tile and icon sheets tinted per country or owner and copies single cells from them, or
 * from freshly loaded files, onto a caller's device context. The 16-pixel draws and the country
 * symbols read sheets that the load methods must have filled first; until then they draw nothing,
 * or a grey symbol. The 32-pixel facility, temporary bridge, numbered icon and user picture draws
 * load their files on every call, so they follow a colour change at once, while the kept sheets
 * follow it only after a rebuild. Cells are found by arithmetic on graphic, owner and country
 * numbers, and magenta marks the pixels left out.
 */
#include "game/mapview/tilesheets.h"

#include "framework/error.h"
#include "framework/file.h"
#include "game/mapview/sidebands.h"
#include "game/mapview/tintbitmap.h"

#include <cstdio>

namespace {

const char* const kLand32Base = "Q3-land32_base.bmp";
const char* const kLand16Base = "Q3-land16_base.bmp";
const char* const kLand16Build = "Q3-land16_build.bmp";
const char* const kBridge16 = "Q3-bridge16.bmp";
const char* const kLand32Build = "Q3-land32_build.bmp";
const char* const kBridge32 = "Q3-bridge32.bmp";
const char* const kEffect32 = "Q3-effect_32.bmp";
const char* const kUnitSymbols = "unit32.bmp";

constexpr int kBridgeNumber = 57;            // the bridge with its own 16-pixel tile
constexpr int kTemporaryBridgeGround = 49;   // terrain drawn under a temporary bridge
constexpr int kSymbolColumns = 4;            // per country block of the icon sheet
constexpr int kSymbolRows = 16;

// The right and bottom edges are exclusive, as GDI rectangles expect: cell(64, 32, 32, 32) covers
// x 64 to 95 and y 32 to 63.
RECT cell(int left, int top, int width, int height)
{
    return RECT{left, top, left + width, top + height};
}

// Pictures smaller than the cells taken from them would copy whatever lies
// beyond their edge; they are refused like any other unusable picture.
void requireSize(const ktCBitmap& bitmap, int width, int height)
{
    // The error is thrown as a pointer, so a handler has to catch the pointer type; catching by
    // reference would miss it.
    SIZE size = bitmap.getSize();
    if (size.cx < width || size.cy < height) throw new ktCBitmapError(ktCBitmapError::Create);
}

void blackSquare(ktCDC& dc, int x, int y, int noBackground)
{
    // Only the value 1 suppresses the square; any other value paints it.
    if (noBackground == 1) return;
    RECT square = cell(x, y, 32, 32);
    // A stock brush belongs to the system, so it is not deleted here.
    FillRect(dc.hdc, &square, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}


}  // namespace

int effectiveTerrain(const TerrainIndexes& indexes, const HexPicture& hex)
{
    // Shape 0 means the river class is ignored, even if it is set.
    if (hex.riverShape == 0) return hex.terrainType;
    if (hex.riverClass == 1) return indexes.deepRiver;
    if (hex.riverClass == 2) return indexes.frozenRiver;
    return indexes.river;
}

// The master data, colour table and icon option are kept as references, so they must outlive this
// object. The option is read afresh at each unit draw.
VNQCTileSheets::VNQCTileSheets(const VNQCMasterData& data, const VNQCCustomColorTable& colours,
                               const int& showUnitIcon, std::string bitmapFolder, std::string iconFolder)
    : data_(data), colours_(colours), showUnitIcon_(showUnitIcon), bitmapFolder_(std::move(bitmapFolder)),
      iconFolder_(std::move(iconFolder))
{
}

VNQCTileSheets::~VNQCTileSheets() = default;

std::unique_ptr<VNQCTintBitmap> VNQCTileSheets::loadTinted(const std::string& path, const Tint& tint) const
{
    // The tint has to be fixed before loadFile, because the palette is recoloured during loading.
    // A second colour therefore needs a second load of the same file. The caller must keep the
    // returned object while it uses the handle.
    auto bitmap = std::make_unique<VNQCTintBitmap>(tint.p1, tint.p2, tint.p3, tint.mode);
    bitmap->loadFile(path.c_str());
    return bitmap;
}

int VNQCTileSheets::ownerHue(int owner) const
{
    // Owner bytes are one higher than country numbers, so owner 3 reads the same entry as
    // countryTint(2). Owner 0 and values past the table give hue 0, which turns nothing.
    const int entry = owner + VNQCCustomColorTable::kFirstCountryEntry - 1;
    if (owner <= 0 || entry >= VNQCCustomColorTable::kEntries) return 0;
    return colours_.entry(entry)->hue;
}

VNQCTileSheets::Tint VNQCTileSheets::countryTint(int country) const
{
    const int entry = country + VNQCCustomColorTable::kFirstCountryEntry;
    if (country < 0 || entry >= VNQCCustomColorTable::kEntries) return kGrey;
    const CustomColorEntry* e = colours_.entry(entry);
    return Tint{e->hue, e->value2, e->value3, VNQCTintBitmap::RotateHue};
}

const TerrainRecord* VNQCTileSheets::terrainOf(int terrainType) const
{
    // The terrain number is used directly as the index. Callers must handle the null result for a
    // number outside the table.
    const auto& terrain = data_.terrain();
    if (terrainType < 0 || terrainType >= static_cast<int>(terrain.size())) return nullptr;
    return &terrain[terrainType];
}

void VNQCTileSheets::loadTerrainSheets()
{
    terrain32_.loadFile(bitmapFile(kLand32Base).c_str());
    terrain16_.loadFile(bitmapFile(kLand16Base).c_str());
}

void VNQCTileSheets::loadSmallTileSheets()
{
    auto sheet = std::make_unique<ktCBitmap>();
    // Nine rows of 16 pixels: row 0 without owner, rows 1 to 8 for owner bytes 1 to 8. The sheet
    // is built in a local object and only replaces the old one at the end, so a throw midway loses
    // nothing.
    sheet->createSized(kFacilitySheetWidth, 16 * kOwnerRows);
    ktCMemoryDC dc(nullptr);
    dc.select(sheet->object.handle);

    const std::string buildPath = bitmapFile(kLand16Build);
    const std::string bridgePath = bitmapFile(kBridge16);
    ktCBitmap untinted;
    untinted.loadFile(buildPath.c_str());
    requireSize(untinted, kFacilitySheetWidth, 32);
    // The bridge picture is laid over the column of this graphic number, in every owner row.
    const int bridgeX = 16 * data_.terrainGraphicBase();

    for (int owner = 0; owner < kOwnerRows; ++owner) {
        const int y = 16 * owner;
        const Tint tint{ownerHue(owner), 0, 0, VNQCTintBitmap::RotateHue};
        // Row 0 of the build file is the facility's neutral part, row 1
        // the part that takes the owner's colour.
        const int source = owner == 0 ? 0 : 16;
        // This copy is opaque so that it fills the new bitmap's whole row, magenta included; later
        // transparent draws from the sheet rely on that magenta. The owner's part then goes on
        // top.
        dc.drawBitmap(0, y, untinted.handle(), cell(0, 0, kFacilitySheetWidth, 16));
        auto tinted = loadTinted(buildPath, tint);
        dc.drawBitmapTransparent(0, y, tinted->handle(), cell(0, source, kFacilitySheetWidth, 16), kTransparent);
        auto bridge = loadTinted(bridgePath, tint);
        requireSize(*bridge, 16, 32);
        dc.drawBitmapTransparent(bridgeX, y, bridge->handle(), cell(0, source, 16, 16), kTransparent);
    }
    // GDI allows a bitmap in only one memory context at a time, so it is released before the sheet
    // is handed over for drawing.
    dc.deselect();
    facility16_ = std::move(sheet);
}

void VNQCTileSheets::loadUnitIconSheet()
{
    const int blockWidth = 32 * kSymbolColumns;
    const int blockHeight = 32 * kSymbolRows;
    const std::string path = bitmapFile(kUnitSymbols);
    // Every country's picture is loaded before the kept sheet is touched,
    // so a failure leaves the previous colours whole.
    std::unique_ptr<VNQCTintBitmap> blocks[8];
    for (int country = 0; country < 8; ++country) {
        blocks[country] = loadTinted(path, countryTint(country));
        requireSize(*blocks[country], blockWidth, blockHeight);
    }
    // An existing sheet is painted over, so its handle stays the same across rebuilds. The
    // facility sheet, by contrast, is replaced, and a handle fetched earlier from facilitySheet16
    // must not be kept.
    if (!unitIcons_) {
        auto sheet = std::make_unique<ktCBitmap>();
        sheet->createSized(kIconSheetWidth, kIconSheetHeight);
        unitIcons_ = std::move(sheet);
    }
    // Eight blocks of 128 by 512 pixels fill the 1024 by 512 sheet exactly, with country 3
    // starting at x = 384.
    ktCMemoryDC dc(nullptr);
    dc.select(unitIcons_->object.handle);
    for (int country = 0; country < 8; ++country)
        dc.drawBitmap(blockWidth * country, 0, blocks[country]->handle(), cell(0, 0, blockWidth, blockHeight));
}

void VNQCTileSheets::drawSmallTerrainTile(ktCDC& dc, int x, int y, int terrainType, int ownerRow, int frameRow,
                                          int width) const
{
    const TerrainRecord* t = terrainOf(terrainType);
    if (!t || width <= 0) return;
    const int left = 16 * t->graphic;
    // Categories above TerrainBuilding come from the owner-coloured sheet and ignore frameRow; the
    // rest come from the terrain sheet and ignore ownerRow.
    if (t->category > TerrainBuilding) {
        if (ownerRow < 0 || ownerRow >= kOwnerRows || !facility16_) return;
        dc.drawBitmapTransparent(x, y, facility16_->handle(), cell(left, 16 * ownerRow, width, 16), kTransparent);
        // The bridge numbered 57 has its own deck tile on the terrain sheet.
        if (t->category == TerrainBridge && terrainType == kBridgeNumber && terrain16_.handle())
            dc.drawBitmapTransparent(x, y, terrain16_.handle(), cell(608, 0, width, 16), kTransparent);
        return;
    }
    if (!terrain16_.handle()) return;
    const int top = frameRow == 1 ? 16 : 0;
    dc.drawBitmapTransparent(x, y, terrain16_.handle(), cell(left, top, width, 16), kTransparent);
}

void VNQCTileSheets::drawHexPicture32(ktCDC& dc, int x, int y, const HexPicture& hex) const
{
    // The river substitution happens before the lookup, so category and graphic below are those of
    // the river type when the hex carries one.
    const TerrainRecord* t = terrainOf(effectiveTerrain(data_.terrainIndexes(), hex));
    if (!t) return;
    const int left = 32 * t->graphic;

    if (hex.hasFacility) {
        const int owner = hex.facilityOwner;
        const bool destroyed = hex.facilityState == 1;
        const Tint tint{ownerHue(owner), 0, 0, VNQCTintBitmap::RotateHue};
        // Rows of the build file: neutral part, owner part, then both again
        // destroyed.
        const int row = (owner == 0 ? 0 : 32) + (destroyed ? 64 : 0);
        const std::string buildPath = bitmapFile(kLand32Build);
        ktCBitmap untinted;
        untinted.loadFile(buildPath.c_str());
        auto tinted = loadTinted(buildPath, tint);
        dc.drawBitmapTransparent(x, y, untinted.handle(), cell(left, 0, 32, 32), kTransparent);
        dc.drawBitmapTransparent(x, y, tinted->handle(), cell(left, row, 32, 32), kTransparent);
        if (t->category == TerrainBridge) {
            auto bridge = loadTinted(bitmapFile(kBridge32), tint);
            // Directions count from 1, so direction 3 takes x = 64; direction 0 shares the first
            // column with direction 1.
            const int bridgeX = hex.facilityDirection != 0 ? 32 * (hex.facilityDirection - 1) : 0;
            int bridgeY = row;
            // This bridge has its own two rows, the same for all owners, and any nonzero state
            // selects the second one. Other bridges use the row worked out above.
            if (t->number == kBridgeNumber) bridgeY = hex.facilityState != 0 ? 224 : 192;
            dc.drawBitmapTransparent(x, y, bridge->handle(), cell(bridgeX, bridgeY, 32, 32), kTransparent);
        }
        if (destroyed) {
            ktCBitmap effect;
            effect.loadFile(bitmapFile(kEffect32).c_str());
            dc.drawBitmapTransparent(x, y, effect.handle(), cell(160, 0, 32, 32), kTransparent);
        }
        return;
    }

    // Reached only without a facility, since that branch returns first. The ground is drawn before
    // the bridge, whose column comes from the hex's own graphic number and not from the terrain
    // record.
    if (t->category == TerrainTemporaryBridge) {
        const TerrainRecord* ground = terrainOf(kTemporaryBridgeGround);
        ktCBitmap build;
        build.loadFile(bitmapFile(kLand32Build).c_str());
        if (ground)
            dc.drawBitmapTransparent(x, y, build.handle(), cell(32 * ground->graphic, 0, 32, 32), kTransparent);
        ktCBitmap bridge;
        bridge.loadFile(bitmapFile(kBridge32).c_str());
        dc.drawBitmapTransparent(x, y, bridge.handle(), cell(32 * hex.graphic, 128, 32, 32), kTransparent);
        return;
    }

    if (terrain32_.handle())
        dc.drawBitmapTransparent(x, y, terrain32_.handle(), cell(left, 0, 32, 32), kTransparent);
}

void VNQCTileSheets::drawUnitIcon32(ktCDC& dc, int x, int y, int country, int unitTypeId, int noBackground) const
{
    const UnitTypeRecord* u = data_.unitType(unitTypeId);
    if (!u) return;
    // Folds the second country range onto the first, so 103 is drawn as country 3.
    if (country >= 100) country -= 100;
    const int symbol = u->typeIcon32;
    std::string path;

    // The option replaces only symbols below 100; a unit with a higher type icon keeps it whatever
    // the option says.
    if (showUnitIcon_ == 1 && symbol < 100) {
        if (u->markIcon32 < kUserPicture) {
            drawNumberedIcon(dc, x, y, country, u->markIcon32, noBackground);
            return;
        }
        u->markIconFile(path, 32, false);
        // The second file name is tried only when the first does not exist. If neither does,
        // drawUserPicture draws nothing, not even the square.
        if (!fileExists(path)) u->markIconFile(path, 32, true);
        drawUserPicture(dc, x, y, country, noBackground, path);
        return;
    }
    if (symbol >= kUserPicture) {
        u->typeIconFile(path, 32, false);
        if (!fileExists(path)) u->typeIconFile(path, 32, true);
        drawUserPicture(dc, x, y, country, noBackground, path);
        return;
    }
    drawSymbol(dc, x, y, country, symbol, noBackground);
}

void VNQCTileSheets::drawUserPicture(ktCDC& dc, int x, int y, int country, int noBackground,
                                     const std::string& path) const
{
    if (!fileExists(path)) return;
    const RECT picture = cell(0, 0, 32, 32);
    if (!isCountrySide(country)) {
        auto grey = loadTinted(path, kGrey);
        if (noBackground == 1) dc.drawBitmapTransparent(x, y, grey->handle(), picture, kTransparent);
        else dc.drawBitmap(x, y, grey->handle(), picture);
        return;
    }
    // The picture is loaded before the square is painted, so a failed load leaves the target
    // untouched. The other icon methods keep the same order.
    auto tinted = loadTinted(path, countryTint(country));
    blackSquare(dc, x, y, noBackground);
    dc.drawBitmapTransparent(x, y, tinted->handle(), picture, kTransparent);
}

void VNQCTileSheets::drawNumberedIcon(ktCDC& dc, int x, int y, int country, int iconId, int noBackground) const
{
    // Icon numbers count from 1 within their file; 0 names no icon.
    const int column = iconId % 100;
    if (column == 0) {
        blackSquare(dc, x, y, noBackground);
        return;
    }
    char name[32];
    // The hundreds choose the file and the remainder the column: icon 305 is column 5 of
    // "unit03_1.bmp", at x = 128.
    std::snprintf(name, sizeof name, "unit%02d_1.bmp", iconId / 100);
    const bool grey = !isCountrySide(country);
    auto icons = loadTinted(iconFolder_ + name, grey ? kGrey : countryTint(country));
    blackSquare(dc, x, y, noBackground);
    dc.drawBitmapTransparent(x, y, icons->handle(), cell(32 * column - 32, 0, 32, 32), kTransparent);
}

void VNQCTileSheets::drawSymbol(ktCDC& dc, int x, int y, int country, int symbol, int noBackground) const
{
    // No special-symbol sheet (ids 100 to 19999) exists: only the square.
    if (symbol >= 100) {
        blackSquare(dc, x, y, noBackground);
        return;
    }
    // Symbols are numbered down the columns: 37 is column 2, row 5. For country 3 that is x = 32 *
    // (2 + 12) = 448 and y = 160 on the kept sheet.
    const int column = symbol / kSymbolRows;
    const int row = symbol % kSymbolRows;
    // The sheet holds the eight countries; every other side (none, the
    // civil side, the grey values) takes the grey symbol.
    if (isCountrySide(country) && unitIcons_) {
        blackSquare(dc, x, y, noBackground);
        dc.drawBitmapTransparent(x, y, unitIcons_->handle(),
                                 cell(32 * (column + kSymbolColumns * country), 32 * row, 32, 32), kTransparent);
        return;
    }
    // Also taken for a country side while the icon sheet has not been built. The file holds a
    // single block, so no country offset is added.
    auto grey = loadTinted(bitmapFile(kUnitSymbols), kGrey);
    blackSquare(dc, x, y, noBackground);
    dc.drawBitmapTransparent(x, y, grey->handle(), cell(32 * column, 32 * row, 32, 32), kTransparent);
}
