// The GDI tile sheets and unit icons that windows outside the map draw
// from (lists, panels, dialogs, previews), built in the countries' overlay
// colours. The game object owns one and rebuilds it when the colours change.
#pragma once

#include "framework/bitmap.h"
#include "framework/dc.h"
#include "game/data/masterdata.h"
#include "game/mapview/overlaycolours.h"

#include <cstdint>
#include <memory>
#include <string>

class VNQCTintBitmap;

// What the 32-pixel hex picture needs of one hex.
struct HexPicture {
    int terrainType = 0;
    int riverShape = 0;  // low 6 bits of the river overlay word; 0 no river
    int riverClass = 0;  // 1 deep, 2 frozen, otherwise a plain river
    bool hasFacility = false;
    std::uint8_t facilityOwner = 0;      // country + 1, 0 without owner
    std::uint8_t facilityState = 0;      // 1 destroyed
    std::uint8_t facilityDirection = 0;  // bridges: 1-based direction, 0 none
    std::uint16_t graphic = 0;           // the hex's graphic number
};

// The terrain a hex shows: the river type of its overlay's class when it
// carries a river, else its own terrain type.
int effectiveTerrain(const TerrainIndexes& indexes, const HexPicture& hex);

class VNQCTileSheets {
public:
    static constexpr COLORREF kTransparent = RGB(255, 0, 255);
    static constexpr int kFacilitySheetWidth = 448;
    static constexpr int kOwnerRows = 9;
    static constexpr int kIconSheetWidth = 1024;
    static constexpr int kIconSheetHeight = 512;
    static constexpr int kUserPicture = 20000;

    // The folders end with their separator: bitmapFolder holds the tile
    // sheets, "unit32.bmp" and the effect sheet, iconFolder the numbered
    // icon files "unit%02d_1.bmp". showUnitIcon is the game's option
    // "ShowUnitIcon" (1: icons instead of symbols), read at every draw.
    VNQCTileSheets(const VNQCMasterData& data, const VNQCCustomColorTable& colours, const int& showUnitIcon,
                   std::string bitmapFolder, std::string iconFolder);
    ~VNQCTileSheets();
    VNQCTileSheets(const VNQCTileSheets&) = delete;
    VNQCTileSheets& operator=(const VNQCTileSheets&) = delete;

    // "Q3-land32_base.bmp" and "Q3-land16_base.bmp", untinted.
    void loadTerrainSheets();
    // (Re)build the owner-coloured 16-pixel facility sheet and the country-
    // coloured unit icon sheet. A picture that cannot be loaded throws the
    // framework's file or bitmap error and keeps the sheet built before.
    void loadSmallTileSheets();
    void loadUnitIconSheet();

    // A 16-pixel terrain or facility tile; width is the copied width (16
    // for one tile), frameRow 1 takes the tiles with the hex frame.
    void drawSmallTerrainTile(ktCDC& dc, int x, int y, int terrainType, int ownerRow, int frameRow,
                              int width) const;
    // The 32-pixel picture of a hex: terrain, facility in its owner's
    // colour, bridge and damage mark.
    void drawHexPicture32(ktCDC& dc, int x, int y, const HexPicture& hex) const;
    // A unit type's 32-pixel icon in a country's colour. country is 0-7 or
    // 100-107 (the same); any other side (none, the civil side 8) is grey;
    // noBackground 0 paints a black square first.
    void drawUnitIcon32(ktCDC& dc, int x, int y, int country, int unitTypeId, int noBackground) const;

    HBITMAP terrainSheet32() const { return terrain32_.handle(); }
    HBITMAP terrainSheet16() const { return terrain16_.handle(); }
    HBITMAP facilitySheet16() const { return facility16_ ? facility16_->handle() : nullptr; }
    HBITMAP unitIconSheet() const { return unitIcons_ ? unitIcons_->handle() : nullptr; }

private:
    struct Tint {
        int p1, p2, p3, mode;
    };
    static constexpr Tint kGrey{0, 0, 0, 4};

    std::string bitmapFile(const char* name) const { return bitmapFolder_ + name; }
    std::unique_ptr<VNQCTintBitmap> loadTinted(const std::string& path, const Tint& tint) const;
    // The first value of the colour entry of an owner byte (0: none, hue 0).
    int ownerHue(int owner) const;
    // Mode 3 with the three values of the country's entry; a value that
    // has no entry gets the grey tint.
    Tint countryTint(int country) const;
    const TerrainRecord* terrainOf(int terrainType) const;

    void drawUserPicture(ktCDC& dc, int x, int y, int country, int noBackground, const std::string& path) const;
    void drawNumberedIcon(ktCDC& dc, int x, int y, int country, int iconId, int noBackground) const;
    void drawSymbol(ktCDC& dc, int x, int y, int country, int symbol, int noBackground) const;

    const VNQCMasterData& data_;
    const VNQCCustomColorTable& colours_;
    const int& showUnitIcon_;
    std::string bitmapFolder_;
    std::string iconFolder_;

    ktCBitmap terrain32_;
    ktCBitmap terrain16_;
    std::unique_ptr<ktCBitmap> facility16_;
    std::unique_ptr<ktCBitmap> unitIcons_;
};
